#include "sketch/QKDraw.h"

#include "sketch/QKDrawTableSource.h"
#include "sketch/StretchDrawRP.h"

#include "platform/db/Table.h"
#include "platform/paradox/TableWriter.h"

#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/RecordingDialogs.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace sketch;

namespace {

// One record of a dataset: named fields of a kind with their bytes, and the dataset's state.
class Record : public TQKDrawDataSource {
public:
    bool active = true;
    bool editing = false;
    int editCalls = 0;
    int writes = 0;
    std::map<std::string, std::pair<FieldKind, std::string>, std::less<>> fields{
        {"DiagramBlob", {FieldKind::Blob, ""}}, {"Description", {FieldKind::Other, "untitled"}}};

    bool Active() const override { return active; }
    bool Editing() const override { return editing; }
    void Edit() override
    {
        ++editCalls;
        editing = true;
    }
    FieldKind KindOfField(std::string_view name) const override
    {
        const auto it = fields.find(name);
        return it == fields.end() ? FieldKind::Missing : it->second.first;
    }
    std::string GetBlob(std::string_view name) const override { return fields.find(name)->second.second; }
    void SetBlob(std::string_view name, const std::string& bytes) override
    {
        ++writes;
        fields.find(name)->second.second = bytes;
    }
    const std::string& blob() { return fields["DiagramBlob"].second; }
};

const char* const kOneRoom =
    "[Canvas]\r\nVirtualSize=480\r\nCanvas_Zoom=50\r\n\r\n"
    "[0]\r\nObjType=2\r\nPenStyle=psSolid\r\nRealPtsX1=24\r\nRealPtsY1=24\r\n"
    "RealPtsX2=240\r\nRealPtsY2=144\r\n\r\n"
    "[1]\r\nObjType=-1\r\n\r\n";

struct Bound {
    Bound()
    {
        record.fields["DiagramBlob"].second = kOneRoom;
        draw.SetDataSource(&record);
        draw.SetDataField("DiagramBlob");
        record.editCalls = record.writes = 0;
    }
    Record record;
    TQKDraw draw;
};

}  // namespace

TEST(TQKDraw, LoadsTheSketchOfTheCurrentRecord)
{
    Bound b;
    EXPECT_EQ(b.draw.DrawSurfaceVirtualSize(), 480);
    EXPECT_EQ(b.draw.DrawSurfaceZoom(), 50);
    ASSERT_EQ(b.draw.DrawSurfaceObjCount(), 1);
    EXPECT_EQ(b.draw.GetObjects()[0]->RealPts[1], (RealPoint{240, 144}));
    EXPECT_EQ(b.record.editCalls, 0);

    // Another record: an empty blob is a blank sketch with the stored defaults.
    b.record.fields["DiagramBlob"].second.clear();
    b.draw.DataChange();
    EXPECT_EQ(b.draw.DrawSurfaceObjCount(), 0);
    EXPECT_EQ(b.draw.DrawSurfaceVirtualSize(), 960);
    EXPECT_EQ(b.draw.DrawSurfaceUnitsPerDot(), 24);
    EXPECT_TRUE(b.draw.DrawSurfaceShowGrid());
}

TEST(TQKDraw, PropertyWritesStoreTheSketchAndLeaveTheRecordInEdit)
{
    Bound b;
    b.draw.SetDrawSurfaceVirtualSize(-5);
    EXPECT_EQ(b.draw.DrawSurfaceVirtualSize(), 1);
    EXPECT_EQ(b.record.editCalls, 1);
    EXPECT_TRUE(b.record.editing);
    EXPECT_NE(b.record.blob().find("VirtualSize=1\r\n"), std::string::npos);

    b.draw.SetDrawSurfaceZoom(0);
    EXPECT_EQ(b.draw.DrawSurfaceZoom(), 1);
    EXPECT_NE(b.record.blob().find("Canvas_Zoom=1\r\n"), std::string::npos);

    b.draw.SetDrawSurfaceText("Garage");
    b.draw.SetScaleMode(true);
    EXPECT_NE(b.record.blob().find("CurrentText=Garage\r\n"), std::string::npos);
    EXPECT_NE(b.record.blob().find("fScaleMode=1\r\n"), std::string::npos);
    // The object survives the round trip.
    EXPECT_NE(b.record.blob().find("RealPtsX2=240\r\n"), std::string::npos);
}

TEST(TQKDraw, WritesThatDoNotStore)
{
    Bound b;
    b.draw.SetStretchPrinting(false);
    EXPECT_FALSE(b.draw.StretchPrinting());
    b.draw.SetDrawSurfaceMode(11);
    EXPECT_EQ(b.draw.DrawSurfaceMode(), 0);
    b.draw.SetDrawSurfaceMode(3);
    EXPECT_EQ(b.draw.DrawSurfaceMode(), 3);
    EXPECT_EQ(b.record.editCalls, 0);
    EXPECT_EQ(b.record.writes, 0);
    EXPECT_FALSE(b.record.editing);

    // Unbound, or with no field name, the surface changes and nothing is stored.
    b.draw.SetDataField("");
    b.draw.SetDrawSurfaceUnitsPerDot(12);
    EXPECT_EQ(b.draw.DrawSurfaceUnitsPerDot(), 12);
    b.draw.SetDataSource(nullptr);
    b.draw.SetDataField("DiagramBlob");
    b.draw.SetDrawSurfaceAngle(90);
    EXPECT_EQ(b.draw.DrawSurfaceAngle(), 90);
    EXPECT_EQ(b.record.writes, 0);
    EXPECT_EQ(b.record.blob(), kOneRoom);

    // A closed dataset takes no edits.
    b.draw.SetDataSource(&b.record);
    b.record.active = false;
    b.draw.SetDrawSurfaceThick(true);
    EXPECT_EQ(b.record.editCalls, 0);
}

TEST(TQKDraw, OnlyABlobFieldCanBeBound)
{
    Bound b;
    try {
        b.draw.SetDataField("Description");
        FAIL() << "no error";
    } catch (const EInvalidFieldType& e) {
        EXPECT_STREQ(e.what(), "Datafield can only be of type ftBLOB");
    }
    EXPECT_EQ(b.draw.DataField(), "DiagramBlob");

    // A closed dataset is not asked; opening it checks the field.
    b.record.active = false;
    b.draw.SetDataField("Description");
    b.record.active = true;
    EXPECT_THROW(b.draw.ActiveChange(), EInvalidFieldType);

    // Stored into a field that is no blob: the user is told and nothing is written.
    ui::RecordingDialogs dialogs;
    b.draw.PostSketch();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Description is not a valid BLOB Field.");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(b.record.fields["Description"].second, "untitled");
}

TEST(TQKDraw, WritableExactlyWhileTheDatasetEdits)
{
    Bound b;
    EXPECT_TRUE(b.draw.ReadOnly());
    b.draw.EditDataSource();
    b.draw.EditingChange();
    EXPECT_FALSE(b.draw.ReadOnly());
    b.record.editing = false;
    b.draw.EditingChange();
    EXPECT_TRUE(b.draw.ReadOnly());
}

TEST(TQKDraw, WhileSavingFieldEventsNeitherLoadNorStore)
{
    Bound b;
    b.draw.Surface().Saving = true;
    b.record.fields["DiagramBlob"].second.clear();
    b.draw.DataChange();
    EXPECT_EQ(b.draw.DrawSurfaceObjCount(), 1);
    b.draw.UpdateData();
    EXPECT_EQ(b.record.writes, 0);
}

TEST(TQKDraw, EditsOfTheSelectionAreStored)
{
    Bound b;
    b.draw.GetObjects()[0]->Selected = true;
    b.draw.SetSelectedPenColor(clRed);
    EXPECT_NE(b.record.blob().find("PenColor=255\r\n"), std::string::npos);
    b.draw.SetSelectedPoints(12, 12, 120, 96);
    EXPECT_NE(b.record.blob().find("RealPtsX2=120\r\n"), std::string::npos);
    b.draw.DeleteSelection();
    EXPECT_EQ(b.record.blob().find("[0]"), std::string::npos);
    EXPECT_EQ(b.record.writes, 3);
}

TEST(TQKDraw, FullSizeFitsTheStartSizeToTheControl)
{
    Bound b;
    b.draw.resize(300, 200);
    b.draw.SetDrawSurfaceFullSize(true);
    EXPECT_EQ(b.draw.DrawSurfaceStartSize(), 200);
    EXPECT_GE(b.record.writes, 1);
}

TEST(TQKDraw, ItsSketchPrints)
{
    Bound b;
    b.draw.SetStretchPrinting(false);
    report::TBaseReport report;
    StretchDrawSketch(b.draw, report, 1, 1, 4, 4);
    const auto items = report::recordPage(report.document().pages.back());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, report::Recorded::Kind::Rectangle);
    EXPECT_NEAR(items[0].x, 1.2, 1e-9);
    EXPECT_NEAR(items[0].y2, 2.2, 1e-9);
}

TEST(MakeSketchTempFileName, MakesANewEmptyFileWithThePrefix)
{
    std::filesystem::path a, b;
    MakeSketchTempFileName("QJV", a);
    MakeSketchTempFileName("QJV", b);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    for (const auto& p : {a, b}) {
        EXPECT_TRUE(std::filesystem::exists(p));
        EXPECT_EQ(std::filesystem::file_size(p), 0u);
        EXPECT_EQ(p.filename().string().rfind("QJV", 0), 0u);
        std::filesystem::remove(p);
    }
}

TEST(TQKDraw, BoundToADiagramTable)
{
    testsupport::ScratchDir dir;
    using PF = paradox::FieldType;
    paradox::TableWriter::create(
        (dir.path() / "DIAGS.DB").string(),
        paradox::TableSpec()
            .field("UniqueTransaction", PF::Long)
            .field("Description", PF::Alpha, 40)
            .field("DiagramBlob", PF::Binary, 10)
            .key(1),
        {{paradox::Value::integer(1), paradox::Value::text("Main floor"), paradox::Value::blobData(kOneRoom)},
         {paradox::Value::integer(2), paradox::Value::text("Shed"), paradox::Value()}});

    db::TTable table;
    table.SetDatabaseName(dir.path().string());
    table.SetTableName("Diags.db");
    table.Open();
    TTableBlobSource source(table);
    TQKDraw draw;
    draw.SetDataSource(&source);
    EXPECT_THROW(draw.SetDataField("Description"), EInvalidFieldType);
    draw.SetDataField("DiagramBlob");
    EXPECT_EQ(draw.DrawSurfaceObjCount(), 1);
    EXPECT_TRUE(draw.ReadOnly());

    draw.SetDrawSurfaceText("Hall");
    EXPECT_EQ(table.State(), db::TDataSetState::dsEdit);
    table.Post();

    table.Next();
    draw.DataChange();
    EXPECT_EQ(draw.DrawSurfaceObjCount(), 0);
    EXPECT_EQ(draw.DrawSurfaceVirtualSize(), 960);

    table.First();
    draw.DataChange();
    EXPECT_EQ(draw.DrawSurfaceText(), "Hall");
    EXPECT_EQ(draw.DrawSurfaceObjCount(), 1);
    table.Close();
}
