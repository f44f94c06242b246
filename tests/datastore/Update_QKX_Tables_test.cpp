/*
 * Exercises the claim-folder upgrade pass, TForm_Update and UpdateDatabaseTables, at three levels.
 * A full run over a fixture claim in an older layout is made twice, and must reach the same
 * upgraded tables, thumbnails and task row both times. StubUpdate overrides every step so that it
 * only records its name. That lets RunUpdate's step order, and which steps a failure or exception
 * skips, be pinned without real tables. The remaining tests call single pieces directly: the
 * error-log entry format, the mold break-out update, ReadExtraClm's INI lookups and thumbnail
 * creation for each kind of photo.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <fstream>
#include <sstream>

#include "Catalogue.h"
#include "ErrorLogLines.h"
#include "ExifFixture.h"
#include "Fixture.h"
#include "TestSupport.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Update_QKX_Tables.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

namespace fs = std::filesystem;

namespace {

// Reads the field list straight from the table file's header through paradox::Table, bypassing the
// db layer, so it shows the structure the upgrade actually wrote.
std::vector<paradox::Field> fieldsOf(const fs::path &p)
{
    return paradox::Table(p.string()).info().fields;
}

// Linear search by exact, case-sensitive name; returns nullptr when the name is absent. The
// pointer aims into the given vector, which must outlive its use.
const paradox::Field *field(const std::vector<paradox::Field> &fields, const std::string &name)
{
    for (const auto &f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

// Opens the named table in the folder and stands on its first record.
struct OpenTable {
    db::TTable t;
    OpenTable(const fs::path &folder, const std::string &name)
    {
        t.SetDatabaseName(folder.string());
        t.SetTableName(name);
        t.Open();
        t.First();
    }
};

}  // namespace

TEST(ClaimUpgrade, OldClaimIsBroughtUpToDateOnce)
{
    testsupport::ScratchDir dir;
    const fs::path claim = dir / "claim";
    const fs::path claimsDb = dir / "ClaimsDB";
    fixture::ClaimDescription old = fixture::olderClaim();
    // The INI text carries the link ids that the upgrade must turn into the ClaimsDB WLTasks row
    // checked at the end (4711 and 12).
    old.extraClm = "[Wirelink]\r\nClaimuid=4711\r\nClaimTask_TaskID=12\r\n";
    fixture::writeClaimFolder(claim, old);
    fixture::writeDatabaseFolder(claimsDb);
    // The claim also holds its own copy of WLTasks.db; the final checks read the one under
    // ClaimsDB.
    fs::copy_file(claimsDb / "WLTasks.db", claim / "WLTasks.db");
    // The claim's own template folder supplies the tables it lacks.
    fs::create_directory(claim / "Empty");
    // Only SubEst and History tables, in either casing, are copied from the database's EMPTY
    // folder into the claim's own template folder.
    for (const auto &e : fs::directory_iterator(claimsDb / "EMPTY")) {
        const std::string n = e.path().filename().string();
        if (n.rfind("SubEst", 0) == 0 || n.rfind("SUBEST", 0) == 0 || n.rfind("History", 0) == 0 ||
            n.rfind("HISTORY", 0) == 0)
            fs::copy_file(e.path(), claim / "Empty" / n);
    }
    // QJVCLAIMSDB now names this test's database folder. Clearing the alias cache makes later
    // lookups resolve the new path rather than one cached earlier.
    db::Session().AddStandardAlias("QJVCLAIMSDB", claimsDb.string());
    ClearAliasPathCache();

    // The image bytes are taken before upgrading, to show later that the photo itself is never
    // rewritten.
    const QByteArray photoBefore = [&] {
        OpenTable img(claim, "Image.db");
        return img.t.FieldByName("ImageData").AsBytes();
    }();

    // The second run meets an already upgraded claim and repeats every check. So nothing may be
    // added twice (phone-book system rows, WLTasks row) and nothing may be logged.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(UpdateDatabaseTables(claim.string(), true), 0);
        EXPECT_EQ(testsupport::readFile(claim / "errorlog.txt"), "");

        const auto claims = fieldsOf(claim / "Claims.db");
        // Est_LastName is expected to be dropped from Claims.db, while every field the upgrade
        // lists must be present.
        EXPECT_EQ(field(claims, "Est_LastName"), nullptr);
        for (const TMyFieldType &f : upgradefields::Claims())
            EXPECT_NE(field(claims, f.Name), nullptr) << f.Name;
        const auto repairs = fieldsOf(claim / "Repairs.db");
        for (const TMyFieldType &f : upgradefields::Repairs())
            EXPECT_NE(field(repairs, f.Name), nullptr) << f.Name;
        const auto estimate = fieldsOf(claim / "Estimate.db");
        for (const TMyFieldType &f : upgradefields::Estimate())
            EXPECT_NE(field(estimate, f.Name), nullptr) << f.Name;
        ASSERT_NE(field(estimate, "LFBasis"), nullptr);
        EXPECT_EQ(field(estimate, "LFBasis")->size, 36);
        // The tables it lacked came from its template folder.
        EXPECT_NE(field(fieldsOf(claim / "SubEst.db"), "APT_RCV"), nullptr);
        EXPECT_NE(field(fieldsOf(claim / "History.db"), "MajorVer"), nullptr);

        {
            OpenTable c(claim, "Claims.db");
            // Version stamp after upgrading: version 1, server claim id 0 and a version date set.
            EXPECT_EQ(c.t.FieldByName("CLVersion").AsInteger(), 1);
            EXPECT_EQ(c.t.FieldByName("SRVClaimID").AsInteger(), 0);
            EXPECT_FALSE(c.t.FieldByName("CLVerDate").IsNull());
        }
        {
            OpenTable pb(claim, "LocalPB.db");
            std::vector<int> system;
            // Collects the phone-book rows with a negative MTIndex. After sorting, exactly -9 to
            // -6 must remain, each once.
            for (; !pb.t.Eof(); pb.t.Next())
                if (pb.t.FieldByName("MTIndex").AsInteger() < 0)
                    system.push_back(pb.t.FieldByName("MTIndex").AsInteger());
            std::sort(system.begin(), system.end());
            EXPECT_EQ(system, (std::vector<int>{-9, -8, -7, -6}));
        }
        {
            const auto inv = fieldsOf(claim / "MTINV.DB");
            for (const char *n : {"Hourly", "Photo", "Mileage"})
                EXPECT_EQ(field(inv, n)->type, paradox::FieldType::Number) << n;
            EXPECT_NE(field(inv, "InvNumber"), nullptr);
        }
        {
            OpenTable img(claim, "Image.db");
            EXPECT_EQ(img.t.FieldByName("ImageData").AsBytes(), photoBefore);
            const QByteArray thumb = img.t.FieldByName("ThumbNail").AsBytes();
            // The thumbnail is stored as a BMP (with a "BM" header) and is 128 pixels wide.
            ASSERT_TRUE(thumb.startsWith("BM"));
            EXPECT_EQ(QImage::fromData(thumb, "BMP").width(), 128);
        }
        {
            OpenTable wl(claimsDb, "WLTasks.db");
            EXPECT_EQ(wl.t.RecordCount(), 1);   // a second mount adds no second row
            EXPECT_EQ(wl.t.FieldByName("WL_ClaimUID").AsInteger(), 4711);
            EXPECT_EQ(wl.t.FieldByName("WL_TaskUID").AsInteger(), 12);
        }
    }
}

namespace {

// A pass whose steps record themselves; chosen ones fail.
class StubUpdate : public TForm_Update {
public:
    // Step names in call order; the phone-book and rebuild steps append their argument so that
    // repeated calls stay apart.
    std::vector<std::string> calls;
    // Name of the step that fails; set per scenario.
    std::string failIn;
    // When set, the failing step throws instead of logging.
    bool throwInstead = false;

    // Records the call, fails it when it is the named step, then returns Success(). Since logging
    // makes Success() false (see the log test), the failing step and every later stubbed step
    // report false.
    bool stepOf(const std::string &name)
    {
        calls.push_back(name);
        if (name == failIn) {
            if (throwInstead)
                throw std::runtime_error("disk went away");
            LogUpgradeError("Failure of " + name, "NA", "stub");
        }
        return Success();
    }
// Each override ignores the folder and reports the stringized method name.
#define STUB(N) \
    bool N(const std::string &) override { return stepOf(#N); }
    STUB(UpgradeClaims)
    STUB(UpgradeRepairs)
    STUB(UpgradeEstimate)
    STUB(WidenLFBasis)
    STUB(UpdateClmBreakOutType)
    STUB(UpgradeAreas)
    STUB(UpgradeRoofs)
    STUB(UpgradeAddons)
    STUB(UpgradeSubEst)
    STUB(UpgradeHistory)
    STUB(UpgradeCoverage)
    STUB(UpgradeStruValu)
    STUB(UpgradeForm)
    STUB(UpgradeFormItem)
    STUB(UpgradeReport)
    STUB(UpgradeImage)
    STUB(UpgradeDiags)
    STUB(UpgradeMTInv)
#undef STUB
    void EnsurePhoneBookRow(const std::string &, const std::string &, const std::string &f, int) override
    {
        stepOf("EnsurePhoneBookRow " + f);
    }
    void RebuildClaimTable(const std::string &, const std::string &t, bool, bool) override
    {
        stepOf("RebuildClaimTable " + t);
    }
    void RecalcContentsLineItems(const std::string &) override { stepOf("RecalcContentsLineItems"); }
};

// Writes a one-byte file under each table name so the pass finds every table present; the stubs
// never read them.
void touchTables(const fs::path &folder)
{
    for (const char *t : {"Claims.db", "Repairs.db", "Estimate.db", "Areas.db", "Roofs.db", "Addons.db", "Form.db",
                          "FormItem.db", "SubEst.db", "History.db", "Report.db", "StruValu.db", "MTInv.db",
                          "Image.db", "Diags.db", "Coverage.db"})
        std::ofstream(folder / t).put('x');
}

}  // namespace

TEST(ClaimUpgrade, PassRunsStepsInOrder)
{
    testsupport::ScratchDir dir;
    touchTables(dir.path());
    StubUpdate u;
    u.SetLogPath((dir / "errorlog.txt").string());
    u.ResetErrorLog();
    u.RunUpdate(dir.path().string(), true);
    // Mortgagee and UpgradeFormItem each appear twice, and the vector equality requires the
    // repeats as well as the order.
    const std::vector<std::string> expected{
        "EnsurePhoneBookRow MT Bool", "EnsurePhoneBookRow Mortgagee", "EnsurePhoneBookRow Mortgagee",
        "EnsurePhoneBookRow Other", "RebuildClaimTable MTInv.db", "RebuildClaimTable MTTS.db", "UpgradeClaims",
        "UpgradeRepairs", "UpgradeEstimate", "WidenLFBasis", "UpdateClmBreakOutType", "UpgradeAreas",
        "UpgradeRoofs", "UpgradeAddons", "UpgradeForm", "UpgradeFormItem", "UpgradeMTInv", "UpgradeImage",
        "UpgradeDiags", "UpgradeCoverage", "UpgradeFormItem", "UpgradeSubEst", "UpgradeHistory", "UpgradeReport",
        "UpgradeStruValu", "RecalcContentsLineItems"};
    EXPECT_EQ(u.calls, expected);
    EXPECT_TRUE(u.Success());
    EXPECT_EQ(testsupport::readFile(dir / "errorlog.txt"), "");
}

TEST(ClaimUpgrade, FailureSkipsGuardedStepsAndIsLogged)
{
    struct Scenario {
        const char *failIn;
        bool throwInstead;
        std::vector<std::string> expected;
        std::vector<std::string> logged;
    };
    // Failing UpgradeRepairs skips UpgradeEstimate, yet WidenLFBasis still runs and nothing after
    // it does. A throw from UpgradeClaims also skips UpgradeRepairs and UpgradeEstimate. The stub
    // logs nothing before throwing, so the "Failed in" entry comes from the pass itself.
    const Scenario scenarios[] = {
        {"UpgradeRepairs", false,
         {"EnsurePhoneBookRow MT Bool", "EnsurePhoneBookRow Mortgagee", "EnsurePhoneBookRow Mortgagee",
          "EnsurePhoneBookRow Other", "RebuildClaimTable MTInv.db", "RebuildClaimTable MTTS.db", "UpgradeClaims",
          "UpgradeRepairs", "WidenLFBasis"},
         {"Failure of UpgradeRepairs"}},
        // A step that raises is logged like any other failure; the unguarded steps still run.
        {"UpgradeClaims", true,
         {"EnsurePhoneBookRow MT Bool", "EnsurePhoneBookRow Mortgagee", "EnsurePhoneBookRow Mortgagee",
          "EnsurePhoneBookRow Other", "RebuildClaimTable MTInv.db", "RebuildClaimTable MTTS.db", "UpgradeClaims",
          "WidenLFBasis"},
         {"Failed in UpgradeClaims"}},
    };
    for (const Scenario &s : scenarios) {
        SCOPED_TRACE(s.failIn);
        testsupport::ScratchDir dir;
        touchTables(dir.path());
        StubUpdate u;
        u.failIn = s.failIn;
        u.throwInstead = s.throwInstead;
        u.SetLogPath((dir / "errorlog.txt").string());
        u.ResetErrorLog();
        u.RunUpdate(dir.path().string(), true);
        EXPECT_EQ(u.calls, s.expected);
        EXPECT_FALSE(u.Success());
        const std::string log = testsupport::readFile(dir / "errorlog.txt");
        // Only the logged error texts are compared, not the whole entries.
        EXPECT_EQ(upgradetest::errorLogWhats(log), s.logged);
    }
}

TEST(ClaimUpgrade, LogEntriesAreNumberedSevenLines)
{
    testsupport::ScratchDir dir;
    // A real TForm_Update used only for logging; no steps run.
    TForm_Update u;
    u.SetLogPath((dir / "errorlog.txt").string());
    u.ResetErrorLog();
    u.LogUpgradeError("First thing", "NA", "line one\r\nline two");
    u.LogUpgradeError("Second thing", "C:\\x\\Claims.db", "");
    const std::string log = testsupport::readFile(dir / "errorlog.txt");
    // Head of the first entry: index pair, 46 dashes, then labelled tab-separated lines. The
    // message with CRLF inside is written verbatim across two lines.
    const std::string head1 = "( 1 , 1 )" + std::string(46, '-') + "\r\n   Error       :\tFirst thing\r\n"
                              "   E.Message   :\tline one\r\nline two\r\n   File Name   :\tNA\r\n   Date - Time :\t";
    EXPECT_EQ(log.rfind(head1, 0), 0u) << log;
    const std::size_t second = log.find("( 2 , 1 )" + std::string(46, '-') + "\r\n");
    ASSERT_NE(second, std::string::npos);
    const std::string first = log.substr(0, second);
    // Each entry closes with DBCount 0, a 57-dash rule and a blank line, and the second entry
    // starts right after.
    EXPECT_NE(first.find("\r\n   DBCount     :\t0\r\n" + std::string(57, '-') + "\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(first.ends_with(std::string(57, '-') + "\r\n\r\n"));
    // The second entry's file name is searched only from its own heading onward.
    EXPECT_NE(log.find("   File Name   :\tC:\\x\\Claims.db\r\n", second), std::string::npos);
    EXPECT_FALSE(u.Success());
}

TEST(ClaimUpgrade, MoldGoesOnlyIntoEmptyBreakOuts)
{
    testsupport::ScratchDir dir;
    // Row 1 tracks mold and already has a break-out, row 2 tracks mold with none, and row 3 does
    // not track mold.
    const auto &def = fixture::table("Estimate.db");
    paradox::TableWriter::create(
        (dir / "Estimate.db").string(), def.desc(),
        {fixture::makeRow(def, {{"UniqueTransaction", fixture::integer(1)}, {"TrackMold", fixture::logical(true)},
                                {"ClmBrkOut", fixture::text("Water")}}),
         fixture::makeRow(def, {{"UniqueTransaction", fixture::integer(2)}, {"TrackMold", fixture::logical(true)}}),
         fixture::makeRow(def, {{"UniqueTransaction", fixture::integer(3)}, {"TrackMold", fixture::logical(false)}})});
    TForm_Update u;
    u.SetLogPath((dir / "errorlog.txt").string());
    EXPECT_TRUE(u.UpdateClmBreakOutType(dir.path().string()));
    OpenTable e(dir.path(), "Estimate.db");
    std::vector<std::string> got;
    for (; !e.t.Eof(); e.t.Next())
        got.push_back(e.t.FieldByName("ClmBrkOut").AsString());
    // Only row 2, the empty one tracking mold, gains "Mold".
    EXPECT_EQ(got, (std::vector<std::string>{"Water", "Mold", ""}));
}

TEST(ClaimUpgrade, ExtraValuesReadAsIniAndDefaultOnAnyFailure)
{
    testsupport::ScratchDir dir;
    // With no extraclm file yet, the default comes back.
    EXPECT_EQ(TForm_Update::ReadExtraClm(dir.path().string(), "Wirelink", "Claimuid", "0"), "0");
    // The file named extraclm.DB holds plain INI text, not a table.
    testsupport::writeFile(dir / "extraclm.DB", "[Wirelink]\r\nClaimuid=55\r\n");
    EXPECT_EQ(TForm_Update::ReadExtraClm(dir.path().string(), "Wirelink", "Claimuid", "0"), "55");
    // A key missing from the section also yields the default.
    EXPECT_EQ(TForm_Update::ReadExtraClm(dir.path().string(), "Wirelink", "ClaimTask_TaskID", "0"), "0");
}

TEST(ClaimUpgrade, EveryPhotoGetsItsThumbnailFromItsPreviewOrDecoded)
{
    // Red photos; the camera preview, where one stands in, is blue.
    auto jpeg = [](int w, int h, QRgb color) {
        // Solid-colour JPEG of the given size, saved at quality 90.
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 90);
        return bytes;
    };
    const QByteArray red = jpeg(800, 600, qRgb(255, 0, 0));
    QImage bluePreview(160, 120, QImage::Format_RGB32);
    bluePreview.fill(qRgb(0, 0, 255));
    QByteArray damagedExif = fixture::withExifPreview(red, bluePreview);
    damagedExif[12 + 22] = 8;   // the second directory points back at the first
    enum class Thumb { Blue, Red, None };
    // The expected thumbnail colour per photo. The damaged EXIF falls back to decoding the red
    // image, and the bytes that are no picture get no thumbnail.
    const struct {
        QByteArray photo;
        Thumb thumbnail;
    } photos[] = {
        {fixture::withExifPreview(red, bluePreview), Thumb::Blue},
        {red, Thumb::Red},
        {damagedExif, Thumb::Red},
        {QByteArray("not a picture at all"), Thumb::None},
        {fixture::withExifPreview(red, bluePreview, 1, true), Thumb::Blue},
    };
    testsupport::ScratchDir dir;
    fixture::ClaimDescription old = fixture::olderClaim();
    // Replaces the fixture's Image rows with one clone of its first row per photo, numbered 1 to 5
    // and carrying that photo's bytes.
    for (auto &[name, rows] : old.tables)
        if (name == "Image.db") {
            ASSERT_FALSE(rows.empty());
            const fixture::Record first = rows.front();
            rows.clear();
            for (std::size_t i = 0; i < std::size(photos); ++i) {
                fixture::Record r = first;
                for (auto &[f, value] : r) {
                    if (f == "UniqueTransaction")
                        value = fixture::integer(int(i) + 1);
                    if (f == "ImageData")
                        value = fixture::blob(photos[i].photo.toStdString());
                }
                rows.push_back(r);
            }
        }
    fixture::writeClaimFolder(dir.path(), old);

    TForm_Update u;
    u.SetLogPath((dir / "errorlog.txt").string());
    u.ResetErrorLog();
    // Only UpgradeImage runs, and exactly one error entry is expected for all five rows.
    u.UpgradeImage(dir.path().string());
    EXPECT_EQ(upgradetest::errorLogWhats(testsupport::readFile(dir / "errorlog.txt")),
              std::vector<std::string>{"Failed Updating Image data"});

    OpenTable img(dir.path(), "Image.db");
    ASSERT_EQ(img.t.RecordCount(), int(std::size(photos)));
    // Rows are read in order and matched to photos through their UniqueTransaction.
    for (std::size_t i = 0; i < std::size(photos); ++i, img.t.Next()) {
        SCOPED_TRACE(i);
        EXPECT_EQ(img.t.FieldByName("UniqueTransaction").AsInteger(), int(i) + 1);
        EXPECT_EQ(img.t.FieldByName("ImageData").AsBytes(), photos[i].photo);
        const QByteArray bmp = img.t.FieldByName("ThumbNail").AsBytes();
        if (photos[i].thumbnail == Thumb::None) {
            EXPECT_TRUE(bmp.isEmpty());
            continue;
        }
        const QImage thumb = QImage::fromData(bmp, "BMP");
        // An 800 × 600 photo scaled to 128 wide keeps 4:3, giving 128 × 96. The centre pixel (64,
        // 48) tells a blue preview from a red decode.
        ASSERT_EQ(thumb.size(), QSize(128, 96));
        const QRgb c = thumb.pixel(64, 48);
        EXPECT_EQ(qBlue(c) > 200 && qRed(c) < 60, photos[i].thumbnail == Thumb::Blue);
        EXPECT_EQ(qRed(c) > 200 && qBlue(c) < 60, photos[i].thumbnail == Thumb::Red);
    }
}
