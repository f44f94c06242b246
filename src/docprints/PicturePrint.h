// Pictures on report pages, shared by the photo sheet, scanned document and diagram prints.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace report {
class TBaseReport;
}

namespace docprints {

// The picture stretched into (Left, Top) - (Left + w x s, Top + h x s) with s the smaller of
// MaxWidth / w and MaxHeight / h: its aspect kept, at the frame's top left. Returns the bottom
// edge it was drawn to.
double DrawPictureFitted(report::TBaseReport& Report, const QImage& Picture, double Left, double Top,
                         double MaxWidth, double MaxHeight);

// The size a photo is reduced to for small PDF output: unchanged unless both sides pass 640 x 480
// (480 x 640 upright); otherwise fitted within 640 x 480 (480 x 640 when not wider than high),
// aspect kept.
QSize DownsampledSize(QSize Size);

// A picture that cannot be printed: the frame's outline and "Picture cannot be printed: " with
// the reason, wrapped within the frame, in the report's current font size.
void PrintUnreadablePicture(report::TBaseReport& Report, const QString& Reason, double Left, double Top,
                            double Width, double Height);

}  // namespace docprints
