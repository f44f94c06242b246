#include "docprints/InvoiceTable.h"

#include "MountedClaim.h"

#include "datastore/UserPrefs.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

fixture::ClaimDescription claimWithoutInvoice()
{
    fixture::ClaimDescription claim = fixture::demoClaim();
    for (auto& [name, rows] : claim.tables)
        if (name == "MTINV.DB")
            rows.clear();
    return claim;
}

class InvoiceTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeUserPrefs();
        CurrentUserSection = "MANAGER";
        SetUserPrefsFolder(claim.databaseFolder);
    }
    void TearDown() override
    {
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
    }
    ui::RecordingDialogs dialogs;
    mounttest::MountedClaim claim{claimWithoutInvoice()};
};

TEST_F(InvoiceTable, AMissingRowIsMadeFromTheUsersBasisAndMemo)
{
    WriteUserPrefBool("R-Basis", false);
    WriteUserPref("R-Memo", "Thank you for the assignment.");
    db::TTable table;
    OpenInvoiceTable(table);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_FALSE(table.FieldByName("TandE Boolean").AsBoolean());
    EXPECT_EQ(table.FieldByName("Comment").AsString(), "Thank you for the assignment.");
    table.Close();

    // Opened again, the row is kept as it is.
    WriteUserPrefBool("R-Basis", true);
    OpenInvoiceTable(table);
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_FALSE(table.FieldByName("TandE Boolean").AsBoolean());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(InvoiceTable, WithoutPreferencesTheRowIsOnTheTimeAndExpenseBasis)
{
    db::TTable table;
    OpenInvoiceTable(table);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_TRUE(table.FieldByName("TandE Boolean").AsBoolean());
    EXPECT_EQ(table.FieldByName("Comment").AsString(), "");
}

TEST_F(InvoiceTable, AMissingTableShowsTheBoxAndRaisesSilently)
{
    std::filesystem::remove(winfs::ResolveNoCase(claim.claimFolder, "MTINV.DB").value());
    db::TTable table;
    EXPECT_THROW(OpenInvoiceTable(table), db::EDatabaseError);
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

}  // namespace
