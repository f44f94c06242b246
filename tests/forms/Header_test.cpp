#include "forms/Header.h"

#include "DemoReports.h"
#include "MountedClaim.h"

#include "datastore/UserPrefs.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/RecordingDialogs.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class HeaderClaim : public mounttest::MountedClaim {
public:
    HeaderClaim() : MountedClaim(fixture::demoClaim())
    {
        fixture::writeReportCatalogue(databaseFolder);
        FreeUserPrefs();
        CurrentUserSection = "MANAGER";
        SetUserPrefsFolder(databaseFolder);
    }
    ~HeaderClaim()
    {
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
    }

    struct Printed {
        report::Page page;
        double top = 0, bottom = 0, x = 0, y = 0;
    };
    Printed print()
    {
        Printed p;
        report::ReportJob job;
        job.OnPrint = [&](report::TBaseReport& r) {
            r.SetMarginTop(0.5);
            r.SetMarginBottom(0.5);
            PrintCustomHeader(r);
            p.top = r.MarginTop();
            p.bottom = r.MarginBottom();
            p.x = r.XPos();
            p.y = r.LineTop();
        };
        p.page = job.run().pages.at(0);
        return p;
    }

    QByteArray headerFile() const
    {
        std::ifstream in(databaseFolder / "Header.db", std::ios::binary);
        return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    }
};

std::string texts(const report::Page& page)
{
    std::string s;
    for (const report::Recorded& r : report::recordedTexts(page))
        s += r.text + " ";
    return s;
}

TEST(CustomHeader, TheTemplatePrintsMergedAboveTheMovedMarginAndHeaderDbIsNotWritten)
{
    HeaderClaim claim;
    ui::RecordingDialogs dialogs;
    WriteUserPref("Header-Choice", "1");
    const QByteArray before = claim.headerFile();
    const HeaderClaim::Printed p = claim.print();
    const std::string t = texts(p.page);
    EXPECT_NE(t.find("LAKESIDE ADJUSTING"), std::string::npos) << t;
    EXPECT_NE(t.find("CL-2024-0117"), std::string::npos) << t;
    EXPECT_NE(t.find("Dana R. Harmon"), std::string::npos) << t;
    // The template is 1 in high: the body starts 1.05 in below the old margin.
    EXPECT_NEAR(p.top, 0.5 + 1.0 + 0.05, 1e-9);
    EXPECT_NEAR(p.bottom, 0.8, 1e-9);
    // Centred on a 7.25-in band, inside it from 0.02 in below the old margin.
    for (const report::Recorded& r : report::recordedTexts(p.page)) {
        EXPECT_GE(r.x, (8.5 - 7.25) / 2 - 0.01) << r.text;
        EXPECT_LE(r.x2, (8.5 + 7.25) / 2 + 0.01) << r.text;
        EXPECT_GT(r.y, 0.52);
        EXPECT_LT(r.y, 1.55);
    }
    EXPECT_EQ(claim.headerFile(), before);   // the merged copy is never stored
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(CustomHeader, OtherChoicesLeaveABandAndAUserWithoutARowPrintsAnEmptyOne)
{
    HeaderClaim claim;
    ui::RecordingDialogs dialogs;
    for (const char* choice : {"0", "2", "-1"}) {
        WriteUserPref("Header-Choice", choice);
        const HeaderClaim::Printed p = claim.print();
        EXPECT_TRUE(report::recordedTexts(p.page).empty()) << choice;
        EXPECT_NEAR(p.top, 0.5 + 1.01, 1e-9) << choice;
        EXPECT_NEAR(p.bottom, 0.8, 1e-9);
    }
    // Another user: no row, no text, the empty template's inch, and still no row made.
    common::ClaimAccess access = common::claimAccess();
    access.currentUserId = [] { return 42; };
    common::SetClaimAccess(access);
    WriteUserPref("Header-Choice", "1");
    const QByteArray before = claim.headerFile();
    const HeaderClaim::Printed p = claim.print();
    EXPECT_TRUE(report::recordedTexts(p.page).empty());
    EXPECT_NEAR(p.top, 0.5 + 1.05, 1e-9);
    EXPECT_EQ(claim.headerFile(), before);
    common::SetClaimAccess({});
    EXPECT_TRUE(dialogs.messages.empty());
}

// A template that names no page height is as tall as its lines; one that cannot be read
// prints nothing in the empty template's band, with one warning. Neither pushes the body off
// the page as a Letter-sized header would.
TEST(CustomHeader, TemplateWithoutPageHeightOrUnreadableKeepsTheBodyOnThePage)
{
    HeaderClaim claim;
    ui::RecordingDialogs dialogs;
    WriteUserPref("Header-Choice", "1");
    {
        db::TTable t;
        t.SetDatabaseName(claim.databaseFolder.string());
        t.SetTableName("Header.db");
        t.Open();
        ASSERT_TRUE(t.Locate("UserID", {db::Variant(0)}));
        t.Edit();
        t.FieldByName("Contents").SetAsBytes(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\margt0\\margb0\\pard{\\fs20 LAKESIDE ADJUSTING}\\par"
            "\\pard{\\fs20 Claim header}\\par}");
        t.Post();
    }
    HeaderClaim::Printed p = claim.print();
    EXPECT_NE(texts(p.page).find("LAKESIDE ADJUSTING"), std::string::npos);
    // Two 10-pt lines: about a third of an inch, plus the 0.05-in gap.
    EXPECT_GT(p.top, 0.5 + 0.25);
    EXPECT_LT(p.top, 0.5 + 0.6);
    EXPECT_TRUE(dialogs.messages.empty());

    // The blob file is gone: the template cannot be read.
    std::filesystem::remove(*winfs::ResolveNoCase(claim.databaseFolder, "Header.mb"));
    p = claim.print();
    EXPECT_TRUE(report::recordedTexts(p.page).empty());
    EXPECT_NEAR(p.top, 0.5 + 1.05, 1e-9);
    EXPECT_NEAR(p.bottom, 0.8, 1e-9);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST(CustomHeader, MergeNamesByNumberOrCode)
{
    HeaderClaim claim;
    std::unique_ptr<TForm_Header> form = TForm_Header::CreateHeader(nullptr, true);
    EXPECT_EQ(form->windowTitle(), "Estimate Pages Custom Header Template");
    EXPECT_EQ(form->MailMergeGetText("TAG239"), "Dana R. Harmon");
    EXPECT_EQ(form->MailMergeGetText("claimno"), "CL-2024-0117");
    EXPECT_EQ(form->MailMergeGetText("tag239"), "<invalid code: \"tag239\">");
    EXPECT_EQ(form->MailMergeGetText("TAGx"), "<invalid code: \"TAGx\">");
}

}  // namespace
