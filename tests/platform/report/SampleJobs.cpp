#include "SampleJobs.h"

#include "platform/report/Code39Barcode.h"
#include "platform/report/TBaseReport.h"

#include <QImage>
#include <string>

namespace reporttest {

report::Document everyPrimitiveDocument()
{
    using namespace report;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ReportJob job;
    job.OnPrintHeader = [](TBaseReport &r) {
        r.SetFont("Arial", 12);
        r.SetBold(true);
        r.PrintLeft("HEADER " + std::to_string(r.CurrentPage()), r.MarginLeft());
        r.SetBold(false);
        r.NewLine();
    };
    job.OnPrintFooter = [](TBaseReport &r) {
        r.PushFont();
        r.SetFont("Arial", 8);
        r.GotoXY(r.MarginLeft(), r.PageHeight() - 0.3);
        r.PrintLeft("FOOTER " + std::to_string(r.CurrentPage()), r.MarginLeft());
        r.PopFont();
    };
    job.OnPrint = [&](TBaseReport &r) {
        r.SetFont("Arial", 10);
        r.PrintLeft("Left text", 1);
        r.PrintRight("Right text", 7.5);
        r.PrintCenter("Centre text", 4.25);
        r.NewLine();
        r.SetPenColor(0x0000FF);
        r.SetPenWidth(6);
        r.Line(0.5, 2, 8, 2);
        r.SetPenStyle(PenStyle::Dash);
        r.MoveTo(0.5, 2.1);
        r.LineTo(8, 2.1);
        r.SetPenStyle(PenStyle::Solid);
        r.SetBrushColor(0xDDDDDD);
        r.SetBrushStyle(BrushStyle::Solid);
        r.Rectangle(1, 2.5, 2, 3);
        r.SetBrushStyle(BrushStyle::DiagCross);
        r.RoundRect(2.5, 2.5, 3.5, 3, 0.2, 0.2);
        r.SetBrushStyle(BrushStyle::Clear);
        r.Ellipse(4, 2.5, 5, 3);
        r.Arc(5.5, 2.5, 6.5, 3.5, 6.5, 3, 6, 2.5);
        r.SetBrushStyle(BrushStyle::Horizontal);
        r.Chord(1, 4, 2, 5, 2, 4.5, 1, 4.5);
        r.SetBrushStyle(BrushStyle::Solid);
        r.SetBrushColor(0x00FF00);
        r.Pie(2.5, 4, 3.5, 5, 3.5, 4.5, 3, 4);
        r.Polygon({{4, 4}, {5, 4}, {4.5, 5}});
        r.PolyLine({{5.5, 4}, {6, 5}, {6.5, 4}});
        r.SetBrushColor(0x000000);
        r.FillRect(7, 4, 7.5, 4.5);
        r.PrintBitmapRect(1, 5.5, 2, 6.5, picture);
        r.SetClipRect(2.5, 5.5, 3.5, 6.5);
        r.SetBrushColor(0xFF00FF);
        r.FillRect(2, 5, 4, 7);
        r.SetClipEllipse(4, 5.5, 5, 6.5);
        r.FillRect(3.5, 5, 5.5, 7);
        r.SetClipPolygon({{5.5, 5.5}, {6.5, 5.5}, {6, 6.5}});
        r.FillRect(5, 5, 7, 7);
        r.ResetClip();
        Code39Barcode barcode;
        barcode.setText("Claim-42");
        barcode.setBarHeight(0.125);
        barcode.print(r, 1, 7);
        r.NewPage();
        r.SetFont("Times New Roman", 14);
        r.SetItalic(true);
        r.SetUnderline(true);
        r.PrintLeft("Second page", 1);
        r.SetItalic(false);
        r.SetUnderline(false);
        r.SetFontRotation(90);
        r.PrintXY(1, 5, "Rotated");
        r.SetFontRotation(0);
        r.SetTextBKMode(TextBKMode::Opaque);
        r.SetBackgroundColor(0xFFFF00);
        r.SetFontColor(0x800000);
        r.SetStrikeout(true);
        r.PrintXY(3, 5, "Opaque");
        // Squares with a square inside: a hole by the alternate rule, filled by the winding one.
        r.SetBrushColor(0x0000FF);
        r.SetBrushStyle(BrushStyle::Solid);
        for (const auto &[left, rule] : {std::pair{5.0, cmd::FillRule::Alternate}, {6.5, cmd::FillRule::Winding}}) {
            auto square = [&](double inset) {
                return std::vector<PointIn>{{left + inset, 7 + inset}, {left + 1 - inset, 7 + inset},
                                            {left + 1 - inset, 8 - inset}, {left + inset, 8 - inset}};
            };
            r.PolyPolygon({square(0), square(0.25)}, rule);
        }
    };
    return job.run();
}

}  // namespace reporttest
