#include "docprints/PicturePrint.h"

#include "platform/report/TBaseReport.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace docprints {

double DrawPictureFitted(report::TBaseReport& Report, const QImage& Picture, double Left, double Top,
                         double MaxWidth, double MaxHeight)
{
    if (Picture.isNull() || Picture.width() <= 0 || Picture.height() <= 0)
        return Top;
    const double scale = std::min(MaxWidth / Picture.width(), MaxHeight / Picture.height());
    const double bottom = Top + Picture.height() * scale;
    Report.PrintBitmapRect(Left, Top, Left + Picture.width() * scale, bottom, Picture);
    return bottom;
}

QSize DownsampledSize(QSize Size)
{
    const int w = Size.width(), h = Size.height();
    if ((w <= 640 || h <= 480) && (h <= 640 || w <= 480))
        return Size;
    const QSize box = w > h ? QSize(640, 480) : QSize(480, 640);
    const double scale = std::min(double(box.width()) / w, double(box.height()) / h);
    return QSize(std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))));
}

void PrintUnreadablePicture(report::TBaseReport& Report, const QString& Reason, double Left, double Top,
                            double Width, double Height)
{
    const report::PenSpec pen = Report.Pen();
    const report::BrushSpec brush = Report.Brush();
    Report.SetPenColor(report::kBlack);
    Report.SetPenWidth(1);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetBrushStyle(report::BrushStyle::Clear);
    Report.Rectangle(Left, Top, Left + Width, Top + Height);
    Report.SetPenSpec(pen);
    Report.SetBrushSpec(brush);

    // Word-wrapped inside the frame, as many lines as fit.
    const std::string message = "Picture cannot be printed: " + text::fromQString(Reason);
    const double inset = 0.08;
    const double maxWidth = Width - 2 * inset;
    const double line = Report.FontHeight();
    std::istringstream words(message);
    std::string word, current;
    double y = Top + inset + line;
    auto flush = [&] {
        if (!current.empty() && y <= Top + Height - inset)
            Report.PrintXY(Left + inset, y, current);
        current.clear();
        y += line;
    };
    while (words >> word) {
        const std::string candidate = current.empty() ? word : current + " " + word;
        if (!current.empty() && Report.TextWidth(candidate) > maxWidth)
            flush();
        current = current.empty() ? word : current + " " + word;
    }
    flush();
}

}  // namespace docprints
