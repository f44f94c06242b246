#include "estimateprint/CoverLayout.h"

#include "datastore/Misc_Funcs.h"
#include "platform/db/Table.h"
#include "platform/image/ImageLoader.h"
#include "platform/report/TMemoBuf.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "printbase/FittedBitmap.h"
#include "sketch/Diag32.h"

#include <algorithm>
#include <memory>

namespace estimateprint {

void PrintCoverTitle(report::TBaseReport& Report, const std::string& Description, const CoverStyle& Style)
{
    Report.GotoXY(Report.MarginLeft(), Report.MarginTop() + 0.15);
    Report.SetFont(Style.fontName, 20);
    Report.SetBold(true);
    Report.PrintCenter(text::upperCp1252(Description), Report.PageWidth() / 2);
    Report.SetBold(false);
}

report::Rgb CoverBarGrey(int Shade)
{
    const report::Rgb v = report::Rgb(255 * (100 - std::clamp(Shade, 0, 100)) / 100);
    return v << 16 | v << 8 | v;
}

std::vector<double> PrintCoverFrames(report::TBaseReport& Report, const std::vector<CoverBlock>& Blocks,
                                     const CoverStyle& Style)
{
    const double left = Report.MarginLeft(), right = Report.PageWidth() - Report.MarginRight();
    const double centre = Report.PageWidth() / 2;
    Report.SetFont(Style.fontName, 16);
    Report.SetBrushStyle(report::BrushStyle::Solid);
    std::vector<double> tops;
    double y = Report.MarginTop() + kCoverTitleBand;
    for (const CoverBlock& b : Blocks) {
        tops.push_back(y);
        if (b.height <= 0)
            continue;
        Report.SetBrushColor(report::kWhite);
        Report.Rectangle(left, y, right, y + b.height);
        Report.SetBrushColor(CoverBarGrey(Style.shade));
        Report.Rectangle(left, y, right, y + kCoverBar);
        Report.SetBrushColor(report::kWhite);
        PrintBottomAligned(Report, centre, y + kCoverBar - 0.01, b.title, CoverAlign::Center);
        if (b.split)
            Report.Line(centre, y + kCoverBar, centre, y + b.height);
        y += b.height;
    }
    return tops;
}

void PrintBottomAligned(report::TBaseReport& Report, double X, double Y, const std::string& Text, CoverAlign Align)
{
    Report.GotoXY(X, Y - Report.FontDescent());
    switch (Align) {
    case CoverAlign::Left:
        Report.PrintLeft(Text, X);
        break;
    case CoverAlign::Right:
        Report.PrintRight(Text, X);
        break;
    case CoverAlign::Center:
        Report.PrintCenter(Text, X);
        break;
    }
}

double CoverFontHeight(const report::TBaseReport& Report)
{
    return Report.FontSize() / 72;
}

double CoverBlockHeight(double Minimum, int Rows)
{
    const double fontHeight = 10.0 / 72, gap = 0.07, below = 0.1;
    const double needed = kCoverBar + fontHeight + 0.05 + std::max(0, Rows - 1) * (fontHeight + gap) + below;
    return std::max(Minimum, needed);
}

CoverRows::CoverRows(report::TBaseReport& Report, double BlockTop, double FontHeight, double Gap, bool BottomAligned)
    : m_report(Report), m_y(BlockTop + kCoverBar + FontHeight + 0.05), m_step(FontHeight + Gap), m_bottom(BottomAligned)
{
}

void CoverRows::print(double X, const std::string& Text, CoverAlign Align)
{
    if (m_bottom) {
        PrintBottomAligned(m_report, X, m_y, Text, Align);
        return;
    }
    m_report.GotoXY(X, m_y);
    if (Align == CoverAlign::Left)
        m_report.PrintLeft(Text, X);
    else if (Align == CoverAlign::Right)
        m_report.PrintRight(Text, X);
    else
        m_report.PrintCenter(Text, X);
}

void CoverRows::left(double X, const std::string& Text)
{
    print(X, Text, CoverAlign::Left);
}

void CoverRows::right(double X, const std::string& Text)
{
    print(X, Text, CoverAlign::Right);
}

void CoverRows::center(double X, const std::string& Text)
{
    print(X, Text, CoverAlign::Center);
}

std::vector<CoverFact> BuildingFacts(db::TTable& Estimate)
{
    enum class As { Text, Count };
    static const struct {
        const char* label;
        const char* field;
        As as;
    } kFacts[] = {
        {"Type of Building:", "TypeOfRisk", As::Text},  {"Type of Foundation:", "Foundation", As::Text},
        {"Exterior Walls:", "ExteriorWall", As::Text},  {"Type of Roof:", "Roof", As::Text},
        {"Interior Walls:", "InteriorWall", As::Text},  {"Building Age:", "Age", As::Count},
        {"Age of Roof:", "RoofAge", As::Text},          {"Basement:", "Basement", As::Text},
        {"Elevated:", "Elevated", As::Text},            {"Number of Stories:", "Stories", As::Count},
        {"Number of Rooms:", "Rooms", As::Count},       {"Number of Baths:", "Baths", As::Count},
    };
    std::vector<CoverFact> facts;
    for (const auto& f : kFacts) {
        db::TField* field = Estimate.FindField(f.field);
        if (!field || field->IsNull())
            continue;
        facts.push_back({f.label, f.as == As::Count ? FormatFixed(field->AsFloat(), 1, 1) : field->AsString()});
    }
    return facts;
}

void PrintDotGrid(report::TBaseReport& Report, double Left, double Top, double Width, double Height)
{
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 30; ++i)
            PrintBottomAligned(Report, Left + i * Width / 29, Top + j * Height / 19, ".");
}

namespace {

// A picture row of the diagram table, fitted into the box from its top-left corner.
void printDiagramPicture(report::TBaseReport& Report, db::TTable& Diagrams, double Left, double Top, double Width,
                         double Height)
{
    db::TField* data = Diagrams.FindField("ImageData");
    if (!data || data->IsNull())
        return;
    const QByteArray bytes = data->AsBytes();
    if (bytes.isEmpty())
        return;
    QImage picture;
    try {
        picture = image::load(bytes);
    } catch (const std::exception&) {
        return;   // a damaged picture leaves its half of the block empty
    }
    if (picture.isNull() || Height <= 0)
        return;
    const double bw = picture.width(), bh = picture.height();
    double w = Width, h = Height;
    if (Width / Height > bw / bh)
        w = bw / bh * Height;
    else
        h = bh / bw * Width;
    PrintFittedBitmap(Report, picture, Left, Top, w, h);
}

// The diagram form loads (and converts) the sketch; it is closed on every way out.
void printDiagramSketch(report::TBaseReport& Report, int DiagramId, const std::string& DatabaseName, double Left,
                        double Top, double Width, double Height)
{
    auto form = std::make_unique<sketch::TForm_Diag32>(nullptr, DatabaseName, "Diags.db", DiagramId, nullptr);
    double side = Width, offset = 0;
    if (Height < Width) {
        offset = (Width - Height) / 2;
        side = Height;
    }
    try {
        Report.SetClipRect(Left + offset, Top, Left + offset + side, Top + side);
        sketch::StretchDrawDiagram(*form, Report, Left + offset, Top, side, side);
        Report.ResetClip();
    } catch (...) {
        Report.ResetClip();
        try {
            form->FormClose();
        } catch (const std::exception&) {
            // The drawing's failure is the one to report; the close has shown its own box.
        }
        throw;
    }
    form->FormClose();
}

}  // namespace

void PrintCoverBuildingInfo(report::TBaseReport& Report, db::TTable& Estimate, db::TTable* Diagrams, int DiagramId,
                            double L, double C, double W, double BlockTop, double SketchTop, double SketchHeight,
                            bool Pictures, const CoverStyle& Style)
{
    CoverRows r(Report, BlockTop, CoverFontHeight(Report), 0.07, true);
    for (const CoverFact& fact : BuildingFacts(Estimate)) {
        r.left(L + 0.1, fact.label);
        r.left(L + 1.6, fact.value);
        r.next();
    }
    PrintCoverSketch(Report, Diagrams, DiagramId, Estimate.DatabaseName(), C + 0.1, SketchTop, W / 2 - 0.2,
                     SketchHeight, Pictures);
    Report.SetFont(Style.fontName, 10);
}

void PrintCoverSketch(report::TBaseReport& Report, db::TTable* Diagrams, int DiagramId,
                      const std::string& DatabaseName, double Left, double Top, double Width, double Height,
                      bool Pictures)
{
    const bool found = DiagramId > 0 && Diagrams && Diagrams->Active() &&
                       Diagrams->Locate("UniqueTransaction", {db::Variant(DiagramId)});
    if (!found) {
        PrintDotGrid(Report, Left, Top, Width, Height);
        return;
    }
    db::TField* version = Diagrams->FindField("VersionID");
    const bool picture = version && !version->IsNull() && version->AsInteger() > 1;
    // A picture row holds no sketch: the diagram form would turn it into an empty one.
    if (picture) {
        if (Pictures)
            printDiagramPicture(Report, *Diagrams, Left, Top, Width, Height);
        return;
    }
    printDiagramSketch(Report, DiagramId, DatabaseName, Left, Top, Width, Height);
}

std::string FormatCounts(const std::string& Warning, std::initializer_list<int> Numbers)
{
    std::string out;
    auto next = Numbers.begin();
    for (std::size_t i = 0; i < Warning.size(); ++i) {
        if (Warning.compare(i, 2, "%d") == 0 && next != Numbers.end()) {
            out += std::to_string(*next++);
            ++i;
            continue;
        }
        out += Warning[i];
    }
    return out;
}

void PrintCoverComments(report::TBaseReport& Report, const std::string& Notes, double Left, double Right,
                        double BlockTop, double BlockHeight, const CoverStyle& Style, const std::string& Warning)
{
    report::TMemoBuf memo;
    memo.SetBaseReport(&Report);
    memo.SetText(Notes);
    memo.SetPrintStart(Left);
    memo.SetPrintEnd(Right);
    auto room = [&] {
        const double lh = Report.LineHeight();
        return lh > 0 ? (BlockHeight - (lh + kCoverBar)) / lh : 0.0;
    };
    // The blocks after this one print at 10 point, also when this one fails.
    struct TenPoint {
        report::TBaseReport& report;
        const std::string& font;
        ~TenPoint() { report.SetFont(font, 10); }
    } restore{Report, Style.fontName};
    Report.SetFont(Style.fontName, 10);
    double lines = room();
    int needed = Report.MemoLines(memo);
    if (needed > lines) {
        Report.SetFont(Style.fontName, 8);
        lines = room();
        needed = Report.MemoLines(memo);
        if (needed > lines)
            ui::messageBox(FormatCounts(Warning, {needed, int(lines)}), "Warning", ui::Icon::Warning,
                           ui::Buttons::Ok);
    }
    // Printed line by line at their places: a memo printed with new lines would start a page
    // when the block ends near the bottom margin.
    const int count = std::min(needed, std::max(0, int(lines)));
    double y = BlockTop + kCoverBar + CoverFontHeight(Report) + 0.05;
    for (int n = 0; n < count; ++n) {
        bool eol = false;
        const std::string line = Report.GetMemoLine(memo, eol);
        PrintBottomAligned(Report, Left, y, line);
        y += Report.LineHeight();
    }
}

}  // namespace estimateprint
