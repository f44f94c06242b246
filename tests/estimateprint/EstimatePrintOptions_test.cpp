/*
 * Checks the estimate print options form: how set-up presets its boxes, labels, list and enabled
 * states from the kind of estimate and the claim's policy and coverage data, how format changes
 * grey or restore controls, how some boxes prompt through dialogs, and how options go to and come
 * back from INI text. Each block builds an EstimateClaim, from the demo or from an edited
 * ClaimDescription, before calling setUp, so the form reads that claim's data. RecordingDialogs
 * records every message box and hands back queued answers in order. Most tests end by checking
 * that no unexpected prompt was recorded.
 */
#include "DemoValuationTotals.h"
#include "EstimateClaim.h"

#include "estimateprint/EstimatePrint.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>

using estimatetest::EstimateClaim;
using fixture::ClaimDescription;

namespace {

// Reads WA_ForceDisabled instead of calling isEnabled. A control therefore counts as disabled only
// when it was itself disabled, not when a parent is disabled or the form has never been shown.
bool enabled(const QWidget* w)
{
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

// Finds the estimate whose UniqueTransaction value equals id and returns a reference into c, so
// edits land in the description before the claim is built from it. If no estimate matches, it
// throws out_of_range and the test fails.
fixture::Record& estimateValues(ClaimDescription& c, int id)
{
    for (fixture::EstimateDescription& e : c.estimates)
        for (auto& [n, v] : e.values)
            if (n == "UniqueTransaction" && v.integer() == id)
                return e.values;
    throw std::out_of_range("no estimate");
}

// Same search as estimateValues, but over the rows of the "Coverage.db" table. The returned row
// reference stays valid only while c lives.
fixture::Record& coverageRow(ClaimDescription& c, int id)
{
    for (auto& [name, rows] : c.tables)
        if (name == "Coverage.db")
            for (fixture::Record& r : rows)
                for (auto& [n, v] : r)
                    if (n == "UniqueTransaction" && v.integer() == id)
                        return r;
    throw std::out_of_range("no coverage");
}

// The form factory, instantiated for the print options form. It takes the estimate id: the tests
// use 1 for the building, 2 for contents and 3 for A.P.S.
const auto setUp = &estimatetest::optionsForm<TForm_EstimatePrint>;

// Parses text as INI and reads one key of section EstPrint. The "<missing>" default tells an
// absent key apart from a key stored empty.
std::string key(const std::string& text, const char* k)
{
    ini::TMemIniFile ini;
    ini.SetText(text);
    return ini.ReadString("EstPrint", k, "<missing>");
}

// Collects the check list's item texts in display order, so a whole list can be compared in one
// expectation.
std::vector<std::string> listItems(const QListWidget& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.item(i)->text().toStdString());
    return out;
}

}  // namespace

// Each block builds its own claim and form, so every preset comes only from that block's data. The
// last check covers all six blocks together.
TEST(EstimatePrintOptions, SetupPresetsTheControlsFromEachKindOfEstimate)
{
    ui::RecordingDialogs dialogs;
    {   // building: coverage met, mold breakout, add-ons of both kinds, groups
        EstimateClaim claim;
        auto f = setUp(1);
        EXPECT_FALSE(f->IsContents());
        EXPECT_EQ(f->RGFormat->ItemIndex(), 0);
        EXPECT_EQ(f->RGShading->ItemIndex(), 2);
        EXPECT_TRUE(f->CBrec->isChecked() && enabled(f->CBrec));
        EXPECT_EQ(f->CBMold->text(), "MOLD Estimate");
        EXPECT_EQ(f->CBNonmold->text(), "Non-MOLD Estimate");
        EXPECT_TRUE(f->CBMold->isChecked() && f->CBNonmold->isChecked());
        EXPECT_TRUE(f->CBAddons->isChecked() && enabled(f->CBAddons));
        EXPECT_TRUE(f->CBRemprot->isChecked() && enabled(f->CBRemprot));
        EXPECT_EQ(f->CBRemprot->text(), "Non-Deductible Item Report");
        EXPECT_TRUE(f->CBAST2->isChecked() && enabled(f->CBAST2));
        EXPECT_TRUE(f->CBAreaPics->isChecked());
        EXPECT_TRUE(enabled(f->CBAST));
        // No pricing database installed: no trade amounts, no O&P check.
        EXPECT_FALSE(enabled(f->CBTrades));
        EXPECT_FALSE(enabled(f->CBLessTrades));
        // The building list has nine entries. Its index 3 "Wall/Height Information" and index 4
        // "Depreciation %" are used by the later flood and save tests.
        EXPECT_EQ(listItems(*f->clbShowLineItem),
                  (std::vector<std::string>{"User Notes", "Unit Cost Overrides", "Custom Items",
                                            "Wall/Height Information", "Depreciation %", "Number Items", "Show Age",
                                            "Show Waste Percent", "Print Specification"}));
        EXPECT_EQ(f->clbShowLineItem->item(0)->checkState(), Qt::Checked);
        EXPECT_TRUE(f->Flags[TForm_EstimatePrint::fUNotes]);
        EXPECT_EQ(f->EDB->text(), "Building");
        EXPECT_EQ(f->EGMT->currentText(), "IL Spring 2024");
        EXPECT_EQ(f->LUCB->count(), 3);   // the empty item, the kitchen plan and the garage plan
        EXPECT_EQ(f->CoverDiagramId, -1);
    }
    {   // contents
        EstimateClaim claim;
        auto f = setUp(2);
        EXPECT_TRUE(f->IsContents());
        EXPECT_EQ(f->CBTrades->text(), "Category Breakdown");
        EXPECT_EQ(f->CBLessTrades->text(), "Salvage Report");
        EXPECT_EQ(f->CBTPage->text(), "Inventory Summary");
        EXPECT_TRUE(f->CBLessTrades->isChecked() && enabled(f->CBLessTrades));   // the dish set's salvage
        EXPECT_TRUE(f->CBOrder->isChecked());
        EXPECT_FALSE(enabled(f->CBOrder));
        EXPECT_FALSE(enabled(f->CBAddons) || f->CBAddons->isChecked());
        for (QCheckBox* c : {f->CBUOMs, f->CBMain, f->ckbx_Include_Diagram, f->CBAreaPics})
            EXPECT_FALSE(c->isChecked() || enabled(c)) << c->text().toStdString();
        EXPECT_TRUE(f->CBInfo->isHidden() && f->CBVal->isHidden() && f->LUCB->isHidden() && f->Label1->isHidden());
        // isVisibleTo is used because the form is never shown: it tells whether CBMold would show
        // inside the form, which isVisible cannot.
        EXPECT_FALSE(f->CBMold->isVisibleTo(f.get()));
        EXPECT_EQ(listItems(*f->clbShowLineItem).at(5), "Tracking #s");
        // The contents list has one entry fewer than the building list, and "Tracking #s" sits at
        // index 5.
        EXPECT_EQ(f->clbShowLineItem->count(), 8);
    }
    {   // A.P.S.: no coverage applied
        EstimateClaim claim;
        auto f = setUp(3);
        EXPECT_FALSE(f->IsContents());
        EXPECT_FALSE(f->CBrec->isChecked() || enabled(f->CBrec));
        EXPECT_FALSE(f->CBAddons->isChecked() || enabled(f->CBAddons));
        EXPECT_FALSE(f->CBAST2->isChecked());
    }
    {   // flood building: Formal with the cover sections and the Total Page
        ClaimDescription c = fixture::demoClaim();
        // The policy type is set before EstimateClaim is built from c, because the claim copies
        // its data at construction.
        mounttest::setValue(c.claim, "TypeOfPolicy", fixture::text("FLOOD - NFIP"));
        EstimateClaim claim(c);
        auto f = setUp(1);
        EXPECT_EQ(f->RGFormat->ItemIndex(), 1);
        for (QCheckBox* b : {f->CBCover, f->CBRecap, f->CBEnote, f->CBInfo, f->CBVal, f->CBTPage})
            EXPECT_TRUE(b->isChecked()) << b->text().toStdString();
        EXPECT_TRUE(f->Flags[TForm_EstimatePrint::fWall]);
        EXPECT_EQ(f->clbShowLineItem->item(3)->checkState(), Qt::Checked);
        EXPECT_EQ(f->CBRemprot->text(), "Flood Protection Report");
        EXPECT_TRUE(f->FloodPolicy);
    }
    {   // flood contents: the tracking numbers instead of the wall flag
        ClaimDescription c = fixture::demoClaim();
        // A lowercase "flood" with no "NFIP" still gives the flood presets for contents, as the
        // flag checks below show.
        mounttest::setValue(c.claim, "TypeOfPolicy", fixture::text("flood"));
        EstimateClaim claim(c);
        auto f = setUp(2);
        EXPECT_TRUE(f->Flags[TForm_EstimatePrint::fTrackNum]);
        EXPECT_FALSE(f->Flags[TForm_EstimatePrint::fWall]);
        EXPECT_FALSE(f->CBInfo->isChecked());
    }
    {   // no coverage on the building
        ClaimDescription c = fixture::demoClaim();
        // Only the building estimate, UniqueTransaction 1, loses its coverage; nothing else in the
        // demo claim changes.
        mounttest::setValue(estimateValues(c, 1), "ApplyCoverage", fixture::logical(false));
        EstimateClaim claim(c);
        auto f = setUp(1);
        EXPECT_FALSE(f->CBrec->isChecked() || enabled(f->CBrec));
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimatePrintOptions, CoinsuranceDecidesShowNonRecoverableDepreciation)
{
    struct Case {
        const char* name;
        double coinsurance, limit;
        bool force, rccApplies, expected;
    };
    // 80 % of the valuation's replacement value is required.
    const double required = std::round(0.8 * fixture::valuationFigures(fixture::demoClaim()).total * 100) / 100;
    // The forced cases turn the box on even when the limit falls short or the coinsurance is 0.
    // RccApplies false turns it off even when the limit is met.
    const Case cases[] = {
        {"met", 80, 250000, false, true, true},
        {"exactly met", 80, required, false, true, true},
        {"below", 80, required - 0.01, false, true, false},
        {"below, forced", 80, 100000, true, true, true},
        {"required 0", 0, 250000, false, true, false},
        {"required 0, forced", 0, 250000, true, true, true},
        {"met, RCC does not apply", 80, 250000, false, false, false},
    };
    ui::RecordingDialogs dialogs;
    // Each case starts again from a fresh demo claim, so edits from one case cannot carry into the
    // next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClaimDescription c = fixture::demoClaim();
        fixture::Record& e = estimateValues(c, 1);
        mounttest::setValue(e, "coinsurance", fixture::number(k.coinsurance));
        mounttest::setValue(e, "ForceRCC", fixture::logical(k.force));
        mounttest::setValue(e, "RccApplies", fixture::logical(k.rccApplies));
        mounttest::setValue(coverageRow(c, 1), "ActualLimit", fixture::number(k.limit));
        EstimateClaim claim(c);
        auto f = setUp(1);
        EXPECT_EQ(f->CBrec->isChecked(), k.expected);
        // The box's checked and enabled states are expected to move together in every case.
        EXPECT_EQ(enabled(f->CBrec), k.expected);
    }
}

TEST(EstimatePrintOptions, DetailedGreysTheOptionsAndFormalGivesThemBackOff)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->CBCover->setChecked(true);
    f->CBTPage->setChecked(true);
    f->CBGMT->setChecked(true);
    // Index 2 is Detailed. Setting it disables the whole options area and clears the boxes,
    // including those the test has just ticked.
    f->RGFormat->SetItemIndex(2);
    for (QWidget* w : std::initializer_list<QWidget*>{f->CBCover, f->CBTPage, f->CBAddons, f->CBMold, f->CBGMT,
                                                     f->RGCosts, f->RGShading, f->clbShowLineItem, f->SpeedButton1,
                                                     f->GroupBox1, f->GBAudit, f->GBAppendicies})
        EXPECT_FALSE(enabled(w)) << w->metaObject()->className();
    for (QCheckBox* c : {f->CBCover, f->CBTPage, f->CBAddons, f->CBRemprot, f->CBMold, f->CBNonmold, f->CBGMT,
                         f->CBrec, f->CBAST2})
        EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
    // The "User Notes" item shows unchecked while Detailed is selected.
    EXPECT_EQ(f->clbShowLineItem->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(f->Flags[TForm_EstimatePrint::fUNotes]);   // the flags keep their values

    // Back to Formal, index 1: the controls come back enabled but stay unchecked.
    f->RGFormat->SetItemIndex(1);
    for (QCheckBox* c : {f->CBCover, f->CBTPage, f->CBAddons, f->CBMold, f->CBGMT, f->CBrec})
        EXPECT_TRUE(enabled(c) && !c->isChecked()) << c->text().toStdString();
    // Controls the set-up disabled for lack of data come back too.
    EXPECT_TRUE(enabled(f->CBTrades) && enabled(f->CBLessTrades));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(EstimatePrintOptions, PageBreakAreasAsksForFormalAndCondensedTakesItAway)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->CBEst->setChecked(false);

    // A single queued No answers the confirmation that ticking CBBreak raises.
    dialogs.answers = {ui::Answer::No};
    f->CBBreak->setChecked(true);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Page Break Areas is only available for Formal Estimate format.\r\n\r\n"
              "Are you sure you want Formal estimate format?");
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::YesNo);
    // Answering No undoes the tick and leaves the format on Condensed, index 0.
    EXPECT_FALSE(f->CBBreak->isChecked());
    EXPECT_EQ(f->RGFormat->ItemIndex(), 0);
    EXPECT_TRUE(f->CBEst->isChecked());   // ticking any box of the rule turns the body on

    // Answering Yes keeps the tick and switches the format to Formal, index 1.
    dialogs.answers = {ui::Answer::Yes};
    f->CBBreak->setChecked(true);
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(f->CBBreak->isChecked());
    EXPECT_EQ(f->RGFormat->ItemIndex(), 1);
    f->CBNotes->setChecked(false);
    f->CBNotes->setChecked(true);
    EXPECT_EQ(dialogs.messages.size(), 2u);   // remembered: no second question

    // Going back to Condensed clears Page Break Areas without a new question.
    f->RGFormat->SetItemIndex(0);
    EXPECT_FALSE(f->CBBreak->isChecked());
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST(EstimatePrintOptions, ClearTakesTheAppendicesOffAndInfoTurnsTheCoverOn)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->CBTrades->setChecked(true);
    f->RBDetailed->setChecked(true);
    f->CBAreaDimSum->setChecked(true);
    f->CBTPage->setChecked(true);
    // The clear button unchecks the appendix boxes and both radio buttons, but leaves the Total
    // Page box on.
    f->SpeedButton1->click();
    for (QCheckBox* c : {f->CBAddons, f->CBAST, f->CBAST2, f->CBLessTrades, f->CBTrades, f->CBRemprot, f->CBMold,
                         f->CBNonmold, f->CBAreaDimSum})
        EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
    EXPECT_FALSE(f->RBDetailed->isChecked() || f->RBSummary->isChecked());
    EXPECT_TRUE(f->CBTPage->isChecked());

    // The cover diagram lookup is disabled until CBInfo is ticked.
    EXPECT_FALSE(enabled(f->LUCB));
    f->CBInfo->setChecked(true);
    EXPECT_TRUE(f->CBCover->isChecked());
    EXPECT_TRUE(enabled(f->LUCB));
    f->LUCB->setCurrentIndex(1);
    // Item 0 of LUCB is the empty entry, so index 1 picks the first plan and stores id 1. On the
    // building the preset is -1.
    EXPECT_EQ(f->CoverDiagramId, 1);
    f->CBInfo->setChecked(false);
    EXPECT_TRUE(f->CBCover->isChecked());   // never switched off by the rule
    EXPECT_FALSE(enabled(f->LUCB));
}

TEST(EstimatePrintOptions, SavedOptionsLoadBackIntoAFreshForm)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    // Ticking CBBreak raises the Formal question. Answering Yes is what makes RGFormat save as
    // "1".
    dialogs.answers = {ui::Answer::Yes};
    f->CBBreak->setChecked(true);
    f->RGShading->SetItemIndex(4);
    f->RGCosts->SetItemIndex(2);
    f->CBSOff->setChecked(true);
    f->CB_FMV->setChecked(true);
    f->CBUOMs->setChecked(false);
    f->CBOrder->setChecked(true);
    f->CBDisclaimer->setChecked(false);
    // Flags set directly are saved too, under keys such as CBDep.
    f->Flags[TForm_EstimatePrint::fDep] = true;
    f->Flags[TForm_EstimatePrint::fPrintSpec] = true;
    f->CBInfo->setChecked(true);
    f->LUCB->setCurrentIndex(1);
    f->CBVital->setChecked(true);
    f->CBTPage->setChecked(true);
    f->CBAST->setChecked(true);
    f->CBNonmold->setChecked(false);
    f->CBAreaDimSum->setChecked(true);
    f->CBTrades->setChecked(true);
    f->RBDetailed->setChecked(true);
    const std::string saved = f->OptionsText();
    EXPECT_EQ(key(saved, "RGFormat"), "1");
    EXPECT_EQ(key(saved, "LUDiag"), "1");
    EXPECT_EQ(key(saved, "CBDep"), "1");

    auto g = setUp(1);
    // Loading a stored CBBreak asks the question again, so another Yes is queued for the fresh
    // form.
    dialogs.answers = {ui::Answer::Yes};
    g->SetOptionsText(saved);
    // The text written back out must equal the loaded text, so every saved key survives the round
    // trip.
    EXPECT_EQ(g->OptionsText(), saved);
    EXPECT_EQ(g->CoverDiagramId, 1);
    // Items 4 and 8 are "Depreciation %" and "Print Specification", restored from the fDep and
    // fPrintSpec flags.
    EXPECT_EQ(g->clbShowLineItem->item(4)->checkState(), Qt::Checked);
    EXPECT_EQ(g->clbShowLineItem->item(8)->checkState(), Qt::Checked);
    // The stored "Page Break Areas" asked the fresh form once.
    EXPECT_EQ(dialogs.messages.size(), 2u);

    // Through the blob field, as the print list stores it.
    ini::TMemIniFile ini;
    ini.SetText(saved);
    // EGMT is present but empty, because no price lists are installed.
    EXPECT_EQ(ini.ReadString("EstPrint", "EGMT", "<missing>"), "");   // no price lists listed
}

TEST(EstimatePrintOptions, EmptyTextLoadsTheDefaultsAndSomeKeysOnlyWhenEnabled)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->CBEst->setChecked(false);
    f->CBNotes->setChecked(false);
    f->Flags[TForm_EstimatePrint::fUNotes] = false;
    // Empty text resets the form to its defaults, undoing the three changes made just above.
    f->SetOptionsText("");
    for (QCheckBox* c : {f->CBEst, f->CBUOMs, f->CBMain, f->ckbx_Include_Diagram, f->CBAreaPics, f->CBNotes,
                         f->CBGnotes})
        EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    EXPECT_TRUE(f->Flags[TForm_EstimatePrint::fUNotes]);
    EXPECT_EQ(f->RGShading->ItemIndex(), 2);
    EXPECT_EQ(f->RGFormat->ItemIndex(), 0);
    EXPECT_FALSE(f->CBDisclaimer->isChecked());
    EXPECT_FALSE(f->CBMold->isChecked());   // enabled: read, default off

    // Keys read only while their control is enabled; the three dimension boxes go off.
    f->CBrec->setEnabled(false);
    f->CBrec->setChecked(true);
    f->CBUOMs->setEnabled(false);
    f->CBMold->setEnabled(false);
    f->CBMold->setChecked(true);
    // The disabled CBrec and CBMold keep their current ticks whatever the text says. CBUOMs,
    // though it holds "1", goes off as one of the dimension boxes.
    f->SetOptionsText("[EstPrint]\r\nCBrec=0\r\nCBUOMs=1\r\nCBMold=0\r\n");
    EXPECT_TRUE(f->CBrec->isChecked());
    EXPECT_FALSE(f->CBUOMs->isChecked());
    EXPECT_TRUE(f->CBMold->isChecked());

    // "Show Main Dims" off: the diagram key is not read and is written as 0.
    f->SetOptionsText("[EstPrint]\r\nCBMain=0\r\nCBIncDiag=1\r\n");
    EXPECT_FALSE(f->CBMain->isChecked());
    EXPECT_FALSE(enabled(f->ckbx_Include_Diagram));
    // The diagram box is written as 0 while it is disabled, whatever its own state.
    EXPECT_EQ(key(f->OptionsText(), "CBIncDiag"), "0");

    // A stored recap turns the cover on though the cover is stored off.
    f->SetOptionsText("[EstPrint]\r\nCBCover=0\r\nCBRecap=1\r\n");
    EXPECT_TRUE(f->CBCover->isChecked());
    // "1" alone means on.
    f->SetOptionsText("[EstPrint]\r\nCBTPage=TRUE\r\nRBDetailed=yes\r\n");
    // Only "1" counts as on, so "TRUE" and "yes" both read as off, and Summary stays selected.
    EXPECT_FALSE(f->CBTPage->isChecked());
    EXPECT_TRUE(f->RBSummary->isChecked() && !f->RBDetailed->isChecked());
    EXPECT_TRUE(dialogs.messages.empty());
}
