// A sketch control bound to one in-memory record, for driving the editor as a user would.
#pragma once

#include "sketch/QKDraw.h"
#include "sketch/QKDrawDialogs.h"

#include <QPushButton>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace sketchtest {

// One record of a dataset: named fields and the dataset's state. Edit can be made to fail as a
// row locked by another user does.
class MemoryRecord : public sketch::TQKDrawDataSource {
public:
    bool active = true;
    bool editing = false;
    bool locked = false;
    int writes = 0;
    std::map<std::string, std::string, std::less<>> blobs{{"DiagramBlob", ""}};

    bool Active() const override { return active; }
    bool Editing() const override { return editing; }
    void Edit() override
    {
        if (locked)
            throw std::runtime_error("Record locked by another user.");
        editing = true;
    }
    FieldKind KindOfField(std::string_view name) const override
    {
        return blobs.find(name) == blobs.end() ? FieldKind::Missing : FieldKind::Blob;
    }
    std::string GetBlob(std::string_view name) const override { return blobs.find(name)->second; }
    void SetBlob(std::string_view name, const std::string& bytes) override
    {
        ++writes;
        blobs.find(name)->second = bytes;
    }
    const std::string& blob() { return blobs["DiagramBlob"]; }
};

// A 1200-inch canvas shown 600 pixels wide (0.5 pixel per inch), a 12-inch grid.
inline const char* const kEmptyCanvas =
    "[Canvas]\r\nVirtualSize=1200\r\nUnitsPerDOT=12\r\nCanvas_Zoom=100\r\nShowGrid=0\r\n"
    "CurrentPenStyle=psSolid\r\nCurrentText=Hall\r\nCurrentFontSize=10\r\n\r\n[0]\r\nObjType=-1\r\n\r\n";

struct EditedSketch {
    explicit EditedSketch(const std::string& text = kEmptyCanvas)
    {
        record.blobs["DiagramBlob"] = text;
        draw.resize(300, 300);
        draw.Surface().SetStartSize(600);
        draw.SetDataSource(&record);
        draw.SetDataField("DiagramBlob");
        draw.Surface().SetStartSize(600);
        record.writes = 0;
        draw.RunTextDialog = [this](sketch::TForm_QKTextSpec& dialog) {
            ++textDialogs;
            shownText = dialog.Text();
            rotateShown = !dialog.RotateButton->isHidden();
            if (!answerText)
                return false;
            dialog.SetText(*answerText);
            dialog.SetAngle(answerAngle);
            return true;
        };
    }

    sketch::TQKDrawEditor& ed() { return draw.Editor(); }
    // A drag with the left button: press, one move, release; Ctrl and Shift as given.
    void drag(int x1, int y1, int x2, int y2, unsigned mods = 0)
    {
        using namespace sketch;
        ed().MouseDown(TMouseButton::mbLeft, mods, x1, y1);
        ed().MouseMove(mods | ssLeft, x2, y2);
        ed().MouseUp(TMouseButton::mbLeft, mods, x2, y2);
    }
    void click(int x, int y, unsigned mods = 0)
    {
        using namespace sketch;
        ed().MouseDown(TMouseButton::mbLeft, mods, x, y);
        ed().MouseUp(TMouseButton::mbLeft, mods, x, y);
    }
    sketch::TQKDrawObject& object(int i) { return *draw.GetObjects().at(i); }
    // The sketch as stored in the record.
    std::unique_ptr<sketch::TQKDrawSurface> stored()
    {
        auto s = std::make_unique<sketch::TQKDrawSurface>();
        s->LoadFromText(record.blob());
        return s;
    }

    MemoryRecord record;
    sketch::TQKDraw draw;
    std::optional<std::string> answerText;
    int answerAngle = 0;
    int textDialogs = 0;
    std::string shownText;
    bool rotateShown = true;
};

}  // namespace sketchtest
