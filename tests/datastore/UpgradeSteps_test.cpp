#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Catalogue.h"
#include "Fixture.h"
#include "TestSupport.h"
#include "datastore/ClaimTableFuncs.h"
#include "datastore/Update_QKX_Tables.h"
#include "platform/db/Table.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"
#include "platform/ui/RecordingDialogs.h"

namespace fs = std::filesystem;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

paradox::TableInfo infoOf(const fs::path &p)
{
    return paradox::Table(p.string()).info();
}

int fieldAt(const paradox::TableInfo &info, const std::string &name)
{
    for (std::size_t i = 0; i < info.fields.size(); ++i)
        if (info.fields[i].name == name)
            return int(i);
    return -1;
}

struct Folder {
    testsupport::ScratchDir dir;
    TForm_Update u;
    Folder() { u.SetLogPath((dir / "errorlog.txt").string()); }
    std::string path() const { return dir.path().string(); }
    void make(const std::string &file, const paradox::TableSpec &desc, const std::vector<fixture::Record> &rows)
    {
        std::vector<paradox::Row> r;
        for (const auto &rec : rows)
            r.push_back(fixture::makeRow(desc, file, rec));
        paradox::TableWriter::create((dir / file).string(), desc, r);
    }
    void makeCurrent(const std::string &file, const std::vector<fixture::Record> &rows)
    {
        make(file, fixture::table(file).desc(), rows);
    }
    void makeOlder(const std::string &file, const std::vector<fixture::Record> &rows)
    {
        make(file, fixture::table(file).olderDesc(), rows);
    }
};

std::string png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes.toStdString();
}

}  // namespace

TEST(UpgradeSteps, ResetClaimVersionTouchesOnlyNullVersions)
{
    Folder f;
    f.makeCurrent("Claims.db", {{{"ClaimID", integer(1)}},
                                {{"ClaimID", integer(2)}, {"SRVClaimID", integer(5)}},
                                {{"ClaimID", integer(3)}, {"SRVClaimID", integer(7)}, {"CLVersion", integer(4)}}});
    f.u.ResetClaimVersion(f.path());
    EXPECT_EQ(testsupport::readFile(f.dir / "errorlog.txt"), "");
    db::TTable t;
    t.SetDatabaseName(f.path());
    t.SetTableName("Claims.db");
    t.Open();
    t.First();
    EXPECT_EQ(t.FieldByName("SRVClaimID").AsInteger(), 0);
    EXPECT_EQ(t.FieldByName("CLVersion").AsInteger(), 1);
    EXPECT_EQ(t.FieldByName("CLVerDate").AsDateTime().date(), QDate::currentDate());
    t.Next();
    EXPECT_EQ(t.FieldByName("SRVClaimID").AsInteger(), 5);
    EXPECT_EQ(t.FieldByName("CLVersion").AsInteger(), 1);
    EXPECT_EQ(t.FieldByName("CLVerDate").AsDateTime().date(), QDate::currentDate());
    t.Next();
    EXPECT_EQ(t.FieldByName("CLVersion").AsInteger(), 4);
    EXPECT_TRUE(t.FieldByName("CLVerDate").IsNull());
}

TEST(UpgradeSteps, LFBasisAndCoverageDescriptionWidths)
{
    struct Case {
        int lfBasis, description;
        int wantLf, wantDescription;
    };
    // A longer description keeps its width: cutting it would lose the adjuster's text.
    for (const Case c : {Case{20, 60, 36, 120}, Case{40, 150, 40, 150}}) {
        Folder f;
        f.make("Estimate.db",
               paradox::TableSpec().field("UniqueTransaction", paradox::FieldType::Long)
                   .field("LFBasis", paradox::FieldType::Alpha, c.lfBasis).key(1),
               {{{"UniqueTransaction", integer(1)}, {"LFBasis", text("Wall")}}});
        f.make("Coverage.db",
               paradox::TableSpec().field("Id", paradox::FieldType::Long)
                   .field("Description", paradox::FieldType::Alpha, c.description).key(1),
               {{{"Id", integer(1)}, {"Description", text(std::string(c.description, 'd'))}}});
        EXPECT_TRUE(f.u.WidenLFBasis(f.path()));
        EXPECT_TRUE(f.u.UpgradeCoverage(f.path()));
        const auto est = infoOf(f.dir / "Estimate.db");
        EXPECT_EQ(est.fields[1].size, c.wantLf);
        const auto cov = infoOf(f.dir / "Coverage.db");
        EXPECT_EQ(cov.fields[1].size, c.wantDescription);
        EXPECT_GE(fieldAt(cov, "ReserveAmount"), 0);
        db::TTable t;
        t.SetDatabaseName(f.path());
        t.SetTableName("Coverage.db");
        t.Open();
        t.First();
        EXPECT_EQ(t.FieldByName("Description").AsString(), std::string(c.description, 'd'));
    }
}

TEST(UpgradeSteps, InvoiceRatesBecomeNumbersWithValuesKept)
{
    Folder f;
    paradox::TableSpec desc = fixture::table("MTINV.DB").olderDesc();
    for (paradox::Field &field : desc.fields)
        if (field.name == "Mileage")
            field.type = paradox::FieldType::Number;   // already converted; the other two are money
    f.make("MTInv.db", desc,
           {{{"Index", integer(1)}, {"Hourly", number(85.5)}, {"Photo", number(2.25)}, {"Mileage", number(0.55)}}});
    EXPECT_TRUE(f.u.UpgradeMTInv(f.path()));
    const auto info = infoOf(f.dir / "MTInv.db");
    for (const char *n : {"Hourly", "Photo", "Mileage"})
        EXPECT_EQ(info.fields[size_t(fieldAt(info, n))].type, paradox::FieldType::Number) << n;
    db::TTable t;
    t.SetDatabaseName(f.path());
    t.SetTableName("MTInv.db");
    t.Open();
    t.First();
    EXPECT_DOUBLE_EQ(t.FieldByName("Hourly").AsFloat(), 85.5);
    EXPECT_DOUBLE_EQ(t.FieldByName("Photo").AsFloat(), 2.25);
    EXPECT_DOUBLE_EQ(t.FieldByName("Mileage").AsFloat(), 0.55);
}

TEST(UpgradeSteps, BadPhotoIsLoggedAndTheOthersGetThumbnails)
{
    Folder f;
    f.makeOlder("Image.db", {{{"UniqueTransaction", integer(1)}, {"ImageData", fixture::blob("not a picture")}},
                             {{"UniqueTransaction", integer(2)}, {"ImageData", fixture::blob(png(512, 256))}},
                             {{"UniqueTransaction", integer(3)}}});
    EXPECT_FALSE(f.u.UpgradeImage(f.path()));
    const std::string log = testsupport::readFile(f.dir / "errorlog.txt");
    EXPECT_NE(log.find("Failed Updating Image data"), std::string::npos);
    db::TTable t;
    t.SetDatabaseName(f.path());
    t.SetTableName("Image.db");
    t.Open();
    t.First();
    EXPECT_TRUE(t.FieldByName("ThumbNail").IsNull());
    t.Next();
    const QImage thumb = QImage::fromData(t.FieldByName("ThumbNail").AsBytes(), "BMP");
    EXPECT_EQ(thumb.width(), 128);
    EXPECT_EQ(thumb.height(), 64);
    t.Next();
    EXPECT_TRUE(t.FieldByName("ThumbNail").IsNull());   // nothing to make it from: visited again next time
}

TEST(UpgradeSteps, ManyPhotosEachGetTheirOwnThumbnail)
{
    // More photos than are decoded at once, of different widths so a thumbnail written to
    // the wrong row shows; every seventh cannot be read.
    Folder f;
    std::vector<fixture::Record> rows;
    for (int i = 1; i <= 45; ++i)
        rows.push_back({{"UniqueTransaction", integer(i)},
                        {"ImageData", fixture::blob(i % 7 == 0 ? std::string("broken") : png(128, 8 + i * 2))}});
    f.makeOlder("Image.db", rows);
    EXPECT_FALSE(f.u.UpgradeImage(f.path()));
    const std::string log = testsupport::readFile(f.dir / "errorlog.txt");
    int logged = 0;
    for (std::size_t at = 0; (at = log.find("Failed Updating Image data", at)) != std::string::npos; ++at)
        ++logged;
    EXPECT_EQ(logged, 6);
    db::TTable t;
    t.SetDatabaseName(f.path());
    t.SetTableName("Image.db");
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
        const int i = t.FieldByName("UniqueTransaction").AsInteger();
        SCOPED_TRACE(i);
        if (i % 7 == 0) {
            EXPECT_TRUE(t.FieldByName("ThumbNail").IsNull());
            continue;
        }
        const QImage thumb = QImage::fromData(t.FieldByName("ThumbNail").AsBytes(), "BMP");
        EXPECT_EQ(thumb.width(), 128);
        EXPECT_EQ(thumb.height(), 8 + i * 2);
    }
}

TEST(UpgradeSteps, FormVersionsAndPhoneBookRows)
{
    Folder f;
    f.makeOlder("Form.db", {{{"UniqueTransaction", integer(1)}}});
    f.makeOlder("LOCALPB.DB", {{{"MTIndex", integer(1)}}, {{"MTIndex", integer(-7)}}});
    EXPECT_TRUE(f.u.UpgradeForm(f.path()));
    f.u.AddTableFields(f.path(), "LocalPB", upgradefields::PhoneBook());
    for (auto [field, index] : {std::pair{"MT Bool", -6}, {"Mortgagee", -7}, {"Mortgagee", -8}, {"Other", -9}})
        f.u.EnsurePhoneBookRow(f.path(), "LocalPB", field, index);
    EXPECT_EQ(testsupport::readFile(f.dir / "errorlog.txt"), "");
    db::TTable pb;
    pb.SetDatabaseName(f.path());
    pb.SetTableName("LOCALPB.DB");
    pb.Open();
    EXPECT_EQ(pb.RecordCount(), 5);
    ASSERT_TRUE(pb.Locate("MTIndex", {db::Variant(-7)}));
    EXPECT_FALSE(pb.FieldByName("Mortgagee").AsBoolean());   // the row that was there stays as it was
    ASSERT_TRUE(pb.Locate("MTIndex", {db::Variant(-8)}));
    EXPECT_TRUE(pb.FieldByName("Mortgagee").AsBoolean());
    db::TTable form;
    form.SetDatabaseName(f.path());
    form.SetTableName("Form.db");
    form.Open();
    form.First();
    EXPECT_EQ(form.FieldByName("Version").AsInteger(), 1);
}

TEST(UpgradeSteps, ActivityLogCreatedOnlyWhenForcedAndRebuiltKeepingRows)
{
    Folder f;
    db::TTable t;
    t.SetDatabaseName(f.path());
    t.SetTableName("mtts.db");
    RecreateTable(t, false);
    EXPECT_FALSE(fs::exists(f.dir / "MTTS.DB"));
    RecreateTable(t, true);
    ASSERT_TRUE(fs::exists(f.dir / "MTTS.DB"));
    const auto info = infoOf(f.dir / "MTTS.DB");
    EXPECT_EQ(info.fields.size(), 18u);
    auto indexes = [&] {
        std::vector<std::string> names;
        for (const auto &i : paradox::Table((f.dir / "MTTS.DB").string()).secondaryIndexes())
            names.push_back(i.name);
        return names;
    };
    EXPECT_EQ(indexes(), std::vector<std::string>{"MtDate"});

    t.Open();
    t.Append();
    t.FieldByName("Date").SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime()));
    t.Post();
    t.First();
    EXPECT_EQ(t.FieldByName("Activity by").AsString(), "Adjuster");
    EXPECT_TRUE(t.FieldByName("Billable").AsBoolean());
    EXPECT_TRUE(t.FieldByName("Print in Notes").AsBoolean());
    EXPECT_DOUBLE_EQ(t.FieldByName("Hours").AsFloat(), 0);
    t.Close();

    // A damaged index file goes and the table is rebuilt with its row.
    testsupport::writeFile(f.dir / "MTTS.PX", "garbage");
    for (const auto &e : fs::directory_iterator(f.dir.path()))
        if (e.path().extension().string().rfind(".X", 0) == 0 || e.path().extension().string().rfind(".Y", 0) == 0)
            testsupport::writeFile(e.path(), "garbage");
    RecreateTable(t, false);
    EXPECT_EQ(indexes(), std::vector<std::string>{"MtDate"});
    t.Open();
    EXPECT_EQ(t.RecordCount(), 1);
    t.First();
    EXPECT_EQ(t.FieldByName("Activity by").AsString(), "Adjuster");
}

TEST(UpgradeSteps, AnInvoiceTableThatCannotBeRebuiltIsReportedOnceAndLeftAsItIs)
{
    Folder f;
    ui::RecordingDialogs dialogs;
    testsupport::writeFile(f.dir / "MTINV.DB", std::string(4096, '\x7f'));
    db::TTable t;
    t.SetDatabaseName(f.path());
    t.SetTableName("MTInv.db");
    RecreateTable(t, false);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(testsupport::readFile(f.dir / "MTINV.DB"), std::string(4096, '\x7f'));
}

TEST(UpgradeSteps, TemplateCopiesGoTogetherOrNotAtAll)
{
    Folder f;
    fs::create_directory(f.dir / "Empty");
    paradox::TableWriter::create((f.dir / "Empty" / "SubEst.db").string(), fixture::table("SubEst.db").desc());
    EXPECT_TRUE(f.u.CopySubEstFromEmpty(f.path(), f.path()));
    EXPECT_TRUE(fs::exists(f.dir / "SubEst.db"));
    // No template: nothing copied, nothing logged.
    EXPECT_TRUE(f.u.CopyHistoryFromEmpty(f.path(), f.path()));
    EXPECT_FALSE(fs::exists(f.dir / "History.db"));
    EXPECT_EQ(testsupport::readFile(f.dir / "errorlog.txt"), "");
}

class UpgradeTestAccess {
public:
    // The pass makes the scratch table the recalculation reads estimates through.
    static void recalc(TForm_Update &u, const std::string &folder)
    {
        u.m_scratch = std::make_unique<db::TTable>();
        u.RecalcContentsLineItems(folder);
        u.m_scratch.reset();
    }
};

TEST(UpgradeSteps, ContentsLineItemsOfEveryContentsEstimateAreTotalledOnDisk)
{
    // Two contents estimates (sales tax on the cost, and on the cost less depreciation) and a
    // building one, whose line items are left as they are.
    Folder f;
    f.makeCurrent("Estimate.db", {{{"UniqueTransaction", integer(1)}, {"EstimateType", integer(9)},
                                   {"OrigEstType", integer(9)}, {"UseRate", logical(true)}},
                                  {{"UniqueTransaction", integer(2)}, {"EstimateType", integer(2)},
                                   {"OrigEstType", integer(2)}, {"UseRate", logical(true)}},
                                  {{"UniqueTransaction", integer(3)}, {"EstimateType", integer(9)},
                                   {"OrigEstType", integer(9)}, {"UseRate", logical(false)}}});
    std::vector<fixture::Record> items;
    for (int estimate : {1, 2, 3})
        for (int i = 1; i <= 12; ++i)
            items.push_back({{"Area", integer(estimate)}, {"Sequence", integer(i)}, {"Estimate", integer(estimate)},
                             {"Quantity", number(i)}, {"UCMaterial", number(10.5)}, {"STPercent", number(8)},
                             {"DepreciationPercent", integer(25)}, {"RCV", number(-1)},
                             {"ItemPaid", logical(i == 12)}});
    f.makeCurrent("Repairs.db", items);
    UpgradeTestAccess::recalc(f.u, f.path());
    EXPECT_TRUE(f.u.Success());

    db::TTable e;
    e.SetDatabaseName(f.path());
    e.SetTableName("Estimate.db");
    e.Open();
    std::vector<int> methods;
    for (e.First(); !e.Eof(); e.Next())
        methods.push_back(e.FieldByName("NewSTMethod").AsInteger());
    EXPECT_EQ(methods, (std::vector<int>{2, 0, 4}));

    db::TTable r;
    r.SetDatabaseName(f.path());
    r.SetTableName("Repairs.db");
    r.Open();
    int seen = 0;
    for (r.First(); !r.Eof(); r.Next(), ++seen) {
        const int estimate = r.FieldByName("Estimate").AsInteger(), i = r.FieldByName("Sequence").AsInteger();
        SCOPED_TRACE(std::to_string(estimate) + "/" + std::to_string(i));
        if (estimate == 2 || i == 12) {
            EXPECT_EQ(r.FieldByName("RCV").AsFloat(), -1);   // building, or paid
            continue;
        }
        const double rcv = std::round(i * 10.5 * 100) / 100;
        EXPECT_DOUBLE_EQ(r.FieldByName("RCV").AsFloat(), rcv);
        EXPECT_DOUBLE_EQ(r.FieldByName("Depreciation").AsFloat(), std::round(rcv * 25) / 100);
        const double tax = estimate == 1 ? std::round(0.08 * rcv * 100) / 100
                                         : std::round((0.08 * rcv - 0.25 * 0.08 * rcv) * 100) / 100;
        EXPECT_NEAR(r.FieldByName("STAmount").AsFloat(), tax, 1e-9);
    }
    EXPECT_EQ(seen, 36);
}
