// The sketch text: how a surface and its objects are read from and written to INI text.
#include "sketch/QKDrawSurface.h"

#include "platform/ini/IniFiles.h"
#include "platform/text/Ascii.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <stdexcept>

namespace sketch {

namespace {

// Section that holds the canvas settings and current drawing attributes, read by LoadFromIni and
// written by SaveToIni.
constexpr const char* kCanvas = "Canvas";
// At most this many points of each kind are stored per object, whatever a file claims.
constexpr int kPointCount = 4;

// A style's TBrushStyle value is its index here, since BrushStyleToName and NameToBrushStyle
// convert by position; reordering the table changes which name a stored style gets.
constexpr std::array<const char*, 8> kBrushNames = {
    "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross",
};
// Indexed by TPenStyle value in the same way as the brush table, so its order decides the stored
// pen names.
constexpr std::array<const char*, 7> kPenNames = {
    "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame",
};

// A value is one line: a line break written as it is would end the value early and make the
// rest of the text a line of its own, so breaks are stored as blanks.
std::string oneLine(std::string s)
{
    // CR and LF each become one blank, so a CR LF pair becomes two blanks.
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return s;
}

TBrushStyle readBrushStyle(const ini::TCustomIniFile& ini, std::string_view section, std::string_view key)
{
    // A missing key and a name that matches nothing both give bsClear: the default string is
    // bsClear, and the preset value survives a failed lookup. The match is case-sensitive, unlike
    // pen styles.
    TBrushStyle style = TBrushStyle::bsClear;  // an unknown name reads as clear
    NameToBrushStyle(ini.ReadString(section, key, "bsClear"), style);
    return style;
}

std::string brushName(TBrushStyle style)
{
    // A style outside the table leaves name empty, so it is written as an empty value that reads
    // back as bsClear.
    std::string name;
    BrushStyleToName(style, name);
    return name;
}

std::string penName(TPenStyle style)
{
    // An out-of-range pen style writes an empty name, which NameToPenStyle reads back as psSolid.
    std::string name;
    PenStyleToName(style, name);
    return name;
}

unsigned readFontStyle(const ini::TCustomIniFile& ini, std::string_view section, const std::string& prefix)
{
    // Each flag is its own boolean key, the prefix plus Bold, Italic, UnderLine or StrikeOut; a
    // missing key leaves that flag off.
    unsigned style = 0;
    if (ini.ReadBool(section, prefix + "Bold", false))
        style |= fsBold;
    if (ini.ReadBool(section, prefix + "Italic", false))
        style |= fsItalic;
    if (ini.ReadBool(section, prefix + "UnderLine", false))
        style |= fsUnderline;
    if (ini.ReadBool(section, prefix + "StrikeOut", false))
        style |= fsStrikeOut;
    return style;
}

void writeFontStyle(ini::TCustomIniFile& ini, std::string_view section, const std::string& prefix, unsigned style)
{
    // The masked value converts to bool, so any set bit writes true; all four keys are always
    // written.
    ini.WriteBool(section, prefix + "Bold", style & fsBold);
    ini.WriteBool(section, prefix + "Italic", style & fsItalic);
    ini.WriteBool(section, prefix + "UnderLine", style & fsUnderline);
    ini.WriteBool(section, prefix + "StrikeOut", style & fsStrikeOut);
}

std::unique_ptr<TQKDrawObject> makeObject(int objType)
{
    // Unknown kinds give null, which LoadFromIni skips.
    switch (objType) {
    case otRect: return std::make_unique<TQKDrawRectObject>();
    case otText: return std::make_unique<TQKDrawTextObject>();
    case otDimLine: return std::make_unique<TQKDrawDimLineObject>();
    case otEllipse: return std::make_unique<TQKDrawEllipseObject>();
    default: return nullptr;
    }
}

void readObject(const ini::TCustomIniFile& ini, const std::string& sec, TQKDrawObject& o)
{
    o.LineMode = ini.ReadInteger(sec, "LineMode", 1);
    o.TextLocation = ini.ReadInteger(sec, "TextLocation", 1);
    o.Text = ini.ReadString(sec, "Text", "");
    o.Angle = ini.ReadInteger(sec, "Angle", 0);
    // A stored count above 4 is cut to 4; a smaller or negative count reads fewer points and
    // leaves the remaining slots as the new object holds them. Keys are numbered from 1, array
    // slots from 0.
    const int regCount = std::min(ini.ReadInteger(sec, "NumberOfRegPts", 4), kPointCount);
    for (int n = 1; n <= regCount; ++n) {
        o.RegPts[n - 1].X = ini.ReadInteger(sec, "RegPtsX" + std::to_string(n), 0);
        o.RegPts[n - 1].Y = ini.ReadInteger(sec, "RegPtsY" + std::to_string(n), 0);
    }
    const int realCount = std::min(ini.ReadInteger(sec, "NumberOfRealPts", 4), kPointCount);
    for (int n = 1; n <= realCount; ++n) {
        o.RealPts[n - 1].X = ini.ReadFloat(sec, "RealPtsX" + std::to_string(n), 0);
        o.RealPts[n - 1].Y = ini.ReadFloat(sec, "RealPtsY" + std::to_string(n), 0);
    }
    o.AnchorX = ini.ReadFloat(sec, "AnchorX", 0);
    o.AnchorY = ini.ReadFloat(sec, "AnchorY", 0);
    o.BrushStyle = readBrushStyle(ini, sec, "BrushStyle");
    o.BrushColor = ini.ReadInteger(sec, "BrushColor", 0);
    // A missing PenStyle reads as psClear, but a present name that matches nothing reads as
    // psSolid.
    o.PenStyle = NameToPenStyle(ini.ReadString(sec, "PenStyle", "psClear"));
    o.PenColor = ini.ReadInteger(sec, "PenColor", 0);
    TQKFont& font = o.GetFont();
    font.Name = ini.ReadString(sec, "FontName", "Arial");
    font.Color = ini.ReadInteger(sec, "FontColor", 0);
    font.Size = ini.ReadInteger(sec, "FontSize", 26);
    font.Style = readFontStyle(ini, sec, "Font");
    // A missing Visible key means visible.
    o.Visible = ini.ReadBool(sec, "Visible", true);
    o.Thick = ini.ReadBool(sec, "Thick", false);
}

void writeObject(ini::TCustomIniFile& ini, const std::string& sec, const TQKDrawObject& o)
{
    // ObjType goes first: LoadFromIni relies on its presence to decide whether a section holds an
    // object.
    ini.WriteInteger(sec, "ObjType", o.ObjType);
    ini.WriteInteger(sec, "LineMode", o.LineMode);
    ini.WriteInteger(sec, "TextLocation", o.TextLocation);
    ini.WriteString(sec, "Text", oneLine(o.Text));
    ini.WriteInteger(sec, "Angle", o.Angle);
    // Both counts are always written as 4, whatever was read, so each saved object carries all
    // four points of each kind.
    ini.WriteInteger(sec, "NumberOfRegPts", kPointCount);
    for (int n = 1; n <= kPointCount; ++n) {
        ini.WriteInteger(sec, "RegPtsX" + std::to_string(n), o.RegPts[n - 1].X);
        ini.WriteInteger(sec, "RegPtsY" + std::to_string(n), o.RegPts[n - 1].Y);
    }
    ini.WriteInteger(sec, "NumberOfRealPts", kPointCount);
    for (int n = 1; n <= kPointCount; ++n) {
        ini.WriteFloat(sec, "RealPtsX" + std::to_string(n), o.RealPts[n - 1].X);
        ini.WriteFloat(sec, "RealPtsY" + std::to_string(n), o.RealPts[n - 1].Y);
    }
    ini.WriteFloat(sec, "AnchorX", o.AnchorX);
    ini.WriteFloat(sec, "AnchorY", o.AnchorY);
    ini.WriteString(sec, "BrushStyle", brushName(o.BrushStyle));
    ini.WriteInteger(sec, "BrushColor", o.BrushColor);
    ini.WriteString(sec, "PenStyle", penName(o.PenStyle));
    ini.WriteInteger(sec, "PenColor", o.PenColor);
    const TQKFont& font = o.GetFont();
    ini.WriteString(sec, "FontName", oneLine(font.Name));
    ini.WriteInteger(sec, "FontColor", font.Color);
    ini.WriteInteger(sec, "FontSize", font.Size);
    writeFontStyle(ini, sec, "Font", font.Style);
    ini.WriteBool(sec, "Visible", o.Visible);
    ini.WriteBool(sec, "Thick", o.Thick);
}

// Sketch text ends each section with an empty line, the last one included.
std::string withClosingEmptyLine(std::string text)
{
    // Adds one CR LF unless the text already ends in an empty line; an empty text stays empty. A
    // text ending in a single CR LF thus gains the closing empty line.
    if (!text.empty() && !text.ends_with("\r\n\r\n"))
        text += "\r\n";
    return text;
}

}  // namespace

void BrushStyleToName(TBrushStyle style, std::string& name)
{
    // The enum value is the table index; a value out of range leaves name untouched.
    const auto i = size_t(style);
    if (i < kBrushNames.size())
        name = kBrushNames[i];
}

void PenStyleToName(TPenStyle style, std::string& name)
{
    const auto i = size_t(style);
    if (i < kPenNames.size())
        name = kPenNames[i];
}

bool NameToBrushStyle(std::string_view name, TBrushStyle& style)
{
    // Exact comparison in table order; on no match style keeps whatever the caller set.
    for (size_t i = 0; i < kBrushNames.size(); ++i) {
        if (name == kBrushNames[i]) {
            style = TBrushStyle(i);
            return true;
        }
    }
    return false;
}

TPenStyle NameToPenStyle(std::string_view name)
{
    // Both sides are uppercased as ASCII, so PSDASH or psdash gives psDash; an empty or unknown
    // name falls through to psSolid.
    const std::string wanted = text::upperAscii(name);
    for (size_t i = 0; i < kPenNames.size(); ++i) {
        if (wanted == text::upperAscii(kPenNames[i]))
            return TPenStyle(i);
    }
    return TPenStyle::psSolid;
}

void TQKDrawSurface::LoadFromIni(const ini::TCustomIniFile& ini)
{
    // Every canvas setting is overwritten, each with its own default when the key is missing;
    // StartSize is not in the text, so the Rescale below uses the surface's current StartSize.
    m_virtualSize = ini.ReadInteger(kCanvas, "VirtualSize", 960);
    m_unitsPerDot = ini.ReadFloat(kCanvas, "UnitsPerDOT", 24);
    m_showGrid = ini.ReadBool(kCanvas, "ShowGrid", true);
    m_joinObjects = ini.ReadBool(kCanvas, "JoinObjects", false);
    m_canvasZoom = ini.ReadFloat(kCanvas, "Canvas_Zoom", 100);
    CurrentBrushStyle = readBrushStyle(ini, kCanvas, "CurrentBrushStyle");
    CurrentBrushColor = ini.ReadInteger(kCanvas, "CurrentBrushColor", 0);
    CurrentPenStyle = NameToPenStyle(ini.ReadString(kCanvas, "CurrentPenStyle", "psSolid"));
    CurrentPenColor = ini.ReadInteger(kCanvas, "CurrentPenColor", 0);
    CurrentFont.Name = ini.ReadString(kCanvas, "CurrentFontName", "Arial");
    CurrentFont.Color = ini.ReadInteger(kCanvas, "CurrentFontColor", 0);
    CurrentFont.Size = ini.ReadInteger(kCanvas, "CurrentFontSize", 26);
    CurrentFont.Style = readFontStyle(ini, kCanvas, "CurrentFont");
    CurrentTextLocation = ini.ReadInteger(kCanvas, "CurrentTextLocation", 0);
    CurrentText = ini.ReadString(kCanvas, "CurrentText", "");
    CurrentAngle = ini.ReadInteger(kCanvas, "CurrentAngle", 0);
    // A thick pen is always solid, so a thick flag beside any other style is not taken.
    CurrentThick = CurrentPenStyle == TPenStyle::psSolid && ini.ReadBool(kCanvas, "CurrentThick", false);
    fScaleMode = ini.ReadBool(kCanvas, "fScaleMode", false);
    try {
        // Rescale repaints and notifies rescaled before any object is loaded.
        Rescale(true);
    } catch (const std::range_error&) {
        // A stored zoom or canvas size whose pixel size does not fit leaves the surface without
        // a pixel size; the objects still load, so the sketch can be printed and repaired.
        m_width = m_height = 0;
    }

    // Clear drops the old objects and resets the selected index. Reading stops at the first
    // section whose ObjType is -1 or missing, so a gap in the numbering ends the list.
    Clear();
    for (int i = 0;; ++i) {
        const std::string sec = std::to_string(i);
        const int objType = ini.ReadInteger(sec, "ObjType", -1);
        if (objType == -1)
            break;
        auto object = makeObject(objType);
        if (!object)
            continue;  // a kind this program does not know: keep the objects after it
        object->ObjType = objType;
        readObject(ini, sec, *object);
        m_objects.push_back(std::move(object));
    }
    Repaint();
}

void TQKDrawSurface::SaveToIni(ini::TCustomIniFile& ini) const
{
    // Writes the keys LoadFromIni reads; StartSize is not among them.
    ini.WriteInteger(kCanvas, "VirtualSize", m_virtualSize);
    ini.WriteFloat(kCanvas, "UnitsPerDOT", m_unitsPerDot);
    ini.WriteBool(kCanvas, "ShowGrid", m_showGrid);
    ini.WriteBool(kCanvas, "JoinObjects", m_joinObjects);
    ini.WriteFloat(kCanvas, "Canvas_Zoom", m_canvasZoom);
    ini.WriteString(kCanvas, "CurrentBrushStyle", brushName(CurrentBrushStyle));
    ini.WriteInteger(kCanvas, "CurrentBrushColor", CurrentBrushColor);
    ini.WriteString(kCanvas, "CurrentPenStyle", penName(CurrentPenStyle));
    ini.WriteInteger(kCanvas, "CurrentPenColor", CurrentPenColor);
    ini.WriteString(kCanvas, "CurrentFontName", oneLine(CurrentFont.Name));
    ini.WriteInteger(kCanvas, "CurrentFontColor", CurrentFont.Color);
    ini.WriteInteger(kCanvas, "CurrentFontSize", CurrentFont.Size);
    writeFontStyle(ini, kCanvas, "CurrentFont", CurrentFont.Style);
    ini.WriteInteger(kCanvas, "CurrentTextLocation", CurrentTextLocation);
    ini.WriteString(kCanvas, "CurrentText", oneLine(CurrentText));
    ini.WriteInteger(kCanvas, "CurrentAngle", CurrentAngle);
    ini.WriteBool(kCanvas, "CurrentThick", CurrentThick);
    ini.WriteBool(kCanvas, "fScaleMode", fScaleMode);

    // Each object also ends the list behind it; the next object's ObjType overwrites that.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        writeObject(ini, std::to_string(i), *m_objects[i]);
        // After the last object, section N with ObjType=-1 is what ends the list for LoadFromIni.
        ini.WriteInteger(std::to_string(i + 1), "ObjType", -1);
    }
}

void TQKDrawSurface::LoadFromText(std::string_view text)
{
    // Parses the text into an in-memory INI and loads from it, replacing every setting and object
    // on the surface.
    ini::TMemIniFile ini;
    ini.SetText(text);
    LoadFromIni(ini);
}

std::string TQKDrawSurface::SaveToText() const
{
    ini::TMemIniFile ini;
    SaveToIni(ini);
    // The in-memory text gets the closing empty line the sketch format ends its last section with.
    return withClosingEmptyLine(ini.GetText());
}

void TQKDrawSurface::LoadFromIniFile(const std::filesystem::path& FileName, int Mode)
{
    if (Mode == 0) {
        // A missing file reads as empty, so LoadFromIni then resets every setting to its default
        // and leaves the list empty.
        const ini::TMemIniFile ini(FileName);
        LoadFromIni(ini);
    }
    // Repaints in every mode, also when nothing was read.
    Repaint();
}

namespace {

// Puts back what the bitmap export changes, also when it fails.
struct ExportSettings {
    TQKDrawSurface& surface;
    // These initializers read through surface, so surface must stay the first member: members are
    // initialized in declaration order.
    int startSize = surface.StartSize();
    double canvasZoom = surface.Canvas_Zoom();
    bool showGrid = surface.ShowGrid();
    bool noPaint = surface.NoPaint;
    ~ExportSettings()
    {
        // NoPaint comes back first; each setter below rescales or repaints and may throw
        // std::range_error, which must not escape a destructor, so it is caught here.
        surface.NoPaint = noPaint;
        try {
            surface.SetShowGrid(showGrid);
            surface.SetCanvas_Zoom(canvasZoom);
            surface.SetStartSize(startSize);
        } catch (const std::range_error&) {
            // settings that had no pixel size before have none now either
        }
    }
};

}  // namespace

void TQKDrawSurface::SaveToIniFile(const std::filesystem::path& FileName, int, int Mode)
{
    if (Mode == 0) {
        // Opening the file first keeps the sections SaveToIni does not write; the text then gets
        // its closing empty line and UpdateFile writes it back.
        ini::TMemIniFile ini(FileName);
        SaveToIni(ini);
        ini.SetText(withClosingEmptyLine(ini.GetText()));
        ini.UpdateFile();
        return;
    }
    if (Mode != 1)
        return;

    constexpr int kSide = 300;
    {
        // Declared first in the block, so its destructor runs last, after the painter and images
        // are gone, and also when saving throws.
        ExportSettings restore{*this};
        NoPaint = true;  // the host shows nothing of the export settings
        // With StartSize 300 and Canvas_Zoom 100 the side is 100 / 100 × 300 = 300 pixels whenever
        // VirtualSize is at least 2, matching the image below.
        SetStartSize(kSide);
        SetCanvas_Zoom(100);
        SetShowGrid(false);
        DeselectAll();

        QImage whole(kSide, kSide, QImage::Format_RGB888);
        // White before drawing; DrawSketch then lays its own white sheet over the whole image.
        whole.fill(Qt::white);
        {
            QPainter painter(&whole);
            DrawSketch(painter);
        }
        // The bounds are taken after drawing at the export settings and widened by 2 pixels on
        // each side; the two-point QRect includes both corners.
        const SketchBox box = GetObjectsBounds();
        const QRect cut(QPoint(box.Left - 2, box.Top - 2), QPoint(box.Right + 2, box.Bottom + 2));
        const QImage part = whole.copy(cut);
        // A failed save throws out of this block, and restore still puts the settings back while
        // the exception unwinds.
        if (!part.save(QFile::decodeName(FileName.c_str()), "BMP"))
            throw std::runtime_error("Cannot write the bitmap " + FileName.string());
    }
}

}  // namespace sketch
