/*
 * Builds sketch test data: Roofs.db section records, an enhanced metafile assembled record by
 * record, a sketch surface saved as text, and the Diags.db rows that join them into one claim
 * description. EmfBytes collects records in order; its finish call appends the end record, then
 * puts a header in front whose size and count fields are computed from the collected bytes. Every
 * drawing record must therefore be added before finish. One metafile is shared by three diagram
 * rows, one of them truncated.
 */
#include "SketchFixture.h"

#include "sketch/QKDrawObjects.h"
#include "sketch/QKDrawSurface.h"

#include <cstdint>
#include <memory>

namespace fixture {

namespace {

// Enhanced-metafile bytes, record by record, little-endian as Windows writes them.
class EmfBytes {
public:
    // A record's size counts its 8-byte type and size prefix plus 4 bytes per word, so 4 words
    // give 24 bytes.
    void record(std::uint32_t type, const std::vector<std::uint32_t> &words)
    {
        put(type);
        put(std::uint32_t(8 + 4 * words.size()));
        for (std::uint32_t w : words)
            put(w);
        ++m_records;
    }
    // The header first, with the file's size and record count filled in.
    std::string finish(const std::vector<std::uint32_t> &headerWords)
    {
        record(14, {0, 16, 20});   // EOF
        std::string body = std::move(m_bytes);
        // The count includes the header record written below, which m_records has not seen yet.
        const std::uint32_t records = m_records + 1;
        m_bytes.clear();
        std::vector<std::uint32_t> header = headerWords;
        // Needs at least 12 header words. Word 10 gets the whole file size, that is the header
        // record (8 + 4 per word) plus the body; the 20 words passed below make an 88-byte header.
        header[10] = std::uint32_t(8 + 4 * header.size() + body.size());
        header[11] = records;
        record(1, header);
        return m_bytes + body;
    }

private:
    void put(std::uint32_t v)
    {
        // Low byte first: 0x00000400 is written as 00 04 00 00.
        for (int k = 0; k < 4; ++k)
            m_bytes.push_back(char((v >> (8 * k)) & 0xFF));
    }
    std::string m_bytes;
    std::uint32_t m_records = 0;
};

// Negative values wrap modulo 2^32, so u(-24) is 0xFFFFFFE8.
std::uint32_t u(int v) { return std::uint32_t(v); }

// UTF-16 units packed two to a word.
void putWide(std::vector<std::uint32_t> &w, const std::string &s, std::size_t units)
{
    // Each byte of s becomes one 16-bit unit, and units past the string are zero. Example: "Arial"
    // over 32 units gives 16 words, only the first three carrying letters.
    for (std::size_t k = 0; k < units; k += 2) {
        const std::uint32_t a = k < s.size() ? std::uint8_t(s[k]) : 0;
        const std::uint32_t b = k + 1 < s.size() ? std::uint8_t(s[k + 1]) : 0;
        w.push_back(a | b << 16);
    }
}

}  // namespace

std::vector<Record> everySectionKind()
{
    auto row = [](int kind, int level, int quadrant, double offset, double m1, double m2) {
        return Record{{"SectionType", integer(kind)}, {"level", integer(level)}, {"Quadrant", integer(quadrant)},
                      {"Offset", number(offset)},     {"M1", number(m1)},        {"M2", number(m2)}};
    };
    auto with = [](Record r, std::initializer_list<std::pair<std::string, paradox::Value>> more) {
        r.insert(r.end(), more.begin(), more.end());
        return r;
    };
    return {
        with(row(100, 1, 0, 0, 16, 24), {{"Description", text("Main body")}, {"M3", number(8)}}),
        with(row(101, 2, 0, 4, 6, 8), {{"Description", text("Bay")}}),
        with(row(102, 3, 0, 2, 3, 4),
             {{"Description", text("Porch, swing door")}, {"M4", number(3)}, {"DoorType", integer(0)},
              {"Hinged", integer(0)}, {"Swings", integer(0)}}),
        with(row(102, 2, 1, 2, 4, 6), {{"Description", text("Closet, sliding door")}, {"M4", number(3)}, {"DoorType", integer(1)}}),
        with(row(102, 2, 2, 8, 4, 6), {{"Description", text("Pantry, bi-fold door")}, {"M4", number(4)}, {"DoorType", integer(2)}}),
        with(row(103, 2, 3, 3, 0, 4), {{"Description", text("Window")}}),
        with(row(104, 2, 3, 14, 0, 3), {{"Description", text("Door")}, {"Hinged", integer(0)}, {"Swings", integer(0)}}),
        with(row(105, 2, 0, 16, 5, 0), {{"Description", text("Opening")}}),
        with(row(106, 2, 1, 6, 2, 0), {{"Description", text("Chimney")}, {"M3", number(4)}, {"M4", number(1)}}),
        with(row(107, 2, 0, 0, 0, 0), {{"Description", text("Note")}}),
    };
}

// The header bounds 576 by 384 are 6 by 4 inches at 96 px. The frame 15240 by 10160 is the same
// size in hundredths of a millimetre, at 2540 to the inch.
std::string oldDiagramMetafile()
{
    EmfBytes emf;
    emf.record(38, {1, 0, 2, 0, 0x000000});   // CREATEPEN slot 1: solid, 2 px, black
    emf.record(37, {1});                      // SELECTOBJECT
    emf.record(37, {0x80000005});             // stock null brush
    emf.record(43, {24, 24, 552, 360});       // RECTANGLE: the walls
    emf.record(27, {264, 360});               // MOVETOEX
    emf.record(54, {264, 312});               // LINETO: the door
    emf.record(42, {120, 120, 360, 240});     // ELLIPSE: the car
    // EXTCREATEFONTINDIRECTW slot 2: Arial, 24 px.
    std::vector<std::uint32_t> font = {2, u(-24), 0, 0, 0, 400, 0, 0};
    putWide(font, "Arial", 32);
    emf.record(82, font);
    emf.record(37, {2});
    // EXTTEXTOUTW "GARAGE" at (400, 300).
    const std::string label = "GARAGE";
    // Word 9 holds the character count, 6 here; putWide then adds three words for the six units.
    std::vector<std::uint32_t> textRecord = {0, 0, 0, 0, 1, 0, 0, 400, 300, u(int(label.size())), 76, 0, 0, 0, 0, 0, 0};
    putWide(textRecord, label, label.size());
    emf.record(84, textRecord);
    // Bounds in pixels; frame 6 by 4 inches in hundredths of a millimetre; a 96-dpi device of
    // 960 by 960 pixels, 254 mm square.
    return emf.finish({0, 0, 576, 384, 0, 0, 15240, 10160, 0x464D4520, 0x10000, 0, 0, 3, 0, 0, 0, 960, 960, 254,
                       254});
}

std::string convertedSketchText()
{
    sketch::TQKDrawSurface surface;
    surface.SetVirtualSize(1200);
    surface.SetUnitsPerDOT(12);
    surface.SetShowGrid(false);
    surface.fScaleMode = true;
    // AddObject takes ownership of each object, so room and label are not touched after the move.
    auto room = std::make_unique<sketch::TQKDrawRectObject>();
    room->SetPoints(120, 120, 600, 480);
    room->BrushStyle = sketch::TBrushStyle::bsClear;
    surface.AddObject(std::move(room));
    auto label = std::make_unique<sketch::TQKDrawTextObject>();
    label->SetPoints(300, 300, 300, 300);
    label->Text = "Den";
    surface.AddObject(std::move(label));
    return surface.SaveToText();
}

std::vector<Record> diagramRows()
{
    auto row = [](int key, const char *description, std::string blobBytes, int scale, int picX, int picY,
                  double zoom) {
        Record r{{"UniqueTransaction", integer(key)}, {"Description", text(description)},
                 {"Scale", integer(scale)},           {"PicX", integer(picX)},
                 {"PicY", integer(picY)},             {"Zoom", number(zoom)},
                 {"VersionID", integer(1)}};
        // A row with no bytes gets no DiagramBlob field at all, which is how the Attic row ends up
        // with no drawing.
        if (!blobBytes.empty())
            r.emplace_back("DiagramBlob", blob(std::move(blobBytes)));
        return r;
    };
    // Only this row carries the Orientation, font and calc fields; calc holds the floor
    // calculation as a blob.
    Record converted = row(kConvertedDiagram, "Den", convertedSketchText(), -6969, 1, 1, 1);
    converted.insert(converted.end(), {{"Orientation", text("North")}, {"FontSize", text("3")}, {"FontColor", text("2")},
                                       {"calc", blob("Floor: 12 x 9 = 108 SF")}});
    const std::string old = oldDiagramMetafile();
    // The damaged row keeps the first 120 bytes: the 88-byte header, whose size word still gives
    // the full file length, and 32 bytes of the records after it.
    return {converted,
            row(kOldDiagram, "Garage", old, kOldDiagramScale, 0, 0, 100),
            row(kOldDiagramZoom2, "Shed", old, -6969, 1, 1, 2),
            row(kEmptyOldDiagram, "Attic", "", kOldDiagramScale, 0, 0, 100),
            row(kDamagedOldDiagram, "Basement", old.substr(0, 120), kOldDiagramScale, 0, 0, 100)};
}

ClaimDescription sketchClaim()
{
    ClaimDescription c;
    c.claim = {{"ClaimID", integer(2001)}, {"ClaimNumber", text("CL-2024-0208")},
               {"UsersClaimName", text("Sketch fixture")}};
    EstimateDescription building;
    building.values = {{"UniqueTransaction", integer(1)}, {"Description", text("Building")},
                       {"EstimateType", integer(2)}, {"OrigEstType", integer(2)}};
    building.areas = {AreaDescription{{{"UniqueTransaction", integer(1)}, {"Description", text("Family room")},
                                       {"Level", integer(1)}, {"DrawMe", logical(true)}},
                                      {},
                                      everySectionKind()}};
    c.estimates = {building};
    c.tables = {{"Diags.db", diagramRows()}};
    // Only tables that have rows are written for this claim.
    c.onlyTablesWithRows = true;
    return c;
}

}  // namespace fixture
