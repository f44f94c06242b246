#include "sketch/QKDrawSurface.h"

#include "SketchTestSupport.h"
#include "TestSupport.h"

#include "platform/ini/IniFiles.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace sketch;

namespace {

std::string crlf(std::string_view lines)
{
    std::string out;
    for (char c : lines) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// One object of each kind with every stored field away from its default.
void fillSketch(TQKDrawSurface& s)
{
    s.LoadFromText("");
    s.SetStartSize(600);
    s.SetVirtualSize(1200);
    s.SetUnitsPerDOT(12.5);
    s.SetShowGrid(false);
    s.SetJoinObjects(true);
    s.SetCanvas_Zoom(40);
    s.CurrentBrushStyle = TBrushStyle::bsDiagCross;
    s.CurrentBrushColor = 0x123456;
    s.CurrentPenStyle = TPenStyle::psSolid;
    s.CurrentPenColor = clBlue;
    s.CurrentFont = {"Times New Roman", clRed, 14, fsBold | fsStrikeOut};
    s.CurrentTextLocation = -7;
    s.CurrentText = "Bedroom \x93" "2\x94";  // cp1252 quotes
    s.CurrentAngle = 90;
    s.CurrentThick = true;
    s.fScaleMode = true;

    auto rect = std::make_unique<TQKDrawRectObject>();
    rect->SetPoints(100.25, 100, 200, 150.125);
    rect->BrushStyle = TBrushStyle::bsHorizontal;
    rect->BrushColor = clGreen;
    rect->PenStyle = TPenStyle::psDashDotDot;
    rect->PenColor = clGray;
    rect->Visible = true;
    rect->Thick = true;
    rect->AnchorX = 0.1;
    rect->AnchorY = 1e20;
    rect->RegPts = {{{1, 2}, {3, 4}, {-5, 6}, {7, 8}}};
    rect->RealPts[2] = {100.25, 150.125};
    rect->RealPts[3] = {200, 100};
    s.AddObject(std::move(rect));

    auto text = std::make_unique<TQKDrawTextObject>();
    text->SetPoints(50, 60, 0, 0);
    text->Text = "Living room";
    text->Angle = 200;
    text->SetFont({"Arial", 0x00FF00, 9, fsItalic | fsUnderline});
    text->BrushStyle = TBrushStyle::bsSolid;
    text->BrushColor = clWhite;
    s.AddObject(std::move(text));

    auto line = std::make_unique<TQKDrawDimLineObject>();
    line->SetPoints(0, 0, 150.4, 0);
    line->LineMode = 4;
    line->TextLocation = -15;
    line->Text = "Porch";
    line->Visible = true;
    s.AddObject(std::move(line));

    auto ellipse = std::make_unique<TQKDrawEllipseObject>();
    ellipse->SetPoints(300, 300, 360, 330);
    ellipse->BrushStyle = TBrushStyle::bsBDiagonal;
    ellipse->PenStyle = TPenStyle::psInsideFrame;
    ellipse->Visible = true;
    s.AddObject(std::move(ellipse));
}

void expectSameObject(const TQKDrawObject& a, const TQKDrawObject& b)
{
    EXPECT_EQ(typeid(a), typeid(b));
    EXPECT_EQ(a.ObjType, b.ObjType);
    EXPECT_EQ(a.LineMode, b.LineMode);
    EXPECT_EQ(a.TextLocation, b.TextLocation);
    EXPECT_EQ(a.Text, b.Text);
    EXPECT_EQ(a.Angle, b.Angle);
    EXPECT_EQ(a.RegPts, b.RegPts);
    EXPECT_EQ(a.RealPts, b.RealPts);
    EXPECT_EQ(a.AnchorX, b.AnchorX);
    EXPECT_EQ(a.AnchorY, b.AnchorY);
    EXPECT_EQ(a.BrushStyle, b.BrushStyle);
    EXPECT_EQ(a.BrushColor, b.BrushColor);
    EXPECT_EQ(a.PenStyle, b.PenStyle);
    EXPECT_EQ(a.PenColor, b.PenColor);
    EXPECT_EQ(a.GetFont(), b.GetFont());
    EXPECT_EQ(a.Visible, b.Visible);
    EXPECT_EQ(a.Thick, b.Thick);
}

}  // namespace

TEST(SketchText, WriteThenReadGivesBackEveryStoredField)
{
    TQKDrawSurface written;
    fillSketch(written);
    const std::string text = written.SaveToText();

    TQKDrawSurface read;
    read.SetStartSize(600);
    read.LoadFromText(text);
    EXPECT_EQ(read.VirtualSize(), 1200);
    EXPECT_EQ(read.UnitsPerDOT(), 12.5);
    EXPECT_FALSE(read.ShowGrid());
    EXPECT_TRUE(read.JoinObjects());
    EXPECT_EQ(read.Canvas_Zoom(), 40);
    EXPECT_EQ(read.Width(), 1500);  // rescaled from the new settings
    EXPECT_EQ(read.CurrentBrushStyle, TBrushStyle::bsDiagCross);
    EXPECT_EQ(read.CurrentBrushColor, 0x123456);
    EXPECT_EQ(read.CurrentPenStyle, TPenStyle::psSolid);
    EXPECT_EQ(read.CurrentPenColor, clBlue);
    EXPECT_EQ(read.CurrentFont, written.CurrentFont);
    EXPECT_EQ(read.CurrentTextLocation, -7);
    EXPECT_EQ(read.CurrentText, written.CurrentText);
    EXPECT_EQ(read.CurrentAngle, 90);
    EXPECT_TRUE(read.CurrentThick);
    EXPECT_TRUE(read.fScaleMode);

    ASSERT_EQ(read.ObjCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectSameObject(*read.GetObjects()[i], *written.GetObjects()[i]);
    }
    EXPECT_EQ(read.SaveToText(), text);
}

TEST(SketchText, WrittenTextKeyByKey)
{
    TQKDrawSurface s;
    s.LoadFromText("");
    auto line = std::make_unique<TQKDrawDimLineObject>();
    line->SetPoints(0.1, 2, 150.4, 1e-5);
    line->LineMode = 1;
    line->Visible = true;
    s.AddObject(std::move(line));

    const std::string want = crlf(
        "[Canvas]\n"
        "VirtualSize=960\n"
        "UnitsPerDOT=24\n"
        "ShowGrid=1\n"
        "JoinObjects=0\n"
        "Canvas_Zoom=100\n"
        "CurrentBrushStyle=bsClear\n"
        "CurrentBrushColor=0\n"
        "CurrentPenStyle=psSolid\n"
        "CurrentPenColor=0\n"
        "CurrentFontName=Arial\n"
        "CurrentFontColor=0\n"
        "CurrentFontSize=26\n"
        "CurrentFontBold=0\n"
        "CurrentFontItalic=0\n"
        "CurrentFontUnderLine=0\n"
        "CurrentFontStrikeOut=0\n"
        "CurrentTextLocation=0\n"
        "CurrentText=\n"
        "CurrentAngle=0\n"
        "CurrentThick=0\n"
        "fScaleMode=0\n"
        "\n"
        "[0]\n"
        "ObjType=4\n"
        "LineMode=1\n"
        "TextLocation=0\n"
        "Text=\n"
        "Angle=0\n"
        "NumberOfRegPts=4\n"
        "RegPtsX1=0\nRegPtsY1=0\nRegPtsX2=0\nRegPtsY2=0\nRegPtsX3=0\nRegPtsY3=0\nRegPtsX4=0\nRegPtsY4=0\n"
        "NumberOfRealPts=4\n"
        "RealPtsX1=0.1\nRealPtsY1=2\nRealPtsX2=150.4\nRealPtsY2=1E-5\n"
        "RealPtsX3=0\nRealPtsY3=0\nRealPtsX4=0\nRealPtsY4=0\n"
        "AnchorX=0\n"
        "AnchorY=0\n"
        "BrushStyle=bsSolid\n"
        "BrushColor=0\n"
        "PenStyle=psSolid\n"
        "PenColor=0\n"
        "FontName=Arial\n"
        "FontColor=0\n"
        "FontSize=8\n"
        "FontBold=0\n"
        "FontItalic=0\n"
        "FontUnderLine=0\n"
        "FontStrikeOut=0\n"
        "Visible=1\n"
        "Thick=0\n"
        "\n"
        "[1]\n"
        "ObjType=-1\n"
        "\n");
    EXPECT_EQ(s.SaveToText(), want);
}

TEST(SketchText, ThreeObjectsEndWithATerminatorAndReadingStopsThere)
{
    TQKDrawSurface s;
    fillSketch(s);
    s.GetObjects().pop_back();
    const std::string text = s.SaveToText();
    ini::TMemIniFile ini;
    ini.SetText(text);
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"Canvas", "0", "1", "2", "3"}));
    std::vector<std::string> keys;
    ini.ReadSection("3", keys);
    EXPECT_EQ(keys, std::vector<std::string>{"ObjType"});
    EXPECT_EQ(ini.ReadString("3", "ObjType", ""), "-1");

    // A stray object after the terminator is not read.
    TQKDrawSurface read;
    read.LoadFromText(text + crlf("[4]\nObjType=2\n"));
    EXPECT_EQ(read.ObjCount(), 3);

    TQKDrawSurface empty;
    empty.LoadFromText("");
    EXPECT_EQ(empty.SaveToText().find("[0]"), std::string::npos);
}

TEST(SketchText, EmptyTextReadsAsABlankSketchWithTheDefaults)
{
    TQKDrawSurface s;
    fillSketch(s);
    s.LoadFromText("");  // nothing of the previous sketch survives
    EXPECT_EQ(s.ObjCount(), 0);
    EXPECT_EQ(s.VirtualSize(), 960);
    EXPECT_EQ(s.UnitsPerDOT(), 24);
    EXPECT_TRUE(s.ShowGrid());
    EXPECT_FALSE(s.JoinObjects());
    EXPECT_EQ(s.Canvas_Zoom(), 100);
    EXPECT_EQ(s.CurrentBrushStyle, TBrushStyle::bsClear);
    EXPECT_EQ(s.CurrentPenStyle, TPenStyle::psSolid);
    EXPECT_EQ(s.CurrentPenColor, clBlack);
    EXPECT_EQ(s.CurrentFont, (TQKFont{"Arial", 0, 26, 0}));
    EXPECT_EQ(s.CurrentText, "");
    EXPECT_FALSE(s.CurrentThick);
    EXPECT_FALSE(s.fScaleMode);

    s.LoadFromText(crlf("[0]\nText=no type\n"));
    EXPECT_EQ(s.ObjCount(), 0);
}

TEST(SketchText, HandMadeObjectSectionTakesTheObjectDefaults)
{
    TQKDrawSurface s;
    s.LoadFromText(crlf("[0]\nObjType=4\nRealPtsX2=nonsense\nFontSize=big\n"));
    ASSERT_EQ(s.ObjCount(), 1);
    const TQKDrawObject& o = *s.GetObjects()[0];
    EXPECT_NE(dynamic_cast<const TQKDrawDimLineObject*>(&o), nullptr);
    EXPECT_EQ(o.LineMode, 1);
    EXPECT_EQ(o.TextLocation, 1);
    EXPECT_EQ(o.PenStyle, TPenStyle::psClear);
    EXPECT_EQ(o.BrushStyle, TBrushStyle::bsClear);
    EXPECT_EQ(o.RealPts[1].X, 0);
    EXPECT_EQ(o.GetFont(), (TQKFont{"Arial", 0, 26, 0}));
    EXPECT_TRUE(o.Visible);
    EXPECT_FALSE(o.Thick);
}

TEST(SketchText, CanvasFlagsAndStyleNames)
{
    TQKDrawSurface s;
    s.LoadFromText(crlf("[canvas]\ncurrentthick=1\nCurrentPenStyle=psDot\n"
                        "CurrentFontBold=1\nCurrentFontItalic=7\n"));
    EXPECT_FALSE(s.CurrentThick);  // thick only with the solid pen
    EXPECT_EQ(s.CurrentPenStyle, TPenStyle::psDot);
    EXPECT_EQ(s.CurrentFont.Style, unsigned(fsBold | fsItalic));

    s.LoadFromText(crlf("[Canvas]\nCurrentThick=1\n"));
    EXPECT_TRUE(s.CurrentThick);

    EXPECT_EQ(NameToPenStyle("psdash"), TPenStyle::psDash);
    EXPECT_EQ(NameToPenStyle("PSDASHDOTDOT"), TPenStyle::psDashDotDot);
    EXPECT_EQ(NameToPenStyle("dotted"), TPenStyle::psSolid);
    TBrushStyle b = TBrushStyle::bsCross;
    EXPECT_FALSE(NameToBrushStyle("bssolid", b));
    EXPECT_EQ(b, TBrushStyle::bsCross);
    EXPECT_TRUE(NameToBrushStyle("bsFDiagonal", b));
    EXPECT_EQ(b, TBrushStyle::bsFDiagonal);
    std::string name = "kept";
    BrushStyleToName(TBrushStyle(42), name);
    EXPECT_EQ(name, "kept");
    PenStyleToName(TPenStyle::psInsideFrame, name);
    EXPECT_EQ(name, "psInsideFrame");

    s.LoadFromText(crlf("[0]\nObjType=2\nBrushStyle=bssolid\n"));
    EXPECT_EQ(s.GetObjects()[0]->BrushStyle, TBrushStyle::bsClear);
}

TEST(SketchText, UnknownKindsAndExtraPointsAreSkipped)
{
    TQKDrawSurface s;
    s.LoadFromText(crlf("[0]\nObjType=9\n"
                        "[1]\nObjType=5\nNumberOfRealPts=6\nRealPtsX1=1\nRealPtsX4=4\nRealPtsX5=5\n"
                        "NumberOfRegPts=2\nRegPtsX1=7\nRegPtsX3=9\n"
                        "[2]\nObjType=-1\n"));
    ASSERT_EQ(s.ObjCount(), 1);
    const TQKDrawObject& o = *s.GetObjects()[0];
    EXPECT_EQ(o.ObjType, otEllipse);
    EXPECT_EQ(o.RealPts[0].X, 1);
    EXPECT_EQ(o.RealPts[3].X, 4);
    EXPECT_EQ(o.RegPts[0].X, 7);
    EXPECT_EQ(o.RegPts[2].X, 0);  // beyond the stated count
}

TEST(SketchText, LineBreaksInTextsAreStoredAsBlanks)
{
    TQKDrawSurface s;
    s.LoadFromText("");
    auto text = std::make_unique<TQKDrawTextObject>();
    text->Text = "two\r\nlines";
    s.AddObject(std::move(text));
    TQKDrawSurface read;
    read.LoadFromText(s.SaveToText());
    ASSERT_EQ(read.ObjCount(), 1);
    EXPECT_EQ(read.GetObjects()[0]->Text, "two  lines");
}

TEST(SketchText, UnplaceableCanvasSettingsStillLoadTheObjects)
{
    TQKDrawSurface s;
    s.SetStartSize(600);
    s.LoadFromText(crlf("[Canvas]\nCanvas_Zoom=0\n[0]\nObjType=2\n"));
    EXPECT_EQ(s.ObjCount(), 1);
    EXPECT_EQ(s.Width(), 0);
}

TEST(SketchFile, SaveKeepsForeignSectionsAndLoadReadsItBack)
{
    testsupport::ScratchDir dir;
    const auto file = dir / "QJV1.tmp";
    testsupport::writeFile(file, "[Other]\r\nKey=Value\r\n");
    TQKDrawSurface s;
    fillSketch(s);
    s.SaveToIniFile(file, 0, 0);
    const std::string saved = testsupport::readFile(file);
    EXPECT_EQ(saved.rfind("[Other]\r\nKey=Value\r\n", 0), 0u);
    EXPECT_TRUE(saved.ends_with("ObjType=-1\r\n\r\n"));

    TQKDrawSurface read;
    int repaints = 0;
    read.repaintRequested = [&] { ++repaints; };
    read.LoadFromIniFile(file, 0);
    EXPECT_EQ(read.ObjCount(), 4);
    read.LoadFromIniFile(file, 3);  // reads nothing, repaints
    EXPECT_EQ(read.ObjCount(), 4);
    EXPECT_GT(repaints, 0);

    s.SaveToIniFile(dir / "nothing.ini", 0, 7);
    EXPECT_FALSE(std::filesystem::exists(dir / "nothing.ini"));
}

TEST(SketchFile, BitmapExportCutsTheObjectsFromAThreeHundredPixelDrawing)
{
    testsupport::ScratchDir dir;
    TQKDrawSurface s;
    s.LoadFromText("");
    s.SetStartSize(600);
    s.SetVirtualSize(1200);  // 0.25 pixel per inch in the 300-pixel export
    auto rect = std::make_unique<TQKDrawRectObject>();
    rect->SetPoints(400, 400, 800, 600);
    rect->Visible = true;
    rect->PenStyle = TPenStyle::psSolid;
    rect->Selected = true;
    s.AddObject(std::move(rect));

    s.SaveToIniFile(dir / "out.bmp", 0, 1);
    QImage image(QString::fromStdString((dir / "out.bmp").string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(105, 55));  // 100 by 50 pixels, 2 more on every side, edges in
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(s.Width(), 600);  // settings put back
    EXPECT_FALSE(s.GetObjects()[0]->Selected);
}
