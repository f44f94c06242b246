/*
 * Checks TotalLineItem's pricing of one repair line, and RecalcValuation's valuation totals,
 * against hand-worked numbers. Each case builds fresh one-row Repairs.db and Estimate.db tables in
 * a scratch folder through Tables. It then sets the estimate-level options (estimate type, sales
 * tax method, depreciate materials only) and the line's inputs, and calls TotalLineItem on the
 * repairs row with the estimate table. Finally it re-reads the row and compares every derived
 * money field. A second test pins the cases where stored values survive a recalculation.
 */
#include <gtest/gtest.h>

#include "Catalogue.h"
#include "Fixture.h"
#include "TestSupport.h"
#include "datastore/ClaimTableFuncs.h"
#include "datastore/Misc_Funcs.h"
#include <cmath>
#include "platform/db/Table.h"
#include "platform/paradox/TableWriter.h"

namespace {

// Scratch folder holding one Repairs row and one Estimate row, both opened through db::TTable and
// left on their single record. The files are written anew by each instance, so no case sees
// another's edits.
struct Tables {
    testsupport::ScratchDir dir;
    db::TTable repairs, estimate;
    Tables()
    {
        paradox::TableWriter::create((dir / "Repairs.db").string(), fixture::table("Repairs.db").desc(),
                                     {fixture::makeRow(fixture::table("Repairs.db"),
                                                       {{"Area", fixture::integer(1)}, {"Sequence", fixture::integer(1)}, {"Estimate", fixture::integer(1)}})});
        paradox::TableWriter::create((dir / "Estimate.db").string(), fixture::table("Estimate.db").desc(),
                                     {fixture::makeRow(fixture::table("Estimate.db"), {{"UniqueTransaction", fixture::integer(1)}})});
        // Both tables open on the scratch folder by file name and stand on their only row, so
        // callers can Edit straight away.
        for (auto [t, name] : {std::pair{&repairs, "Repairs.db"}, std::pair{&estimate, "Estimate.db"}}) {
            t->SetDatabaseName(dir.path().string());
            t->SetTableName(name);
            t->Open();
            t->First();
        }
    }
};

// One line-item scenario. The inputs come first: estType, method and matOnly go to the estimate,
// the rest to the repairs row, and depPct and stPct are percentages. Then come the sixteen values
// the row must hold afterwards, in the same order as the checks below.
struct Case {
    const char *what;
    int estType, method;
    bool matOnly, recoverable, paid;
    double q, lab, mat, equip, depPct, stPct;
    // expected
    double ucTax, ucTotal, rcv, labRcv, matRcv, equipRcv, dep, labDep, matDep, equipDep, acv, labAcv, stAmount,
        stRDep, stNRDep, stAcv;
};

}  // namespace

TEST(TotalLineItem, WorkedCasesAndEverySalesTaxMethod)
{
    // Traced: unit total 10 + 20 + 5 = 35, RCV 2 × 35 = 70 (20/40/10), 10 % depreciation 7
    // (2/4/1), ACV 63, labour ACV 18; materials only takes just the 4. Type 1 gets no tax. On 100
    // at 8 %: method 0 gives none; method 1 puts 8 in STRDep or STNRDep by Recoverable; method 2
    // puts it in STACV; method 3 with 25 % depreciation splits 2 depreciated and 6 ACV; method 4
    // taxes only the 75 ACV (6); method 5 adds the 8 to unit cost and labour RCV (58).
    const Case cases[] = {
        // The plain contents item: 2 x (10 + 20 + 5), 10 % depreciation, no tax.
        {"worked", 9, 2, false, true, false, 2, 10, 20, 5, 10, 0, 0, 35, 70, 20, 40, 10, 7, 2, 4, 1, 63, 18, 0, 0, 0, 0},
        {"materials only", 9, 2, true, true, false, 2, 10, 20, 5, 10, 0, 0, 35, 70, 20, 40, 10, 4, 0, 4, 0, 66, 20, 0, 0, 0, 0},
        {"building, tax ignored", 1, 2, false, true, false, 2, 10, 20, 5, 10, 7, 0, 35, 70, 20, 40, 10, 7, 2, 4, 1, 63, 18, 0, 0, 0, 0},
        {"method 0", 9, 0, false, true, false, 1, 100, 0, 0, 0, 8, 0, 100, 100, 100, 0, 0, 0, 0, 0, 0, 100, 100, 0, 0, 0, 0},
        {"method 1 recoverable", 9, 1, false, true, false, 1, 100, 0, 0, 0, 8, 0, 100, 100, 100, 0, 0, 0, 0, 0, 0, 100, 100, 8, 8, 0, 0},
        {"method 1 not recoverable", 9, 1, false, false, false, 1, 100, 0, 0, 0, 8, 0, 100, 100, 100, 0, 0, 0, 0, 0, 0, 100, 100, 8, 0, 8, 0},
        {"method 2", 9, 2, false, true, false, 1, 100, 0, 0, 0, 8, 0, 100, 100, 100, 0, 0, 0, 0, 0, 0, 100, 100, 8, 0, 0, 8},
        {"method 3 recoverable", 9, 3, false, true, false, 1, 100, 0, 0, 25, 8, 0, 100, 100, 100, 0, 0, 25, 25, 0, 0, 75, 75, 8, 2, 0, 6},
        {"method 3 not recoverable", 9, 3, false, false, false, 1, 100, 0, 0, 25, 8, 0, 100, 100, 100, 0, 0, 25, 25, 0, 0, 75, 75, 8, 0, 2, 6},
        {"method 4", 9, 4, false, true, false, 1, 100, 0, 0, 25, 8, 0, 100, 100, 100, 0, 0, 25, 25, 0, 0, 75, 75, 6, 0, 0, 6},
        {"method 5", 9, 5, false, true, false, 1, 50, 30, 20, 0, 8, 8, 108, 108, 58, 30, 20, 0, 0, 0, 0, 108, 58, 0, 0, 0, 0},
        // Half a cent rounds away from zero: 3 x 0.335 = 1.005.
        {"cents", 9, 2, false, true, false, 3, 0, 0.335, 0, 0, 0, 0, 0.335, 1.01, 0, 1.01, 0, 0, 0, 0, 0, 1.01, 0, 0, 0, 0, 0},
    };
    // Each case gets its own trace label and fresh tables, so a failure names its case and no
    // edits leak into the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tables t;
        // The estimate options are posted before the line is totalled, because TotalLineItem reads
        // them from the estimate table it is handed.
        t.estimate.Edit();
        t.estimate.FieldByName("OrigEstType").SetAsInteger(c.estType);
        t.estimate.FieldByName("NewSTMethod").SetAsInteger(c.method);
        t.estimate.FieldByName("DepMatonly").SetAsBoolean(c.matOnly);
        t.estimate.Post();
        db::TTable &r = t.repairs;
        r.Edit();
        r.FieldByName("Quantity").SetAsFloat(c.q);
        // MQuantity is twice Quantity, so the mold columns can be checked against the same unit
        // total at double quantity.
        r.FieldByName("MQuantity").SetAsFloat(c.q * 2);
        r.FieldByName("UCLabor").SetAsFloat(c.lab);
        r.FieldByName("UCMaterial").SetAsFloat(c.mat);
        r.FieldByName("UCEquipment").SetAsFloat(c.equip);
        r.FieldByName("DepreciationPercent").SetAsFloat(c.depPct);
        r.FieldByName("STPercent").SetAsFloat(c.stPct);
        r.FieldByName("Recoverable").SetAsBoolean(c.recoverable);
        // Fixed unit hours: Hours is expected to be Quantity times this after RoundDecimal to 4
        // places, e.g. 2 × 0.33333 = 0.66666 becomes 0.6667.
        r.FieldByName("DBUCUMH").SetAsFloat(0.33333);
        r.Post();
        TotalLineItem(r, true, &t.estimate);
        EXPECT_EQ(r.State(), db::TDataSetState::dsBrowse);   // posted
        r.First();
        auto v = [&](const char *n) { return r.FieldByName(n).AsFloat(); };
        EXPECT_DOUBLE_EQ(v("UCTax"), c.ucTax);
        EXPECT_DOUBLE_EQ(v("UCTotal"), c.ucTotal);
        EXPECT_DOUBLE_EQ(v("RCV"), c.rcv);
        EXPECT_DOUBLE_EQ(v("Lab_RCV"), c.labRcv);
        EXPECT_DOUBLE_EQ(v("Mat_RCV"), c.matRcv);
        EXPECT_DOUBLE_EQ(v("Equip_RCV"), c.equipRcv);
        EXPECT_DOUBLE_EQ(v("Depreciation"), c.dep);
        EXPECT_DOUBLE_EQ(v("Lab_DEP"), c.labDep);
        EXPECT_DOUBLE_EQ(v("Mat_DEP"), c.matDep);
        EXPECT_DOUBLE_EQ(v("Equip_DEP"), c.equipDep);
        EXPECT_DOUBLE_EQ(v("ACV"), c.acv);
        EXPECT_DOUBLE_EQ(v("Lab_ACV"), c.labAcv);
        EXPECT_DOUBLE_EQ(v("STAmount"), c.stAmount);
        EXPECT_DOUBLE_EQ(v("STRDep"), c.stRDep);
        EXPECT_DOUBLE_EQ(v("STNRDep"), c.stNRDep);
        EXPECT_DOUBLE_EQ(v("STACV"), c.stAcv);
        EXPECT_DOUBLE_EQ(v("Hours"), RoundDecimal(c.q * 0.33333, 4));
        // The mold twins follow the same rules on twice the quantity.
        EXPECT_DOUBLE_EQ(v("MRCV"), std::round(c.ucTotal * c.q * 2 * 100) / 100);
        // MSTAmount is checked only where the case has tax and the method is neither 3 nor 4.
        if (c.stAmount != 0 && c.method != 4 && c.method != 3) {
            EXPECT_DOUBLE_EQ(v("MSTAmount"), 2 * c.stAmount);
        }
    }
}

// Method 9 lies outside the 0 to 5 covered above. RCV is still computed as 100, but the stored
// 123.45 of sales tax stays. A paid item then keeps its old totals.
TEST(TotalLineItem, UnknownMethodAndPaidItemsKeepStoredValues)
{
    Tables t;
    t.estimate.Edit();
    t.estimate.FieldByName("OrigEstType").SetAsInteger(9);
    t.estimate.FieldByName("NewSTMethod").SetAsInteger(9);
    t.estimate.Post();
    db::TTable &r = t.repairs;
    r.Edit();
    r.FieldByName("Quantity").SetAsFloat(1);
    r.FieldByName("UCLabor").SetAsFloat(100);
    r.FieldByName("STPercent").SetAsFloat(8);
    r.FieldByName("STAmount").SetAsFloat(123.45);
    TotalLineItem(r, false, &t.estimate);   // already editing: left for the caller
    EXPECT_EQ(r.State(), db::TDataSetState::dsEdit);
    EXPECT_DOUBLE_EQ(r.FieldByName("RCV").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(r.FieldByName("STAmount").AsFloat(), 123.45);
    // Recalculating with labour 1 would give RCV 1; the expected 100 shows that a row with
    // ItemPaid set keeps its stored totals.
    r.FieldByName("ItemPaid").SetAsBoolean(true);
    r.FieldByName("UCLabor").SetAsFloat(1);
    r.Post();
    TotalLineItem(r, false, &t.estimate);
    EXPECT_DOUBLE_EQ(r.FieldByName("RCV").AsFloat(), 100);
}

TEST(RecalcValuation, SlotsInUseAndAgeFallback)
{
    Tables t;
    db::TTable &e = t.estimate;
    e.Edit();
    // With EconomicAge 0, slot 1's missing depreciation comes from Age 25: 25 % of 100.5 × 10 =
    // 1005 is 251.25. Slot 2 keeps its stored 500 on 50 × 20 = 1000.
    e.FieldByName("EconomicAge").SetAsFloat(0);
    e.FieldByName("Age").SetAsFloat(25);
    e.FieldByName("VUser1").SetAsBoolean(true);
    e.FieldByName("VCost1").SetAsFloat(100.5);
    e.FieldByName("VSQFT1").SetAsFloat(10);
    e.FieldByName("VDep1").SetAsFloat(0);
    e.FieldByName("VUser2").SetAsBoolean(true);
    e.FieldByName("VCost2").SetAsFloat(50);
    e.FieldByName("VSQFT2").SetAsFloat(20);
    e.FieldByName("VDep2").SetAsFloat(500);
    // Slot 3 has VUser3 false, so its stored 7 and 1 are only summed. RCV is 1005 + 1000 + 7 =
    // 2012, depreciation 251.25 + 500 + 1 = 752.25, and ACV 2012 − 752.25 = 1259.75.
    e.FieldByName("VUser3").SetAsBoolean(false);
    e.FieldByName("VTotal3").SetAsFloat(7);
    e.FieldByName("VDep3").SetAsFloat(1);
    e.Post();
    RecalcValuation(e);
    // RecalcValuation leaves the estimate in edit; the Cancel below discards the recalculated
    // values.
    EXPECT_EQ(e.State(), db::TDataSetState::dsEdit);
    EXPECT_DOUBLE_EQ(e.FieldByName("VTotal1").AsFloat(), 1005);
    EXPECT_DOUBLE_EQ(e.FieldByName("VDep1").AsFloat(), 251.25);
    EXPECT_DOUBLE_EQ(e.FieldByName("VTotal2").AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(e.FieldByName("VDep2").AsFloat(), 500);
    EXPECT_DOUBLE_EQ(e.FieldByName("VRCV").AsFloat(), 2012);
    EXPECT_DOUBLE_EQ(e.FieldByName("VDEP").AsFloat(), 752.25);
    EXPECT_DOUBLE_EQ(e.FieldByName("VACV").AsFloat(), 1259.75);
    e.Cancel();
}
