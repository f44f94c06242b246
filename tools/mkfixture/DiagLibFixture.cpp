/*
 * Builds the rows of the sketch template library and writes them as the library's two tables in a
 * database folder. demoDiagLibCategories and demoDiagLibTemplates return plain records. Each
 * template row carries a plan from demoTemplateSketch, and the Kitchen row also carries a PNG from
 * previewPng. writeDiagramLibrary passes both lists to replaceTable. That function deletes any
 * files of the table's stem already in the folder, then writes the table fresh, so it can run
 * after the folder's empty tables have been created.
 */
#include "DiagLibFixture.h"

#include "platform/paradox/TableWriter.h"
#include "sketch/QKDrawObjects.h"
#include "sketch/QKDrawSurface.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace fs = std::filesystem;

namespace fixture {

namespace {

// Draws a 64 by 48 white picture with a black rectangle and a line across it, and returns the
// PNG-encoded bytes as a string. The Kitchen template stores it as its ImageData blob.
std::string previewPng()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(8, 8, 48, 32);
    p.drawLine(8, 24, 30, 24);
    p.end();
    // The QBuffer writes into `bytes`, so the PNG is in the byte array once save returns.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Replaces a table that may already exist in `folder`, for example the empty DiagLibCat.db and
// DiagLib.db that writeDatabaseFolder creates before it calls writeDiagramLibrary.
void replaceTable(const fs::path &folder, const std::string &file, const std::vector<Record> &records)
{
    const std::string stem = fs::path(file).stem().string();
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Removes every file whose name is the stem, in any case, followed by a dot and anything
        // after it. For stem "DiagLib", "DiagLib.db" and "DIAGLIB.PX" go, but "DiagLibCat.db"
        // stays because its character after the stem is 'C', not '.'.
        if (name.size() > stem.size() && name[stem.size()] == '.'
            && QString::fromStdString(name.substr(0, stem.size())).compare(QString::fromStdString(stem), Qt::CaseInsensitive) == 0)
            fs::remove(entry.path());
    }
    // Every record is turned into a row against the table's definition before the file is written,
    // so a record with an unknown field or a value of the wrong kind throws from makeRow and no
    // new table is created.
    const TableDef &def = table(file, Place::DatabaseFolder);
    std::vector<paradox::Row> rows;
    for (const Record &r : records)
        rows.push_back(makeRow(def, r));
    paradox::TableWriter::create((folder / file).string(), def.desc(), rows);
}

}  // namespace

// Places the room's top-left corner at 96,96 and the far corner at the given width and depth in
// sketch units. For example, 168 by 144 gives the rectangle 96,96 to 264,240. The label goes at
// 120,120, and the dimension line runs along y 72, above the room, over the full width.
std::string demoTemplateSketch(int widthInches, int depthInches, const std::string &label)
{
    sketch::TQKDrawSurface surface;
    surface.SetVirtualSize(960);
    surface.SetUnitsPerDOT(24);
    auto room = std::make_unique<sketch::TQKDrawRectObject>();
    room->SetPoints(96, 96, 96 + widthInches, 96 + depthInches);
    room->BrushStyle = sketch::TBrushStyle::bsClear;
    surface.AddObject(std::move(room));
    auto text = std::make_unique<sketch::TQKDrawTextObject>();
    text->SetPoints(120, 120, 120, 120);
    text->Text = label;
    surface.AddObject(std::move(text));
    auto dimension = std::make_unique<sketch::TQKDrawDimLineObject>();
    dimension->SetPoints(96, 72, 96 + widthInches, 72);
    dimension->LineMode = 1;
    surface.AddObject(std::move(dimension));
    return surface.SaveToText();
}

// Category 1 has SystemCategory 1 and category 2 has 0. Both belong to UserID 0 and carry
// VersionID 2.
std::vector<Record> demoDiagLibCategories()
{
    return {
        {{"Unique", integer(1)}, {"Name", text("Rooms")}, {"UserID", integer(0)}, {"VersionID", integer(2)},
         {"SystemCategory", integer(1)}},
        {{"Unique", integer(2)}, {"Name", text("Decks and porches")}, {"UserID", integer(0)},
         {"VersionID", integer(2)}, {"SystemCategory", integer(0)}},
    };
}

// Only template 1 has ImageData and a Calc blob. Template 4 is the only one without a VersionID.
// Category values 1 and 2 refer to the Unique ids of demoDiagLibCategories.
std::vector<Record> demoDiagLibTemplates()
{
    return {
        {{"Unique", integer(1)}, {"Name", text("Kitchen")}, {"Category", integer(1)}, {"SystemDiagram", integer(1)},
         {"ImageData", blob(previewPng())}, {"DiagramBlob", blob(demoTemplateSketch(168, 144, "Kitchen"))},
         {"Calc", blob("Waste=10\r\n")}, {"VersionID", integer(2)}},
        {{"Unique", integer(2)}, {"Name", text("Square room 12x12")}, {"Category", integer(1)},
         {"SystemDiagram", integer(0)}, {"DiagramBlob", blob(demoTemplateSketch(144, 144, "Room"))},
         {"VersionID", integer(2)}},
        {{"Unique", integer(3)}, {"Name", text("Deck 12x16")}, {"Category", integer(2)}, {"SystemDiagram", integer(0)},
         {"DiagramBlob", blob(demoTemplateSketch(192, 144, "Deck"))}, {"VersionID", integer(2)}},
        {{"Unique", integer(4)}, {"Name", text("Unfinished porch")}, {"Category", integer(2)},
         {"SystemDiagram", integer(0)}, {"DiagramBlob", blob(demoTemplateSketch(96, 72, "Porch"))}},
    };
}

// Categories are written before templates. Each table is deleted and written independently, so if
// the second write fails, the first table is already replaced.
void writeDiagramLibrary(const fs::path &databaseFolder, const std::vector<Record> &categories,
                         const std::vector<Record> &templates)
{
    replaceTable(databaseFolder, "DiagLibCat.db", categories);
    replaceTable(databaseFolder, "DiagLib.db", templates);
}

}  // namespace fixture
