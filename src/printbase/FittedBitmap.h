// A picture drawn into a box of a report page with its proportions kept, shared by the prints
// that place photos and picture diagrams. UI thread only, like the report engine.
#pragma once

#include <QImage>

namespace report {
class TBaseReport;
}

// Draws Bitmap with its top-left corner at (Left, Top), in report inches. Both sides above 0:
// stretched into Width x Height. Height 0 or less: Height follows from Width and the bitmap's
// proportions. Width 0 or less: Width follows from Height, and while it would be wider than
// 6 in the height shrinks in steps of 0.01 in (700 x 200 pixels at Height 2 are drawn 1.71 in
// high and 5.985 in wide). A null bitmap draws nothing.
void PrintFittedBitmap(report::TBaseReport& Report, const QImage& Bitmap, double Left, double Top, double Width,
                       double Height);
