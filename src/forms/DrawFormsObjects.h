// The stored kinds of form items (FORMITEM.DB rows of one form of FORM.DB): the page, its
// margins, field boxes, lines, static and dynamic texts, static and dynamic images. A form's
// rows load into a tree (LoadFormItems) and each item writes its row back (SaveToRecord). The
// tree prints on the current report (inches) and draws its overlay (input frames, images) on
// the current preview's image (pixels at the preview's zoom).
//
// Everything in a claim's tables is outside input: coordinates, pen widths, font sizes and
// images out of any sensible range print what can be printed, or nothing for that item.
//
// The current report and preview are engine globals set by the callers; UI thread only.
#pragma once

#include "forms/DrawRect.h"
#include "platform/report/PageModel.h"
#include "platform/report/TMemoBuf.h"

#include <QByteArray>
#include <QImage>
#include <memory>
#include <stdexcept>
#include <string>

namespace report {
class TBaseReport;
}

namespace forms {

// Item kinds (FORMITEM.DB ItemType).
enum : std::uint8_t {
    itPage = 0,
    itMargins = 1,
    itField = 2,
    itLine = 3,
    itStaticText = 4,
    itDynamicText = 5,
    itStaticImage = 6,
    itDynamicImage = 7,
};

// The structural errors of LoadFormItems.
class EFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pen modes of the preview canvas: Copy draws the pen colour, Xor inverts what lies under the
// pen by it (drawing twice restores the image), Nop draws nothing.
enum class TCanvasPenMode { Copy, Xor, Nop };

struct TCanvasPen {
    std::uint32_t Color = 0;   // Windows colour, 0x00BBGGRR
    report::PenStyle Style = report::PenStyle::Solid;
    TCanvasPenMode Mode = TCanvasPenMode::Copy;
    int Width = 1;
};

// The current preview: the page image the overlay draws on (null: no canvas), its zoom in
// percent and the pen of its canvas.
struct TFormPreview {
    QImage Image;
    double ZoomFactor = 100;
    TCanvasPen Pen;
};

// The dotted blue pen of the input frames.
const TCanvasPen &DottedPen();

void SetCurrentPreview(TFormPreview *Preview);
void SetCurrentReport(report::TBaseReport *Report);
TFormPreview *CurrentPreview();
report::TBaseReport *CurrentReport();

// Screen pixels per inch of the preview (96 until set).
void SetScreenPixelsPerInch(double PixelsPerInch);
double ScreenPixelsPerInch();

// Inches at the current preview's zoom (100 without one) to screen pixels, half to even; far
// values stop at the integer range.
int InchesToPixels(double Inches);
double PixelsToInches(double Pixels);

// A rectangle outline in pixels on the current preview's canvas with the canvas's pen.
void DrawItemFrame(int Left, int Top, int Right, int Bottom);

// Static text placement on the report: the line's top or bottom edge and the print span.
struct TTextPlacement {
    enum class Line { NotSet, TopAt, BottomAt };
    Line LineKind = Line::NotSet;
    double LineY = 0;
    bool SpanSet = false;
    double Start = 0, End = 0;
};
TTextPlacement StaticTextPlacement(int Angle, double OX, double OY, double W, double H);

// Lines of an item H inches high at a line height: Trunc(H / height), at least 1.
int MemoLineCap(double Height, double LineHeight);

// ---- Item kinds -------------------------------------------------------------------------------

class TDrawPage : public TDrawRoot {
public:
    TDrawPage();
    TDrawPage(db::TTable *Dataset, int FormId);
    void LoadFromRecord() override;
    void SaveToRecord() override;
    void Print() override;
};

class TPageMargins : public THandleRect {
public:
    TPageMargins();
    TPageMargins(db::TTable *Dataset, int FormId);
    void LoadFromRecord() override;
    void SaveToRecord() override;
    void Print() override;
};

class TDrawField : public THandleRect {
public:
    TDrawField();
    TDrawField(db::TTable *Dataset, int FormId);
    void LoadFromRecord() override;
    void SaveToRecord() override;
};

class TDrawLine : public THandleRect {
public:
    TDrawLine();
    TDrawLine(db::TTable *Dataset, int FormId);
    std::int32_t PenStyle = 0;
    // Dots of the 600 dpi device; negative: hundredths of an inch.
    std::int32_t PenWidth = 1;
    // Near the segment, not its bounding box.
    bool ContainsXY(float X, float Y) override;
    void LoadFromRecord() override;
    void SaveToRecord() override;
    void Print() override;
};

class TDrawText : public THandleRect {
public:
    TDrawText();
    TDrawText(db::TTable *Dataset, int FormId);
    std::string Font = "Arial";
    std::int32_t FontSize = 10;
    bool Bold = false, Italic = false, Underline = false, Strikeout = false;
    report::TMemoBuf Text;
    std::uint8_t Justify = 0;   // 0 centre, 1 left, 2 right, 3 block
    void LoadFromRecord() override;
    void SaveToRecord() override;
    void SetSelected(bool Value) override;

protected:
    // The report font of the item (size kept within what a page can show).
    void applyFont(report::TBaseReport &Report, double RotationDeg) const;
};

class TStaticFormText : public TDrawText {
public:
    TStaticFormText();
    TStaticFormText(db::TTable *Dataset, int FormId);
    std::int32_t Angle = 0;
    void LoadFromRecord() override;
    void Print() override;
};

class TDynamicText : public TDrawText {
public:
    TDynamicText();
    TDynamicText(db::TTable *Dataset, int FormId);
    report::TMemoBuf Prompt;
    bool Invisible = false;
    void LoadFromRecord() override;
    void SaveToRecord() override;
    void Print() override;
    void Draw() override;
};

// The bitmap of an image item: the picture and the Windows bitmap file it came from.
struct TFormBitmap {
    QImage Image;
    QByteArray FileImage;
    bool Empty() const { return Image.isNull(); }
    // A Windows bitmap file image; anything else, or a damaged one, leaves the bitmap empty.
    void LoadFromFileImage(const QByteArray &Bytes);
    void Assign(const QImage &Picture);
    void Clear() { *this = {}; }
};

class TStaticImage : public THandleRect {
public:
    TStaticImage();
    TStaticImage(db::TTable *Dataset, int FormId);
    TFormBitmap Bitmap;
    void LoadFromRecord() override;
    void SaveToRecord() override;
    void Print() override;
    void Draw() override;
    void SetSelected(bool Value) override;
};

class TDynamicImage : public TStaticImage {
public:
    TDynamicImage();
    TDynamicImage(db::TTable *Dataset, int FormId);
    report::TMemoBuf Prompt;
    void LoadFromRecord() override;
    void SaveToRecord() override;
};

// Builds the tree of form FormId from FormItemTable (FORMITEM.DB, open, primary index) into
// Root, replacing what Root held. A form id of 0 or less gives an empty page. The first row of
// the form must be the page and the second the margins (EFormError otherwise); a row whose
// parent is not loaded yet, or of an unknown kind, is skipped. The table is never left
// restricted to the form, and after an error Root holds an empty page, no part of the form.
void LoadFormItems(std::unique_ptr<TDrawPage> &Root, db::TTable &FormItemTable, int FormId);

// The four Subfield fields as TDynamicText.SaveToRecord writes them for Prompt; Written[i]
// false where the field keeps its stored value.
struct TSubfieldPacking {
    std::int32_t Value[4] = {0, 0, 0, 0};
    bool Written[4] = {false, false, false, false};
};
TSubfieldPacking PackSubfieldKinds(const std::string &Prompt);

}  // namespace forms
