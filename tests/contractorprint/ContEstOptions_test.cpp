/*
 * Checks how the [EstPrint] option text is loaded into the controls and saved back, and the rules
 * that keep related options consistent. SetOptionsText loads stored text into the controls, and
 * OptionsText writes it back out. RecordingDialogs supplies scripted answers to the Page Break
 * Areas question and counts each question asked. A user preference is checked too: the header
 * shading.
 */
#include "EstimateClaim.h"

#include "contractorprint/ContEstPrint.h"
#include "datastore/UserPrefs.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

using estimatetest::EstimateClaim;

namespace {

const auto setUp = &estimatetest::optionsForm<TForm_ContEstPrint>;

// Reads one [EstPrint] key from saved text, or "<missing>" when the key was not written.
std::string key(const std::string& text, const char* k)
{
    ini::TMemIniFile ini;
    ini.SetText(text);
    return ini.ReadString("EstPrint", k, "<missing>");
}

std::string stored(const std::string& lines)
{
    return "[EstPrint]\r\n" + lines;
}

}  // namespace

TEST(ContEstOptions, StoredTextSetsTheControls)
{
    struct Case {
        const char* name;
        int estimate;
        std::string text;
        std::vector<ui::Answer> answers;
        std::function<void(TForm_ContEstPrint&)> expect;
    };
    const Case cases[] = {
        {"missing keys take their defaults", 1, stored("CBEst=1\r\n"), {},
         [](TForm_ContEstPrint& f) {
             // A missing RGShading gives index 2 and a missing RGFormat gives Condensed (0). The
             // spec and notes options stay off.
             EXPECT_EQ(f.RGTradeBrkDwn->ItemIndex(), 1);   // "Summary", though a new form starts on "Detailed"
             EXPECT_EQ(f.RGShading->ItemIndex(), 2);
             EXPECT_EQ(f.RGFormat->ItemIndex(), 0);
             EXPECT_FALSE(f.CBNotes->isChecked());
             EXPECT_FALSE(f.CBPrintSpec->isChecked());
             EXPECT_FALSE(f.PrintSpec);
             EXPECT_TRUE(f.Cop_Cost->isChecked());
         }},
        {"a cover part checks Cover Page", 1, stored("RGFormat=0\r\nCBCover=0\r\nCBRecap=1\r\n"), {},
         [](TForm_ContEstPrint& f) {
             // CBRecap=1 checks Cover Page even though the stored CBCover is 0.
             EXPECT_TRUE(f.CBCover->isChecked());
             EXPECT_TRUE(f.CBRecap->isChecked());
         }},
        {"Page Break Areas asked: Yes gives Formal", 1, stored("CBBreak=1\r\n"), {ui::Answer::Yes},
         [](TForm_ContEstPrint& f) {
             EXPECT_TRUE(f.CBBreak->isChecked());
             // Yes switches the format to Formal and records that the question was answered.
             EXPECT_EQ(f.RGFormat->ItemIndex(), 1);
             EXPECT_TRUE(f.FormalConfirmed);
         }},
        {"Page Break Areas asked: No leaves it off", 1, stored("CBBreak=1\r\n"), {ui::Answer::No},
         [](TForm_ContEstPrint& f) {
             // No unchecks Page Break Areas and leaves the format on Condensed.
             EXPECT_FALSE(f.CBBreak->isChecked());
             EXPECT_EQ(f.RGFormat->ItemIndex(), 0);
             EXPECT_FALSE(f.FormalConfirmed);
         }},
        {"contents keep Show UOMs off", 2, stored("CBUOMs=1\r\nCBMain=1\r\n"), {},
         [](TForm_ContEstPrint& f) {
             // Contents ignore stored UOM and Main values; both stay unchecked.
             EXPECT_FALSE(f.CBUOMs->isChecked());
             EXPECT_FALSE(f.CBMain->isChecked());
         }},
        {"the diagram comes back with Building Info", 1, stored("CBInfo=1\r\nCBVal=0\r\nLUDiag=1\r\n"), {},
         [](TForm_ContEstPrint& f) {
             EXPECT_EQ(f.LUCB->currentText(), "Kitchen floor plan");
             // DiagramId follows the LUDiag entry only when Building Info is on; otherwise it
             // stays -1.
             EXPECT_EQ(f.DiagramId, 1);
         }},
        {"no diagram without Building Info", 1, stored("CBInfo=0\r\nCBVal=1\r\nLUDiag=1\r\n"), {},
         [](TForm_ContEstPrint& f) {
             EXPECT_EQ(f.LUCB->currentIndex(), 0);
             EXPECT_EQ(f.DiagramId, -1);
         }},
        {"an unknown diagram leaves the empty entry", 1, stored("CBInfo=1\r\nLUDiag=42\r\n"), {},
         [](TForm_ContEstPrint& f) { EXPECT_EQ(f.LUCB->currentIndex(), 0); }},
        {"costs, labour columns and unknown indexes", 1,
         stored("RGCosts=2\r\nCBELM=1\r\nRBUC=1\r\nCBZeros=1\r\nRGShading=5\r\nRBDetailed=1\r\n"), {},
         [](TForm_ContEstPrint& f) {
             // RGCosts=2 selects Cop_lines (CostMode 2). RBUC=1 selects RBTC, which stays enabled
             // because CBELM is on. RGShading=5 is kept as stored. RBDetailed=1 maps to
             // trade-breakdown index 0.
             EXPECT_TRUE(f.Cop_lines->isChecked());
             EXPECT_EQ(f.CostMode, 2);
             EXPECT_TRUE(f.RBTC->isChecked() && f.RBTC->isEnabled());
             EXPECT_TRUE(f.CBZeros->isChecked());
             EXPECT_EQ(f.RGShading->ItemIndex(), 5);
             EXPECT_EQ(f.RGTradeBrkDwn->ItemIndex(), 0);
         }},
        {"an unknown cost index changes nothing", 1, stored("RGCosts=7\r\nRBUC=9\r\n"), {},
         [](TForm_ContEstPrint& f) {
             // Indexes out of range leave the defaults: Cop_Cost, CostMode 0 and RBUC.
             EXPECT_TRUE(f.Cop_Cost->isChecked());
             EXPECT_EQ(f.CostMode, 0);
             EXPECT_TRUE(f.RBUC->isChecked());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RecordingDialogs dialogs;
        EstimateClaim claim;
        auto f = setUp(c.estimate);
        // The answers are queued before loading because loading CBBreak=1 asks the question at
        // once.
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        f->SetOptionsText(c.text);
        c.expect(*f);
        // Exactly one question is asked for each scripted answer, so only the CBBreak cases ask
        // anything.
        EXPECT_EQ(dialogs.messages.size(), c.answers.size());
    }
}

TEST(ContEstOptions, SavedOptionsLoadBackTheSame)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->CBSOff->setChecked(true);
    f->CBDSpace->setChecked(true);
    f->RGShading->SetItemIndex(4);
    f->CBInfo->setChecked(true);
    f->LUCB->setCurrentIndex(1);
    f->CBELM->setChecked(true);
    f->RBTC->setChecked(true);
    f->Cop_Blanks->setChecked(true);
    f->CBCSI->setChecked(true);
    f->CBTrades->setChecked(true);
    f->RGTradeBrkDwn->SetItemIndex(1);
    f->CBPrintSpec->setChecked(false);
    // Cop_Blanks is saved as RGCosts 1, RBTC as RBUC 1, and trade-breakdown index 1 as RBDetailed
    // 0. CBGNotes is saved as 1 even though this test never sets it.
    const std::string text = f->OptionsText();
    EXPECT_EQ(key(text, "LUDiag"), "1");
    EXPECT_EQ(key(text, "RGCosts"), "1");
    EXPECT_EQ(key(text, "RBUC"), "1");
    EXPECT_EQ(key(text, "CBPrintSpec"), "0");
    EXPECT_EQ(key(text, "RBDetailed"), "0");
    EXPECT_EQ(key(text, "CBGNotes"), "1");

    auto g = setUp(1);
    g->SetOptionsText(text);
    // Loading the saved text into a new form gives the same text back, with the diagram and cost
    // mode restored.
    EXPECT_EQ(g->OptionsText(), text);
    EXPECT_EQ(g->DiagramId, 1);
    EXPECT_EQ(g->CostMode, 1);

    // Without the labour columns their cost choice and zeros are stored as off.
    f->CBELM->setChecked(false);
    EXPECT_EQ(key(f->OptionsText(), "RBUC"), "0");
    EXPECT_EQ(key(f->OptionsText(), "CBZeros"), "0");
    // Without Building Info the diagram is not stored at all.
    f->CBInfo->setChecked(false);
    EXPECT_EQ(key(f->OptionsText(), "LUDiag"), "<missing>");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ContEstOptions, TheRulesKeepTheOptionsTogether)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    // Show Deductible forces Formal, together with the total page and the cover.
    f->CB_NoDeduct->setChecked(true);
    EXPECT_EQ(f->RGFormat->ItemIndex(), 1);
    EXPECT_TRUE(f->CBTPage->isChecked() && f->CBCover->isChecked());
    dialogs.answers = {ui::Answer::Yes};
    f->CBBreak->setChecked(true);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // Going back to Condensed clears the cover, the total page and the page break.
    f->RGFormat->SetItemIndex(0);
    EXPECT_FALSE(f->CBCover->isChecked() || f->CBTPage->isChecked() || f->CBBreak->isChecked());

    f->CBEst->setChecked(false);
    // Checking CBNum, or choosing shading index 0, checks CBEst again.
    f->CBNum->setChecked(true);
    EXPECT_TRUE(f->CBEst->isChecked());
    f->CBEst->setChecked(false);
    f->RGShading->SetItemIndex(0);
    EXPECT_TRUE(f->CBEst->isChecked());

    f->RGFormat->SetItemIndex(2);
    // Format 2 switches to Times Roman and disables the sign-off and the labour cost choice.
    // Condensed brings back Arial and enables the choice again.
    EXPECT_EQ(f->ReportFontName, "Times Roman");
    EXPECT_FALSE(f->CBSOff->isEnabled());
    f->CBELM->setChecked(true);
    EXPECT_FALSE(f->RBUC->isEnabled());
    f->RGFormat->SetItemIndex(0);
    EXPECT_EQ(f->ReportFontName, "Arial");
    EXPECT_TRUE(f->RBUC->isEnabled() && f->CBZeros->isEnabled());

    // The cost buttons exclude each other, and Cop_lines sets CostMode to 2.
    f->Cop_lines->setChecked(true);
    EXPECT_EQ(f->CostMode, 2);
    EXPECT_FALSE(f->Cop_Cost->isChecked());
}

TEST(ContEstOptions, TheHeaderShadingIsRememberedPerUser)
{
    ui::RecordingDialogs dialogs;
    // The user preference gives shading 3, which is applied when the form is shown.
    EstimateClaim claim(fixture::demoClaim(), "Est_Print_Shading=3\r\n");
    {
        auto f = setUp(1);
        f->show();
        EXPECT_EQ(f->RGShading->ItemIndex(), 3);
        f->RGShading->SetItemIndex(5);
    }
    // By the time the form is gone, the new shading has been saved as the user preference.
    EXPECT_EQ(ReadUserPrefInt("Est_Print_Shading", 0), 5);
    // An item stored with its options keeps its own shading.
    auto g = setUp(1);
    // Shading stored with the item wins over the user preference when the form is shown.
    g->SetOptionsText(stored("RGShading=1\r\n"));
    g->show();
    EXPECT_EQ(g->RGShading->ItemIndex(), 1);
}

TEST(ContEstOptions, ShowingTheOptionsAgainAsksThePageBreakQuestionAgain)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->show();
    dialogs.answers = {ui::Answer::Yes};
    f->CBBreak->click();
    EXPECT_TRUE(f->FormalConfirmed);
    f->CBNotes->click();   // answered: not asked again while shown
    ASSERT_EQ(dialogs.messages.size(), 1u);

    f->hide();
    f->show();
    // Showing the form again clears the answer, so the next change to the options asks the same
    // question again.
    EXPECT_FALSE(f->FormalConfirmed);
    dialogs.answers = {ui::Answer::Yes};
    f->CBNotes->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, dialogs.messages[0].text);
    // Yes to the repeated question keeps Page Break Areas checked.
    EXPECT_TRUE(f->CBBreak->isChecked());
}
