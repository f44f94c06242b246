#include "driver/UploadPacket.h"

#include "platform/ini/IniFiles.h"
#include "platform/text/NumberText.h"
#include "platform/ui/RecordingDialogs.h"
#include "StoredAnswers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace driver;
namespace sfs = std::filesystem;

namespace {

using uploadtest::answers;
using uploadtest::kCrLf;

UploadFormItem item(std::string prompt, std::string text, std::string name = {}, int type = 0)
{
    return {std::move(prompt), std::move(text), std::move(name), type};
}

class FakeSource : public UploadPacketSource {
public:
    std::vector<PrintListForm> printListForms() override { return forms; }
    UploadClaimValues claimValues() override { return claim; }
    std::optional<std::vector<UploadFormItem>> formItems(int FormId) override
    {
        asked.push_back(FormId);
        const auto it = items.find(FormId);
        if (it == items.end())
            return std::nullopt;
        return it->second;
    }

    std::vector<PrintListForm> forms;
    UploadClaimValues claim;
    std::map<int, std::vector<UploadFormItem>> items;
    std::vector<int> asked;
};

// A proof of loss that passes its checks.
std::vector<UploadFormItem> proofOfLossItems()
{
    return {
        item("'Type: ' & GET('Type of Loss')", "Flood"),
        item("'A  ' & Get('Type of Loss')", "FLOOD"),
        item("GET('Loss Day') & ' day of ' & GET('Loss Month') & ', ' & GET('Loss Year')",
             answers({"19", "June", "2006"})),
        item("GETMONEY('Bldg. ACV Amt.')", "$1,234.50", "ACV BLDG"),
        item("GETMONEY('Conts. ACV Amt.')", "500", "CONTENTS ACV"),
        // a dynamic text item: its value is the evaluated sum of two other items
        item("CURRENCY('ACV BLDG + CONTENTS ACV')", "", "ALL", kDynamicTextItem),
        item("'Cause: ' & GET('Origin')", "River" + kCrLf + "overflowed"),
    };
}

class UploadPacketTest : public ::testing::Test {
protected:
    UploadPacketTest()
    {
        claimFolder = scratch / "claim";
        dbFolder = scratch / "db";
        sfs::create_directories(claimFolder);
        sfs::create_directories(dbFolder);
        source.claim.PrimaryInsured = "Jane Q Public";
        source.claim.SecondaryInsured = "John Public";
        source.claim.LossStreetFirstLine = "12 River Rd";
        source.claim.LossCity = "Springfield";
        source.claim.LossState = "IL";
        source.claim.LossZip = "62701";
        source.claim.DateOfLoss = "6/19/2006";
        source.claim.Mortgagee1 = "First Bank";
        source.claim.Mortgagee2 = "";
    }

    bool build(UploadRoad road = UploadRoad::Upload)
    {
        return BuildUploadPacket(road, source, claimFolder, dbFolder);
    }

    ini::TMemIniFile packet(UploadRoad road = UploadRoad::Upload) const
    {
        return ini::TMemIniFile(uploadPacketPath(road, claimFolder, dbFolder));
    }

    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto &m : dialogs.messages) {
            EXPECT_EQ(m.icon, ui::Icon::Error);
            EXPECT_EQ(m.buttons, ui::Buttons::Ok);
            texts.push_back(m.text);
        }
        return texts;
    }

    testsupport::ScratchDir scratch;
    sfs::path claimFolder, dbFolder;
    FakeSource source;
    ui::RecordingDialogs dialogs;
};

}  // namespace

TEST_F(UploadPacketTest, ProofOfLossAnswersBecomeKeys)
{
    source.forms = {{"Notebook", 1}, {"NFIP Proof of Loss", 7}};
    source.items[7] = proofOfLossItems();

    EXPECT_FALSE(build());
    EXPECT_TRUE(messageTexts().empty());
    const auto p = packet();
    const struct { const char *key; const char *value; } keys[] = {
        {"TypeofLoss", "FLOOD"},   // the second item asks for it too, and writes last
        {"TypeofLossA", "FLOOD"},
        {"LossDay", "19"},
        {"LossMonth", "6"},
        {"LossYear", "2006"},
        {"BldgACV", "1234.50"},
        {"UPPACV", "500"},
        {"ALLACV", "1734.50"},
        {"LossDesc", "River overflowed"},   // one line per value
    };
    for (const auto &k : keys)
        EXPECT_EQ(p.ReadString("NFIPPOL", k.key, "<none>"), k.value) << k.key;
    EXPECT_FALSE(p.ValueExists("NFIPPOL", "NetAmt"));
    std::vector<std::string> sections;
    p.ReadSections(sections);
    EXPECT_EQ(sections, std::vector<std::string>{"NFIPPOL"});
    EXPECT_EQ(source.asked, std::vector<int>{7});
}

TEST_F(UploadPacketTest, EverySectionFromItsForm)
{
    source.forms = {{"NFIP FINAL REPORT", 40},
                    {"Photo Sheets", 0},
                    {"nfip preliminary report", 30},
                    {"Photo Sheets", 0},
                    {"NFIP Advance Payment Request", 20}};
    source.items[20] = {
        item("GETMONEY('Building Reserve') & GETMONEY('Building Reserve1')", answers({"$1,000", "$2,500"})),
        item("GET('Date of Loss')", "06/19/2006"),
    };
    source.items[30] = {
        item("GET('Coverage Verified from Agent''s Daily X')", "x"),
        item("GET('Reg. Prgm. X') & GET('Emerg. Prgm. X')", answers({"X", ""})),
        item("GET('Condo Assn.  X')", "XX"),
        item("GET('Catastrophe Number')", "CAT-12"),
        item("GETMONEY('Bldg. Coverage Amt.')", "$250,000.00"),
    };
    source.items[40] = {
        item("GET('Loss 2 Insured/ No claim X') & GET('Loss 3 Insured/ No claim X')", answers({"X", ""})),
        item("GETMONEY('Bldg. Main RCV') & GETMONEY('Bldg. Main Gross Loss RCV')", answers({"200000", "$150,000"})),
        item("GET('Date of Report')", "07/01/2006"),
    };

    EXPECT_FALSE(build());
    EXPECT_TRUE(messageTexts().empty());
    const auto p = packet();
    const struct { const char *section; const char *key; const char *value; } keys[] = {
        {"NFIPADVPAY", "BuildingReserve", "2500"},   // written twice, the later row remains
        {"NFIPADVPAY", "AdvPayDate", "06/19/2006"},
        {"PHOTOSHEET", "AVAILABLE", "1"},
        {"NFIPPRELIM", "Ins_Verified_Agent", "1"},
        {"NFIPPRELIM", "Ins_Program_Regular", "1"},
        {"NFIPPRELIM", "Ins_Program_Emer", "0"},
        {"NFIPPRELIM", "Risk_TOB_CondoAssn", "1"},
        {"NFIPPRELIM", "CatNo", "CAT-12"},
        {"NFIPPRELIM", "Ins_Bldg_Coverage", "250000.00"},
        {"NFIPPRELIM", "PrimaryInsured", "Jane Q Public"},
        {"NFIPPRELIM", "PropertyAddress", "12 River Rd"},
        {"NFIPPRELIM", "PropertyZip", "62701"},
        {"NFIPPRELIM", "LossDate", "6/19/2006"},
        {"NFIPFINAL", "PH_PriorLoss2_Insured_NoClaim", "1"},
        {"NFIPFINAL", "PH_PriorLoss3_Insured_NoClaim", "0"},
        {"NFIPFINAL", "CS_PV_RCV_Bldg_Main", "200000"},
        {"NFIPFINAL", "CS_GL_RCV_Bldg_Main", "150000"},
        {"NFIPFINAL", "DateOfReport", "07/01/2006"},
        {"NFIPFINAL", "SecondaryInsured", "John Public"},
        {"NFIPFINAL", "MortgageeName1", "First Bank"},
        {"NFIPFINAL", "MortgageeName2", ""},
    };
    for (const auto &k : keys)
        EXPECT_EQ(p.ReadString(k.section, k.key, "<none>"), k.value) << k.section << " " << k.key;

    // Sections in the order the forms are read, whatever the print list's order.
    std::vector<std::string> sections;
    p.ReadSections(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"NFIPADVPAY", "PHOTOSHEET", "NFIPPRELIM", "NFIPFINAL"}));
    EXPECT_EQ(source.asked, (std::vector<int>{20, 30, 40}));
}

TEST_F(UploadPacketTest, TenantFinalReportFillsTheTenantColumns)
{
    source.forms = {{"NFIP Final Report Tenant", 5}};
    source.items[5] = {
        item("GETMONEY('Bldg. Main RCV') & GETMONEY('Contents Main RCV')", answers({"$9,000", "4000"})),
        item("GETMONEY('Bldg. Main Removal / Protection')", "300"),
    };
    EXPECT_FALSE(build());
    const auto p = packet();
    EXPECT_EQ(p.ReadString("NFIPFINAL", "CS_PV_RCV_Bldg_Main", ""), "0");
    EXPECT_EQ(p.ReadString("NFIPFINAL", "CS_PV_RCV_Cont_APP", ""), "9000");
    EXPECT_EQ(p.ReadString("NFIPFINAL", "CS_PV_RCV_Cont_Main", ""), "4000");
    // the removal is counted once, in the tenant's column
    EXPECT_EQ(p.ReadString("NFIPFINAL", "CS_REM_Bldg_Main", ""), "0");
    EXPECT_EQ(p.ReadString("NFIPFINAL", "CS_REM_Cont_APP", ""), "300");
}

TEST_F(UploadPacketTest, ExportStartsFromAnEmptyPacket)
{
    // Leftovers of another claim's export and upload, in other letter cases.
    testsupport::writeFile(dbFolder / "eds" / "EDSWORKING.INI",
                           "[NFIPPRELIM]\r\nCatNo=OTHER CLAIM\r\n[PHOTOSHEET]\r\nAVAILABLE=1\r\n");
    testsupport::writeFile(claimFolder / "wl_upload.ini", "[NFIPPOL]\r\nTypeofLoss=OLD\r\n");
    source.forms = {{"NFIP Proof of Loss", 7}};
    source.items[7] = proofOfLossItems();

    EXPECT_FALSE(build(UploadRoad::Export));
    EXPECT_FALSE(sfs::exists(claimFolder / "wl_upload.ini"));
    EXPECT_EQ(uploadPacketPath(UploadRoad::Export, claimFolder, dbFolder), dbFolder / "eds" / "EDSWORKING.INI");
    const auto p = packet(UploadRoad::Export);
    std::vector<std::string> sections;
    p.ReadSections(sections);
    EXPECT_EQ(sections, std::vector<std::string>{"NFIPPOL"});
    EXPECT_EQ(p.ReadString("NFIPPOL", "TypeofLoss", ""), "FLOOD");
}

TEST_F(UploadPacketTest, NoFormWithKeysLeavesNoPacket)
{
    testsupport::writeFile(dbFolder / "EDS" / "edsworking.ini", "[NFIPFINAL]\r\nAdjFileNo=OTHER\r\n");
    source.forms = {{"Photo Sheets", 0}, {"Building Estimate", 3}};

    EXPECT_FALSE(build(UploadRoad::Export));
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_TRUE(sfs::is_directory(dbFolder / "EDS"));
    EXPECT_FALSE(sfs::exists(dbFolder / "EDS" / "edsworking.ini"));
    EXPECT_TRUE(source.asked.empty());

    // the upload road makes no folder of the database's
    sfs::remove_all(dbFolder / "EDS");
    EXPECT_FALSE(build(UploadRoad::Upload));
    EXPECT_FALSE(sfs::exists(dbFolder / "EDS"));
    EXPECT_FALSE(sfs::exists(claimFolder / "WL_Upload.ini"));
}

TEST_F(UploadPacketTest, RefusesTwoFormsOfOneKind)
{
    const struct {
        std::vector<PrintListForm> forms;
        UploadRoad road;
        std::string message;   // empty: accepted
    } cases[] = {
        {{{"NFIP Proof of Loss", 1}, {"NFIP POL W/O NOTARY", 2}}, UploadRoad::Upload,
         "You cannot have two \"NFIP Proof of Loss\" Forms\r\nbeing uploaded to wirelink in one report."
         "\r\n\r\nPlease select only one \"NFIP Proof of Loss\" Form."},
        // a tenant final report and another final report are two final reports
        {{{"NFIP FINAL REPORT TENANT", 1}, {"NFIP RCBAP Final Report", 2}}, UploadRoad::Export,
         "You cannot have two \"NFIP Final Report\" Forms\r\nbeing uploaded to EDS in one report."
         "\r\n\r\nPlease select only one \"NFIP Final Report\" Form."},
        {{{"NFIP Preliminary Report", 1}, {"NFIP PRELIMINARY REPORT", 2}}, UploadRoad::Export,
         "You cannot have two \"NFIP Preliminary Report\" Forms\r\nbeing uploaded to EDS in one report."
         "\r\n\r\nPlease select only one \"NFIP Preliminary Report\" Form."},
        {{{"NFIP Advance Payment Request", 1}, {"Photo Sheets", 0}, {"NFIP Advance Payment Request", 2}},
         UploadRoad::Upload,
         "You cannot have two \"NFIP Advance Payment Request\" Forms\r\nbeing uploaded to wirelink in one "
         "report.\r\n\r\nPlease select only one \"NFIP Advance Payment Request\" Form."},
        // the photo item may appear more than once
        {{{"Photo Sheets", 0}, {"Photo Sheets", 0}}, UploadRoad::Upload, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.forms.front().Caption);
        dialogs.messages.clear();
        testsupport::writeFile(claimFolder / "WL_Upload.ini", "[NFIPPOL]\r\nTypeofLoss=OLD\r\n");
        source.forms = c.forms;
        EXPECT_EQ(build(c.road), !c.message.empty());
        if (c.message.empty())
            EXPECT_TRUE(messageTexts().empty());
        else
            EXPECT_EQ(messageTexts(), std::vector<std::string>{c.message});
        // the old upload packet is gone either way, and no form was read
        EXPECT_FALSE(sfs::exists(claimFolder / "WL_Upload.ini"));
        EXPECT_TRUE(source.asked.empty());
    }
}

TEST_F(UploadPacketTest, ICCPolicyCarriesOnlyAdvancePaymentAndFinalReport)
{
    source.claim.ICCPolicy = true;
    // Two proofs of loss are no refusal: they are not looked for at all.
    source.forms = {{"NFIP Proof of Loss", 1}, {"NFIP RCBAP Proof of Loss", 2},
                    {"Photo Sheets", 0}, {"NFIP Preliminary Report", 3},
                    {"NFIP Advance Payment Request", 4}, {"NFIP Final Report", 5}};
    source.items[1] = proofOfLossItems();
    source.items[3] = {item("GET('Catastrophe Number')", "CAT-1")};
    source.items[4] = {item("GET('Date of Loss')", "6/19/2006")};
    source.items[5] = {item("GET('Adjuster File Number')", "ADJ-9")};

    EXPECT_FALSE(build());
    EXPECT_TRUE(messageTexts().empty());
    const auto p = packet();
    std::vector<std::string> sections;
    p.ReadSections(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"NFIPADVPAY", "NFIPFINAL"}));
    EXPECT_EQ(p.ReadString("NFIPFINAL", "AdjFileNo", ""), "ADJ-9");
    EXPECT_EQ(source.asked, (std::vector<int>{4, 5}));
}

TEST_F(UploadPacketTest, MissingTypeOfLossStopsAfterTheProofOfLoss)
{
    source.forms = {{"NFIP Proof of Loss", 1}, {"NFIP Final Report", 2}};
    auto items = proofOfLossItems();
    items.erase(items.begin() + 1);   // no "'A  ' & Get('Type of Loss')" item
    source.items[1] = items;
    source.items[2] = {item("GET('Adjuster File Number')", "ADJ-9")};

    EXPECT_TRUE(build());
    EXPECT_EQ(messageTexts(), std::vector<std::string>{
        "You are missing the \"Type of Loss\" value in the \r\n\"NFIP Proof Of Loss\" Form.\r\n"
        "Please update the \"Loss Type\" on the\r\nloss information screen and verify the form."});
    // what was written stays; the final report was not read
    const auto p = packet();
    EXPECT_EQ(p.ReadString("NFIPPOL", "TypeofLoss", ""), "Flood");
    EXPECT_FALSE(p.SectionExists("NFIPFINAL"));
    EXPECT_EQ(source.asked, std::vector<int>{1});

    // a blank answer is missing too
    dialogs.messages.clear();
    source.items[1][0].Text = "   ";
    source.items[1].push_back(item("'A  ' & Get('Type of Loss')", " "));
    EXPECT_TRUE(build());
    EXPECT_EQ(messageTexts().size(), 1u);
}

TEST_F(UploadPacketTest, DateOfLossOfTheProofOfLossMustBeNumbers)
{
    const std::string message =
        "On the \"NFIP Proof of Loss\" Form, The Date of Loss in the\r\n \"Time and Origin\" Section "
        "is in an incorrect format, it must be number values.\r\nLike \"19 day of 6, 2006\".";
    const struct { std::string day, month, year; bool refused; } cases[] = {
        {"19", "June", "2006", false},
        {"19", "6", "2006", false},
        {"19", "Ma", "2006", true},   // too short for a month name, kept as typed
        {"", "June", "2006", true},
        {"19th", "June", "2006", true},
        {"19", "June", "'06", true},
    };
    source.forms = {{"NFIP Proof of Loss", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day + "/" + c.month + "/" + c.year);
        dialogs.messages.clear();
        auto items = proofOfLossItems();
        items[2].Text = answers({c.day, c.month, c.year});
        source.items[1] = items;
        EXPECT_EQ(build(), c.refused);
        if (c.refused)
            EXPECT_EQ(messageTexts(), std::vector<std::string>{message});
        else
            EXPECT_TRUE(messageTexts().empty());
        EXPECT_TRUE(packet().SectionExists("NFIPPOL"));
    }
}

TEST_F(UploadPacketTest, AdvancePaymentDateMustBeAShortDate)
{
    const std::string head = "On the \"NFIP Advance Payment Request\" Form, The Date of Loss is\r\n"
                             "incorrect. The format should be \"MM/DD/YYYY\".\r\n";
    const struct { std::string date; std::string message; } cases[] = {
        {"06/19/2006", ""},
        {"6/19/06", ""},
        {"", head + "Like \"01/01/2006\"."},
        {"19/06/2006", head + "Like \"01/01/2008\"."},
        {"June 19, 2006", head + "Like \"01/01/2008\"."},
    };
    source.forms = {{"NFIP Advance Payment Request", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        dialogs.messages.clear();
        source.items[1] = {item("GET('Date of Loss')", c.date)};
        EXPECT_EQ(build(), !c.message.empty());
        if (c.message.empty())
            EXPECT_TRUE(messageTexts().empty());
        else
            EXPECT_EQ(messageTexts(), std::vector<std::string>{c.message});
    }
}

TEST(ShortDateText, ReadsMonthDayYear)
{
    const struct { const char *text; bool date; } cases[] = {
        {"1/1/2006", true}, {"01/01/2006", true}, {" 12 / 31 / 1999 ", true},
        {"2/29/2008", true}, {"2/29/2007", false}, {"2/29/00", true},   // 2000 is a leap year
        {"12/31", true},   // this year
        {"1/1/2006/", true},
        {"13/1/2006", false}, {"0/1/2006", false}, {"1/32/2006", false}, {"4/31/2006", false},
        {"", false}, {"1-1-2006", false}, {"1/1/2006 10:00", false}, {"1/1/20060", false},
        {"1/1/x", false}, {"2006", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isShortDateText(c.text), c.date);
    }
}

TEST_F(UploadPacketTest, FinalReportAmountsMustNotExceedTheirValuation)
{
    const auto message = [](const std::string &estimate, const std::string &basis, const std::string &valued) {
        return "On the \"NFIP Final Report\" Form, the " + estimate + " Estimate " + basis +
               "\r\nis greater than the " + estimate + " Estimate " + basis + " Valuation.\r\n\r\n"
               "The National Flood Insurance Program does not pay " + basis + " claims greater than \r\n"
               "the " + basis + " value of the " + estimate + " Estimate.\r\n\r\n"
               "Please re-check the valuation of the " + valued + " or adjust the " + basis +
               " \r\nestimate amount accordingly.";
    };
    // Spelled out once, so the composed texts above are held to the exact words.
    ASSERT_EQ(message("APS", "ACV", "APS"),
              "On the \"NFIP Final Report\" Form, the APS Estimate ACV\r\nis greater than the APS "
              "Estimate ACV Valuation.\r\n\r\nThe National Flood Insurance Program does not pay ACV "
              "claims greater than \r\nthe ACV value of the APS Estimate.\r\n\r\nPlease re-check the "
              "valuation of the APS or adjust the ACV \r\nestimate amount accordingly.");

    const struct {
        std::string amountField, valuationField;
        std::string amount, valuation;
        std::string message;   // empty: accepted
    } cases[] = {
        {"Bldg. Main Gross Loss RCV", "Bldg. Main RCV", "$150,000.01", "150,000", message("Building", "RCV", "building")},
        {"Bldg. Main Gross Loss RCV", "Bldg. Main RCV", "150000", "150000", ""},
        {"Bldg. Main Covered Damage ACV", "Bldg. Main ACV", "90", "80", message("Building", "ACV", "building")},
        {"Bldg. Unit Gross Loss RCV", "Bldg. Unit RCV", "10", "9", message("APS", "RCV", "APS")},
        {"Bldg. Unit Covered Damage ACV", "Bldg. Unit ACV", "10", "9", message("APS", "ACV", "APS")},
        {"Contents Main Gross Loss RCV", "Contents Main RCV", "10", "9", message("Contents", "RCV", "Contents")},
        {"Contents Main Covered Damage ACV", "Contents Main ACV", "10", "9", message("Contents", "ACV", "Contents")},
        // an amount with no valuation written compares with 0.0
        {"Contents Main Gross Loss RCV", "Nothing", "1", "", message("Contents", "RCV", "Contents")},
        // the appurtenant contents have no check
        {"Contents Unit Gross Loss RCV", "Contents Unit RCV", "10", "9", ""},
    };
    source.forms = {{"NFIP Final Report", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amountField);
        dialogs.messages.clear();
        source.items[1] = {item("GETMONEY('" + c.amountField + "')", c.amount),
                           item("GETMONEY('" + c.valuationField + "')", c.valuation)};
        EXPECT_EQ(build(), !c.message.empty());
        if (c.message.empty())
            EXPECT_TRUE(messageTexts().empty());
        else
            EXPECT_EQ(messageTexts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(packet().SectionExists("NFIPFINAL"));
    }
}

TEST_F(UploadPacketTest, FinalReportAmountThatIsNoNumberEndsTheRoad)
{
    source.forms = {{"NFIP Final Report", 1}};
    source.items[1] = {item("GET('Bldg. Main Gross Loss RCV')", "($5.00)")};
    EXPECT_THROW(build(), text::ConversionError);
    EXPECT_TRUE(messageTexts().empty());
}

TEST_F(UploadPacketTest, LaterItemOfTheSameSourceWins)
{
    source.forms = {{"NFIP Final Report", 1}};
    source.items[1] = {
        item("GET('Adjuster File Number')", "FIRST"),
        item("GET('Other Insurance Company')", "Acme"),
        item("'File: ' & GET('Adjuster File Number')", "SECOND"),
        // the source name must be the field's whole name, not a part of it
        item("GET('Adjuster File Number 2')", "THIRD"),
    };
    EXPECT_FALSE(build());
    const auto p = packet();
    EXPECT_EQ(p.ReadString("NFIPFINAL", "AdjFileNo", ""), "SECOND");
    std::vector<std::string> keys;
    p.ReadSection("NFIPFINAL", keys);
    // keys keep the place of their first writing
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0], "AdjFileNo");
}
