/*
 * Tests the report print form and the standard header writer against a mounted demo claim. Each
 * test first edits the claim description's Report.db row, then mounts it through ReportClaim.
 * ReportClaim writes the merge-field catalogue, sets the global database folder and claim user,
 * and resets those globals in its destructor. print() drives one item: it sets Id, calls
 * BeginItem, runs a ReportJob whose OnPrint calls PrintBody, then calls EndItem. Dialog answers
 * are queued on RecordingDialogs. Results are read from recorded page texts and from Report.db as
 * stored afterwards.
 */
#include "docprints/ReportPrint.h"
#include "docprints/StandardHeader.h"

#include "DemoReports.h"
#include "FixtureRows.h"
#include "MountedClaim.h"
#include "TestSupport.h"

#include "datastore/ClaimLogo.h"
#include "platform/fs/NoCase.h"
#include "datastore/UserPrefs.h"
#include "driver/ClaimMount.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TBaseReport.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QDate>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

using fixture::blob;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

// Returns a reference into the description, so callers edit the row before mounting. The table is
// matched by name in any case and the row by UniqueTransaction; with no match it throws
// logic_error.
fixture::Record& reportRow(fixture::ClaimDescription& claim, int id)
{
    for (auto& [file, rows] : claim.tables)
        if (winfs::SameNameNoCase(file, "Report.db"))
            for (fixture::Record& r : rows)
                for (auto& [n, v] : r)
                    if (n == "UniqueTransaction" && v == integer(id))
                        return r;
    throw std::logic_error("no report row");
}

// The demo claim mounted with its database folder, the merge-field catalogue and the claim
// access of a mounted claim.
class ReportClaim : public mounttest::MountedClaim {
public:
    explicit ReportClaim(const fixture::ClaimDescription& claim) : MountedClaim(claim, true)
    {
        fixture::writeReportCatalogue(databaseFolder);
        DatabaseFolderPath = databaseFolder.string();
        SetClaimUser();
    }
    // Clears claim access, user prefs, the prefs folder source, the database folder path and the
    // logo. These are globals that the constructor or the tests set, and clearing them keeps one
    // test from inheriting another's state.
    ~ReportClaim()
    {
        common::SetClaimAccess({});
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
        DatabaseFolderPath.clear();
        ClaimLogo.reset();
    }

    // Id must be set before BeginItem. The item is begun, printed and ended in that order on the
    // same form, so one form can print several ids in turn.
    report::Document print(TForm_ReportPrint& form, int id = 1)
    {
        form.Id = id;
        form.BeginItem();
        report::ReportJob job;
        job.OnPrint = [&](report::TBaseReport& r) { form.PrintBody(r); };
        report::Document doc = job.run();
        form.EndItem();
        return doc;
    }

    // Report.db open on the row of `id`; false when it is not there.
    bool openRow(db::TTable& t, int id)
    {
        t.SetDatabaseName(claimFolder.string());
        t.SetTableName("Report.db");
        t.Open();
        // Locate reports whether the row exists; the table stays open in either case.
        return t.Locate("UniqueTransaction", {db::Variant(id)});
    }

    // Uses EXPECT rather than ASSERT because the function has to return a value.
    double stored(int id, const char* field)
    {
        db::TTable t;
        EXPECT_TRUE(openRow(t, id));
        return t.FieldByName(field).AsFloat();
    }
};

// The demo claim's number, as the page headers print it.
std::string demoClaimNumber() { return fixture::fieldText(fixture::demoClaim().claim, "UsersClaimName"); }

// Each recorded text is followed by a space, so a page with no text gives "" and substring
// searches can span adjacent texts.
std::string pageText(const report::Page& page)
{
    std::string s;
    for (const report::Recorded& r : report::recordedTexts(page))
        s += r.text + " ";
    return s;
}

// Row 1 gets the top margin in inches and the standard-header switch. Other tests show 2880 twips
// stored as tm 2.0, which is why the margin is in inches.
fixture::ClaimDescription demoWith(double topMargin, bool standardHeader)
{
    fixture::ClaimDescription claim = fixture::demoClaim();
    fixture::Record& r = reportRow(claim, 1);
    mounttest::setValue(r, "tm", number(topMargin));
    mounttest::setValue(r, "QUELDA Standard Header", logical(standardHeader));
    return claim;
}

const char* const kMarginText =
    "Top Margin Is Too Small to Support Header.\nPress Ignore To Print Anyway Or,\nRetry To Edit The Margins.";

// 1.75 in with the header passes, while 1.74 in with the header asks once. 1.74 in without the
// header never asks, so the check depends on the switch.
TEST(ReportPrint, TheTopMarginIsCheckedOnlyWithTheStandardHeader)
{
    struct Case {
        double tm;
        bool header;
        bool asks;
    };
    for (const Case& c : {Case{1.75, true, false}, Case{1.74, true, true}, Case{1.74, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.tm << " header " << c.header);
        ReportClaim claim(demoWith(c.tm, c.header));
        ui::RecordingDialogs dialogs;
        // Ignore is the only queued answer, and it makes the report print with the stored margin.
        dialogs.answers = {ui::Answer::Ignore};
        TForm_ReportPrint form;
        const report::Document doc = claim.print(form);
        ASSERT_EQ(dialogs.messages.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(dialogs.messages[0].text, kMarginText);
            EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::RetryIgnore);
        }
        // Ignore prints the header all the same; without the switch there is none.
        EXPECT_EQ(pageText(doc.pages.at(0)).find("DATE OF REPORT") != std::string::npos, c.header);
        // Exact comparison, because an unwritten value reads back exactly as it was stored.
        EXPECT_EQ(claim.stored(1, "tm"), c.tm);   // nothing written back
    }
}

// Retry opens PageDialog, which sets 2 × 1440 = 2880 twips, i.e. a 2 in top margin. That passes
// the check, so only the first message is shown. The new margin and the 8.5 in paper width are
// written to the row.
TEST(ReportPrint, RetryEditsThePageAndStoresTheDocumentAndMargins)
{
    ReportClaim claim(demoWith(1.0, true));
    ui::RecordingDialogs dialogs;
    dialogs.answers = {ui::Answer::Retry};
    TForm_ReportPrint form;
    int asked = 0;
    form.PageDialog = [&](richtext::PageSetup& page) {
        ++asked;
        page.topTw = 2 * 1440;
        return true;
    };
    const report::Document doc = claim.print(form);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialogs.messages.size(), 1u);   // the margin now passes
    EXPECT_DOUBLE_EQ(claim.stored(1, "tm"), 2.0);
    EXPECT_DOUBLE_EQ(claim.stored(1, "pw"), 8.5);
    // The stored document reads back with its merge fields as fields, not values.
    db::TTable t;
    ASSERT_TRUE(claim.openRow(t, 1));
    richtext::RichDocument back;
    // The stored RTF is parsed again; 2880 twips is the 2 in margin set in the dialog.
    richtext::load(back, t.FieldByName("report").AsBytes());
    EXPECT_EQ(back.page.topTw, 2880);
    const std::vector<richtext::MergeField> fields = richtext::mergeFields(*back.body);
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields[0].name, "CARRIER");
    EXPECT_TRUE(back.body->toPlainText().contains("FINAL REPORT"));
}

// After Retry, the stored bytes must equal the original except that \margt1440 becomes \margt2880.
// Row margins derive from the twips: lm 1296/1440 = 0.9 in and ph 15840/1440 = 11 in.
TEST(ReportPrint, RetryChangesOnlyTheMarginWordsOfTheStoredDocument)
{
    // Pictures the reader keeps only as stand-ins, a destination it passes over and bytes after
    // the document: a margin change must keep every one of them.
    const std::string stored =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
        "\\paperw12240\\paperh15840\\margl1296\\margr1296\\margt1440\\margb1080\n"
        "{\\*\\wpextra keep me}\\pard Before "
        "{\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal1440\\pichgoal720 "
        "010009000003220000000000050000000000}"
        " between {\\pict\\emfblip\\picw100\\pich100 "
        "0100000064000000000000000000000063000000630000000000000000000000}"
        " after {\\field{\\*\\fldinst MERGEFIELD TAG239}{\\fldrslt \xabInsured\xbb}}\\par}\r\n";
    fixture::ClaimDescription description = demoWith(1.0, true);
    mounttest::setValue(reportRow(description, 1), "report", blob(stored));
    ReportClaim claim(description);
    ui::RecordingDialogs dialogs;
    dialogs.answers = {ui::Answer::Retry};
    TForm_ReportPrint form;
    form.PageDialog = [&](richtext::PageSetup& page) {
        page.topTw = 2 * 1440;
        return true;
    };
    claim.print(form);
    EXPECT_EQ(dialogs.messages.size(), 1u);

    db::TTable t;
    ASSERT_TRUE(claim.openRow(t, 1));
    std::string expected = stored;
    // 10 is the length of "\margt1440".
    expected.replace(expected.find("\\margt1440"), 10, "\\margt2880");
    EXPECT_EQ(t.FieldByName("report").AsBytes().toStdString(), expected);
    EXPECT_DOUBLE_EQ(t.FieldByName("tm").AsFloat(), 2.0);
    EXPECT_DOUBLE_EQ(t.FieldByName("lm").AsFloat(), 0.9);
    EXPECT_DOUBLE_EQ(t.FieldByName("ph").AsFloat(), 11.0);
}

TEST(ReportPrint, RetryLeavesWhatTheUserDidNotTouch)
{
    // An A4 document with 0.7 in side margins; the row keeps the margins but no page size.
    const std::string stored =
        "{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl1008\\margr1008\\margt1440\\margb1080 A\\par}";
    fixture::ClaimDescription description = demoWith(1.0, true);
    fixture::Record& row = reportRow(description, 1);
    mounttest::setValue(row, "report", blob(stored));
    mounttest::setValue(row, "lm", number(0.7));
    mounttest::setValue(row, "rm", number(0.7));
    mounttest::setValue(row, "bm", number(0.75));
    mounttest::setValue(row, "pw", paradox::Value{});
    mounttest::setValue(row, "ph", paradox::Value{});
    ReportClaim claim(description);
    ui::RecordingDialogs dialogs;
    // Two Retry answers are needed because the first edit, 2000 twips ≈ 1.39 in, is still below
    // the 1.75 in that passed above, so the check asks again.
    dialogs.answers = {ui::Answer::Retry, ui::Answer::Retry};
    TForm_ReportPrint form;
    richtext::PageSetup shown;
    int asked = 0;
    form.PageDialog = [&](richtext::PageSetup& page) {
        shown = page;
        page.topTw = ++asked == 1 ? 2000 : 2880;   // the second Retry passes
        return true;
    };
    claim.print(form);
    ASSERT_EQ(asked, 2);
    // The row has no page size, so the dialog takes the size and side margins from the document:
    // 1008 twips = 0.7 in, and a width of 11906 twips.
    EXPECT_EQ(shown.leftTw, 1008);
    EXPECT_EQ(shown.widthTw, 11906);
    EXPECT_EQ(shown.heightTw, 16838);

    db::TTable t;
    ASSERT_TRUE(claim.openRow(t, 1));
    std::string expected = stored;
    expected.replace(expected.find("\\margt1440"), 10, "\\margt2880");
    EXPECT_EQ(t.FieldByName("report").AsBytes().toStdString(), expected);
    EXPECT_DOUBLE_EQ(t.FieldByName("lm").AsFloat(), 0.7);
    // The width written back is the document's 11906 twips in inches, about 8.27.
    EXPECT_DOUBLE_EQ(t.FieldByName("pw").AsFloat(), 11906 / 1440.0);
}

// An absent id gives one warning, empty pages and byte-identical Report.db and Report.mb files.
// The same form then prints id 3, so the failed item does not block the next one.
TEST(ReportPrint, AnIdTheTableLacksPrintsNothingAndWritesNothing)
{
    ReportClaim claim(demoWith(1.0, true));   // row 1 would ask for Retry
    const std::string table = testsupport::readFile(claim.claimFolder / "Report.db");
    const std::string blobs = testsupport::readFile(claim.claimFolder / "Report.mb");
    ui::RecordingDialogs dialogs;
    TForm_ReportPrint form;
    const report::Document doc = claim.print(form, 77);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Report 77 is no longer in this claim and cannot be printed.");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Warning);
    for (const report::Page& page : doc.pages)
        EXPECT_EQ(pageText(page), "");
    EXPECT_EQ(testsupport::readFile(claim.claimFolder / "Report.db"), table);
    EXPECT_EQ(testsupport::readFile(claim.claimFolder / "Report.mb"), blobs);

    // The same form then prints a row that is there.
    EXPECT_NE(pageText(claim.print(form, 3).pages.at(0)).find(demoClaimNumber()), std::string::npos);
}

// Within BeginItem/EndItem, "TAG" followed by digits resolves by number and codes resolve in any
// case. Unknown names give an invalid-code text quoting the second argument. Names of kind 4 rows
// give "error". With CB_PrintDefs checked, the shown text comes back unchanged.
TEST(ReportPrint, MergeNamesByNumberAndByCodeAndReportsWhatItCannotFind)
{
    ReportClaim claim(demoWith(1.75, true));
    ui::RecordingDialogs dialogs;
    TForm_ReportPrint form;
    form.Id = 1;
    form.BeginItem();
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"TAG239", "Dana R. Harmon"},
        {"INSNAME", "Dana R. Harmon"},
        {"insname", "Dana R. Harmon"},             // codes match in any case
        {"tag239", "<invalid code: \"shown\">"},  // only upper-case TAG is a number
        {"TAG", "<invalid code: \"shown\">"},
        {"TAGxyz", "<invalid code: \"shown\">"},
        {"TAG12x", "<invalid code: \"shown\">"},
        {"TAG77777", "<invalid code: \"shown\">"},
        {"MORTGAGEE9", "<invalid code: \"shown\">"},
        {"TAG336", "HO-558812"},
        {"LOSSDATE", "3/9/2024"},
        {"SERIAL", "error"},                       // kind 4 rows are not merged
    };
    for (const Case& c : cases)
        EXPECT_EQ(form.MailMergeGetText(QString::fromLatin1(c.name), QStringLiteral("shown")).toStdString(),
                  std::string(c.expected))
            << c.name;
    form.CB_PrintDefs->setChecked(true);
    EXPECT_EQ(form.MailMergeGetText(QStringLiteral("TAG239"), QStringLiteral("\u00abInsured\u00bb")),
              QStringLiteral("\u00abInsured\u00bb"));
    form.EndItem();
    EXPECT_TRUE(dialogs.messages.empty());
}

// The first block prints the stored field text instead of the merged name. The second prints id 3
// from its stored text: the checkbox is disabled, and there is a single page with no header or
// draft line but with the versioned form footer.
TEST(ReportPrint, PrintMergeFieldsAndLockedReportsPrintTheStoredText)
{
    ReportClaim claim(demoWith(1.75, true));
    ui::RecordingDialogs dialogs;
    {
        TForm_ReportPrint form;
        form.CB_PrintDefs->setChecked(true);
        const std::string t = pageText(claim.print(form).pages.at(0));
        EXPECT_NE(t.find(text::fromQString(QStringLiteral("\u00abInsured Name\u00bb"))), std::string::npos) << t;
        EXPECT_EQ(t.find("Dana R. Harmon Loss"), std::string::npos);
        EXPECT_TRUE(form.CB_PrintDefs->isEnabled());
    }
    {
        TForm_ReportPrint form;
        const report::Document doc = claim.print(form, 3);
        EXPECT_FALSE(form.CB_PrintDefs->isEnabled());
        ASSERT_EQ(doc.pages.size(), 1u);   // one page, no new page started
        const std::string t = pageText(doc.pages[0]);
        EXPECT_NE(t.find(demoClaimNumber()), std::string::npos) << t;   // the frozen value
        EXPECT_EQ(t.find("Draft."), std::string::npos);
        EXPECT_EQ(t.find("DATE OF REPORT"), std::string::npos);
        EXPECT_NE(t.find("Form REP-1/" + GetVersionText()), std::string::npos);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ReportPrint, EveryPageCarriesTheHeaderAndTheTwoFooterLinesInsideTheMargins)
{
    ReportClaim claim(demoWith(1.75, true));
    ui::RecordingDialogs dialogs;
    TForm_ReportPrint form;
    const report::Document doc = claim.print(form);
    ASSERT_EQ(doc.pages.size(), 2u);
    for (const report::Page& page : doc.pages) {
        // Positions are in inches from the page's top-left; -1 marks a text not yet found.
        double productY = -1, formY = -1, headerY = -1;
        for (const report::Recorded& r : report::recordedTexts(page)) {
            if (r.text == "INSURED") headerY = r.y;
            if (r.text.rfind("Form", 0) == 0 && formY < 0) formY = r.y;
            // A text matches when it equals the same-length start of the support contact.
            // Requiring y > 9 keeps only the footer's occurrence, and the first such text wins.
            if (r.text == GetSupportContact().substr(0, r.text.size()) && productY < 0 && r.y > 9) productY = r.y;
            // 0.9 in is the left margin, with 0.01 in allowed for rounding.
            EXPECT_GE(r.x, 0.9 - 0.01) << r.text;   // inside the left margin
        }
        EXPECT_GT(headerY, 0.25);
        EXPECT_LT(headerY, 1.75);   // above the body's top margin
        EXPECT_GT(formY, productY);  // the form line under the product line
        EXPECT_GT(productY, 10.0);
        EXPECT_NE(pageText(page).find("REP-1/" + GetVersionText()), std::string::npos);
        EXPECT_EQ(page.widthIn, 8.5);
    }
    // The body starts below the header's box.
    EXPECT_TRUE(dialogs.messages.empty());
}

// SaveOptions writes INI text. On loading, only the exact "TRUE" checks the box: "True" and an
// empty blob leave it unchecked. The Books.db edit is cancelled at the end, so the file is not
// changed.
TEST(ReportPrint, OptionsRoundTripThroughTheirIniText)
{
    ReportClaim claim(demoWith(1.75, true));
    db::TTable blobs;
    blobs.SetDatabaseName(claim.claimFolder.string());
    blobs.SetTableName("Books.db");
    blobs.Open();
    blobs.Edit();
    db::TField& blob = blobs.FieldByName("bookdata");
    TForm_ReportPrint form;
    form.CB_PrintDefs->setChecked(true);
    form.SaveOptions(blob);
    EXPECT_NE(blob.AsString().find("CB_PrintDefs=TRUE"), std::string::npos);
    for (const auto& [textIn, checked] : {std::pair{"[QUEPrint]\r\nCB_PrintDefs=TRUE\r\n", true},
                                          std::pair{"[QUEPrint]\r\nCB_PrintDefs=True\r\n", false},
                                          std::pair{"", false}}) {
        TForm_ReportPrint other;
        // The box starts opposite to the expected state, so a load that did nothing would fail.
        other.CB_PrintDefs->setChecked(!checked);
        blob.SetAsString(textIn);
        other.LoadOptions(blob);
        EXPECT_EQ(other.CB_PrintDefs->isChecked(), checked) << textIn;
    }
    blobs.Cancel();
}

// --- The standard header --------------------------------------------------------------------

class HeaderClaim : public ReportClaim {
public:
    using ReportClaim::ReportClaim;
    // Writes to the mounted claims table, which StandardHeaderLines reads.
    void setClaim(const char* field, const std::string& value)
    {
        claims.FieldByName(field).SetAsString(value);
    }
};

// The argument is the width the insured name is cut to: 36 and 26 characters are tried. Without a
// claimant there are six lines; adding one gives seven, with every later line shifted down one.
// The 25-character policy number prints as its first 21 characters, and a cleared date of loss
// prints as empty. Header-Choice-Address "2" takes the adjuster from the claims row, while "7" is
// out of range and leaves the company empty.
TEST(StandardHeader, ArrangementsCutsAndCompanyChoice)
{
    HeaderClaim claim(fixture::demoClaim());
    const std::string today = text::fromQString(QDate::currentDate().toString(QStringLiteral("M/d/yyyy")));

    // Without a claimant: six lines.
    std::vector<std::string> lines = StandardHeaderLines(36);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], " INSURED\t: Dana R. Harmon\tDATE OF REPORT\t: " + today);
    EXPECT_EQ(lines[1], " LOCATION\t: 41 Alder Lane\tDATE OF LOSS\t: 3/9/2024");
    EXPECT_EQ(lines[2], " \t: Springfield, IL 62704\tPOLICY NUMBER\t: HO-558812");
    EXPECT_EQ(lines[3], " COMPANY\t: Prairie Mutual\tCLAIM NUMBER\t: " + demoClaimNumber());
    EXPECT_EQ(lines[4].substr(0, 3), " \t:");
    EXPECT_NE(lines[4].find("\tOUR FILE NUMBER\t: CL-2024-0117"), std::string::npos);
    EXPECT_NE(lines[5].find("\tADJUSTER NAME\t: "), std::string::npos);

    // A claimant, a long insured name and policy number, no date of loss.
    claim.setClaim("Claimant_First_Name", "Pat");
    claim.setClaim("Claimant_Last_Name", "Neighbour");
    claim.setClaim("Primary Ins First Name", "Maximiliana-Josephine");
    claim.setClaim("Primary Ins Last Name", "Vandenberghe-Oosterhuis");
    claim.setClaim("PolicyNumber", "POL-1234567890-ABCDEFGHIJ");
    claim.claims.FieldByName("DateOfLoss").Clear();
    lines = StandardHeaderLines(36);
    ASSERT_EQ(lines.size(), 7u);
    const std::string insured = "Maximiliana-Josephine R. Vandenberghe-Oosterhuis";
    EXPECT_EQ(lines[0], " INSURED\t: " + insured.substr(0, 36) + "\tDATE OF REPORT\t: " + today);
    EXPECT_EQ(lines[1], " CLAIMANT\t: Pat Neighbour\tDATE OF LOSS\t: ");
    EXPECT_EQ(lines[2], " LOCATION\t: 41 Alder Lane\tPOLICY NUMBER\t: POL-1234567890-ABCDEF");
    EXPECT_EQ(lines[6].substr(0, 4), " \t: ");
    EXPECT_EQ(StandardHeaderLines(26)[0], " INSURED\t: " + insured.substr(0, 26) + "\tDATE OF REPORT\t: " + today);

    // Company by the user's choice: the adjuster from the claims row; out of range: empty.
    WriteUserPref("Header-Choice-Address", "2");
    lines = StandardHeaderLines(36);
    EXPECT_EQ(lines[4], " COMPANY\t: Chris Okafor\tOUR FILE NUMBER\t: CL-2024-0117");
    WriteUserPref("Header-Choice-Address", "7");
    lines = StandardHeaderLines(36);
    EXPECT_EQ(lines[4], " COMPANY\t: \tOUR FILE NUMBER\t: CL-2024-0117");
    EXPECT_EQ(lines[5].substr(0, 5), " \t: \t");
    EXPECT_EQ(lines[6], " \t: ");
}

// With the switch on and no logo, the header is nine blocks, eight of them with BorderSides 15,
// and three tab stops on the text lines. A logo adds an image and keeps the lines in one cell.
// With the switch off, nothing is written, with or without a logo.
TEST(StandardHeader, BoxedOrBesideTheLogoAndNothingWhenSwitchedOff)
{
    ReportClaim claim(fixture::demoClaim());
    db::TTable report;
    report.SetDatabaseName(claim.claimFolder.string());
    report.SetTableName("Report.db");
    report.Open();
    ASSERT_TRUE(report.Locate("UniqueTransaction", {db::Variant(1)}));

    richtext::RichDocument doc;
    WriteStandardHeader(doc, report);
    // Spacer, six lines, spacer inside the box; the empty line below it outside.
    QStringList texts;
    int boxed = 0;
    for (QTextBlock b = doc.header->begin(); b.isValid(); b = b.next()) {
        texts << b.text();
        // The bool adds 1 for each block whose BorderSides is exactly 15.
        boxed += b.blockFormat().intProperty(richtext::BorderSides) == 15;
    }
    ASSERT_EQ(texts.size(), 9);
    EXPECT_EQ(boxed, 8);
    EXPECT_EQ(texts[0], "\t");
    EXPECT_TRUE(texts[1].startsWith(" INSURED\t: Dana R. Harmon"));
    const QList<QTextOption::Tab> tabs = doc.header->begin().next().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 3);
    // 0.85 in, then T - 3.2 in and T - 1.8 in with T = 8.5 - 1 - 1 in (Qt counts 96 per inch).
    EXPECT_NEAR(tabs[0].position, 0.85 * 96, 0.01);
    EXPECT_NEAR(tabs[1].position, (6.5 - 3.2) * 96, 0.01);
    EXPECT_NEAR(tabs[2].position, (6.5 - 1.8) * 96, 0.01);

    ClaimLogo = std::make_unique<QImage>(40, 40, QImage::Format_RGB32);
    ClaimLogo->fill(Qt::red);
    richtext::RichDocument logo;
    WriteStandardHeader(logo, report);
    const QString all = logo.header->toPlainText();
    EXPECT_TRUE(all.contains(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(all.contains(" INSURED\t: Dana R. Harmon"));
    EXPECT_TRUE(all.contains("\n LOCATION\t: 41 Alder Lane"));   // one cell, lines apart

    report.Edit();
    report.FieldByName("QUELDA Standard Header").SetAsBoolean(false);
    for (bool withLogo : {true, false}) {
        if (!withLogo)
            ClaimLogo.reset();
        richtext::RichDocument none;
        WriteStandardHeader(none, report);
        EXPECT_TRUE(none.header->isEmpty());
    }
    // Cancel discards the switched-off value, so Report.db keeps its row unchanged.
    report.Cancel();
}

}  // namespace
