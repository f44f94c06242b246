#include "printbase/FittedBitmap.h"

#include "platform/report/TBaseReport.h"

void PrintFittedBitmap(report::TBaseReport& Report, const QImage& Bitmap, double Left, double Top, double Width,
                       double Height)
{
    if (Bitmap.isNull() || (Width <= 0 && Height <= 0))
        return;
    const double aspect = double(Bitmap.height()) / Bitmap.width();
    if (Width > 0 && Height <= 0)
        Height = Width * aspect;
    if (Width <= 0) {
        // Narrowed until it fits 6 in across.
        Width = Height / aspect;
        while (Width > 6 && Height > 0.01) {
            Height -= 0.01;
            Width = Height / aspect;
        }
    }
    Report.PrintBitmapRect(Left, Top, Left + Width, Top + Height, Bitmap);
}
