#include "driver/UploadPacketKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace driver;

TEST(UploadPacketConversions, BoxesTickOnlyForXOrXX)
{
    const struct { const char *answer; const char *value; } cases[] = {
        {"X", "1"}, {"x", "1"}, {"XX", "1"}, {"xX", "1"},
        {"", "0"}, {" X", "0"},   // no trimming: a blank is not a tick
        {"XXX", "0"}, {"Y", "0"}, {"1", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(boxAnswer(c.answer), c.value);
        EXPECT_EQ(convertAnswer(KeyConversion::Box, c.answer), c.value);
    }
}

TEST(UploadPacketConversions, MonthsByTheirFirstLetters)
{
    const struct { const char *answer; const char *value; } cases[] = {
        {"January", "1"}, {"FEB", "2"}, {"march", "3"}, {"Apr", "4"}, {"May", "5"},
        {"June", "6"}, {"Jul", "7"}, {"August", "8"}, {"Sept", "9"}, {"Oct", "10"},
        {"Nov", "11"}, {"December", "12"},
        // shorter than three characters: as entered, whatever the letters
        {"Ma", "Ma"}, {"Ju", "Ju"}, {"6", "6"}, {"12", "12"}, {"", ""},
        // a first character that starts no month: as entered
        {"006", "006"}, {"Xyz", "Xyz"},
        // only the letters count, not the whole word
        {"Jan.", "1"}, {"Ape", "4"}, {"Axe", "8"}, {"Mxr", "3"}, {"Jxn", "6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(monthAnswer(c.answer), c.value);
        EXPECT_EQ(convertAnswer(KeyConversion::Month, c.answer), c.value);
    }
}

TEST(UploadPacketConversions, MoneyDropsDollarsAndCommasOnly)
{
    const struct { const char *answer; const char *value; } cases[] = {
        {"$1,234.50", "1234.50"}, {"1234.5", "1234.5"}, {"$1,000,000", "1000000"},
        {"($12.00)", "(12.00)"}, {"", ""}, {"n/a", "n/a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(moneyAnswer(c.answer), c.value);
        EXPECT_EQ(convertAnswer(KeyConversion::Money, c.answer), c.value);
    }
    EXPECT_EQ(convertAnswer(KeyConversion::Text, "$1,2"), "$1,2");
    EXPECT_EQ(convertAnswer(KeyConversion::EveryInput, "$1,2"), "$1,2");
}

TEST(UploadPacketKeyTables, HoldEveryKeyInWritingOrder)
{
    // The export and the upload find answers by these names: the first and last key of each
    // table and the sizes guard against a row lost or moved.
    struct Expect { std::span<const PacketKey> table; std::size_t size; const char *first; const char *last; };
    const Expect tables[] = {
        {proofOfLossKeys(), 15, "TypeofLoss", "NetAmt"},
        {advancePaymentKeys(), 7, "BuildingAdvance", "AdvPayDate"},
        {photoSheetKeys(), 1, "AVAILABLE", "AVAILABLE"},
        {preliminaryReportKeys(), 166, "CatNo", "LossDate"},
        {finalReportHeadKeys(), 63, "AdjFileNo", "CS_NotHabitable_5"},
        {finalReportSettlementKeys(false), 55, "CS_PV_RCV_Bldg_Main", "CS_DO_Totals"},
        {finalReportSettlementKeys(true), 55, "CS_PV_RCV_Bldg_Main", "CS_DO_Totals"},
        {finalReportTailKeys(), 50, "Cause", "MortgageeName2"},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.first);
        ASSERT_EQ(t.table.size(), t.size);
        EXPECT_STREQ(t.table.front().Key, t.first);
        EXPECT_STREQ(t.table.back().Key, t.last);
        for (const auto &row : t.table) {
            // every row names its source: a text, or a claims-row value for a fixed key
            EXPECT_TRUE(row.Source != nullptr || (row.Conversion == KeyConversion::Fixed &&
                                                  row.Claim != ClaimValue::None))
                << row.Key;
        }
    }
}

TEST(UploadPacketKeyTables, PriorLossesReadTheirOwnBoxes)
{
    // Each prior loss's "insured, no claim" box comes from that loss's own answer.
    for (const auto &row : finalReportHeadKeys()) {
        const std::string key = row.Key;
        if (key.rfind("PH_PriorLoss", 0) == 0 && key.find("NoClaim") != std::string::npos) {
            SCOPED_TRACE(key);
            EXPECT_EQ(std::string(row.Source).substr(0, 6), "Loss " + key.substr(12, 1));
        }
    }
}

TEST(UploadPacketKeyTables, TenantSettlementMovesBuildingMainToAppurtenantContents)
{
    const auto other = finalReportSettlementKeys(false);
    const auto tenant = finalReportSettlementKeys(true);
    for (std::size_t i = 0; i < tenant.size(); ++i) {
        const std::string key = tenant[i].Key;
        SCOPED_TRACE(key);
        EXPECT_STREQ(other[i].Key, tenant[i].Key);
        if (key.ends_with("_Bldg_Main")) {
            EXPECT_EQ(tenant[i].Conversion, KeyConversion::Fixed);
            EXPECT_STREQ(tenant[i].Source, "0");
        } else if (key.ends_with("_Cont_APP")) {
            // the tenant's "Bldg. Main" answers fill the appurtenant contents column
            const auto &main = other[i - 3];
            EXPECT_STREQ(tenant[i].Source, main.Source);
        } else {
            EXPECT_STREQ(tenant[i].Source, other[i].Source);
        }
    }
}
