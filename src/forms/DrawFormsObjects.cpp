#include "forms/DrawFormsObjects.h"

#include "forms/Base64.h"
#include "forms/FormsTokens.h"
#include "forms/Interp2.h"
#include "platform/db/Table.h"
#include "platform/image/ImageLoader.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace forms {

namespace {

TFormPreview *g_preview = nullptr;
report::TBaseReport *g_report = nullptr;
double g_screenPpi = 96;

// Coordinates beyond this (inches) are damage: they stop here, so sums of a deep tree stay
// within what the page painters take.
constexpr float kMaxCoordinate = 1000;
// Font sizes a form prints with, in points; a size of 0 or less takes the report's default.
constexpr int kMaxFontSize = 400;
constexpr int kDefaultFontSize = 10;
// Pen widths: at most an inch, in dots (600) or hundredths of an inch (100).
constexpr std::int64_t kMaxPenDots = 600;
constexpr std::int64_t kMaxPenHundredths = 100;
constexpr int kMaxMemoLines = 10000;

TInterpreter2 &interpreter()
{
    if (Interpreter2)
        return *Interpreter2;
    static TInterpreter2 own;
    return own;
}

// Field reads that survive a missing field or a value of the wrong kind: the default instead.
db::TField *findField(db::TTable &t, const char *name) { return t.FindField(name); }

std::int32_t readInt(db::TTable &t, const char *name, std::int32_t def = 0)
{
    db::TField *f = findField(t, name);
    if (!f || f->IsNull())
        return def;
    try {
        const double v = f->AsFloat();
        if (!std::isfinite(v))
            return def;
        return std::int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
    } catch (const std::exception &) {
        return def;
    }
}

float readCoordinate(db::TTable &t, const char *name)
{
    db::TField *f = findField(t, name);
    if (!f || f->IsNull())
        return 0;
    try {
        const double v = f->AsFloat();
        return std::isfinite(v) ? float(std::clamp(v, double(-kMaxCoordinate), double(kMaxCoordinate))) : 0.0f;
    } catch (const std::exception &) {
        return 0;
    }
}

bool readBool(db::TTable &t, const char *name)
{
    db::TField *f = findField(t, name);
    if (!f || f->IsNull())
        return false;
    try {
        return f->AsBoolean();
    } catch (const std::exception &) {
        return false;
    }
}

std::string readText(db::TTable &t, const char *name)
{
    db::TField *f = findField(t, name);
    if (!f)
        return {};
    try {
        return f->AsString();
    } catch (const std::exception &) {
        return {};
    }
}

// A memo's bytes; throws what the table throws.
std::string readMemo(db::TTable &t, const char *name)
{
    const QByteArray bytes = t.FieldByName(name).AsBytes();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

db::TTable &tableOf(const TDrawRoot &item)
{
    db::TTable *t = item.RootDataset();
    if (!t)
        throw EFormError("The form item has no table.");
    return *t;
}

void loadCommon(TDrawRoot &item)
{
    db::TTable &t = tableOf(item);
    item.ItemIndex = readInt(t, "ItemIndex", -1);
    item.ItemName = readText(t, "ItemName");
    item.AssignY1(readCoordinate(t, "Y1"));
    item.AssignX1(readCoordinate(t, "X1"));
    item.AssignY2(readCoordinate(t, "Y2"));
    item.AssignX2(readCoordinate(t, "X2"));
    item.Color = readInt(t, "Color");
    item.Logical2 = readBool(t, "Logical2");
}

// Finds or makes the item's row and writes the fields every item has; the table is left on
// that row in browse state.
db::TTable &saveCommon(TDrawRoot &item)
{
    db::TTable &t = tableOf(item);
    const int formId = item.RootFormId();
    const bool found = item.ItemIndex >= 0 && t.Locate("Index;ItemIndex", db::Row{db::Variant(formId), db::Variant(item.ItemIndex)});
    if (!found) {
        t.Append();
        t.FieldByName("Index").SetAsInteger(formId);
        t.Post();
        // Numbering only grows, so the new row is the form's last. Found again by its key: the
        // dataset does not always leave the cursor on a row it has just numbered.
        t.SetRange(db::Row{db::Variant(formId)}, db::Row{db::Variant(formId)});
        t.Last();
        item.ItemIndex = t.FieldByName("ItemIndex").AsInteger();
        t.CancelRange();
        if (!t.Locate("Index;ItemIndex", db::Row{db::Variant(formId), db::Variant(item.ItemIndex)}))
            throw EFormError("The new form item row was not found.");
    }
    t.Edit();
    t.FieldByName("ParentIndex").SetAsInteger(item.ParentIndex());
    t.FieldByName("ItemType").SetAsInteger(item.ItemType);
    t.FieldByName("ItemName").SetAsString(item.ItemName);
    t.FieldByName("Y1").SetAsFloat(item.GetY1());
    t.FieldByName("X1").SetAsFloat(item.GetX1());
    t.FieldByName("Y2").SetAsFloat(item.GetY2());
    t.FieldByName("X2").SetAsFloat(item.GetX2());
    t.FieldByName("Color").SetAsInteger(item.Color);
    t.FieldByName("Logical2").SetAsBoolean(item.Logical2);
    t.Post();
    return t;
}

report::Rgb itemColor(std::int32_t windowsColor)
{
    const auto c = std::uint32_t(windowsColor);
    if (c & 0xFF000000u)   // a system colour: the text colour of forms is black
        return report::kBlack;
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

report::Justify itemJustify(std::uint8_t justify)
{
    switch (justify) {
    case 0: return report::Justify::Center;
    case 2: return report::Justify::Right;
    case 3: return report::Justify::Block;
    default: return report::Justify::Left;
    }
}

report::PenStyle itemPenStyle(std::int32_t style)
{
    switch (style) {
    case 1: return report::PenStyle::Dash;
    case 2: return report::PenStyle::Dot;
    case 3: return report::PenStyle::DashDot;
    case 4: return report::PenStyle::DashDotDot;
    case 5: return report::PenStyle::Clear;
    default: return report::PenStyle::Solid;
    }
}

// A form item never starts a page: its lines stay where the form put them, even past the
// bottom of the report's section.
void printMemoLines(report::TBaseReport &r, report::TMemoBuf &memo, int lines)
{
    const double left = r.SectionLeft(), top = r.SectionTop(), right = r.SectionRight(), bottom = r.SectionBottom();
    r.SetSection(left, top, right, 1e9);
    memo.SetBaseReport(&r);
    try {
        r.PrintMemo(memo, lines, false);
    } catch (...) {
        r.SetSection(left, top, right, bottom);
        throw;
    }
    r.SetSection(left, top, right, bottom);
}

bool hasCanvas()
{
    return g_preview && !g_preview->Image.isNull();
}

void frameAround(const TDrawRect &item)
{
    const TPointS o = AbsOrigin(item);
    DrawItemFrame(InchesToPixels(o.X), InchesToPixels(o.Y), InchesToPixels(double(o.X) + item.GetWidth()),
                  InchesToPixels(double(o.Y) + item.GetHeight()));
}

void drawBitmap(const TDrawRect &item, const QImage &bitmap)
{
    if (!hasCanvas() || bitmap.isNull())
        return;
    const TPointS o = AbsOrigin(item);
    const QRectF target = QRectF(QPointF(InchesToPixels(o.X), InchesToPixels(o.Y)),
                                 QPointF(InchesToPixels(double(o.X) + item.GetWidth()),
                                         InchesToPixels(double(o.Y) + item.GetHeight())))
                              .normalized();
    // Only the part on the canvas is scaled, so a far or huge rectangle costs nothing.
    const QRectF visible = target.intersected(QRectF(QPointF(), g_preview->Image.deviceIndependentSize()));
    if (visible.isEmpty() || target.width() <= 0 || target.height() <= 0)
        return;
    const double sx = bitmap.width() / target.width(), sy = bitmap.height() / target.height();
    const QRectF source((visible.left() - target.left()) * sx, (visible.top() - target.top()) * sy,
                        visible.width() * sx, visible.height() * sy);
    QPainter painter(&g_preview->Image);
    painter.drawImage(visible, bitmap, source);
}

}  // namespace

// Engine globals -----------------------------------------------------------------------------------

const TCanvasPen &DottedPen()
{
    static const TCanvasPen pen{0xFF0000, report::PenStyle::Dot, TCanvasPenMode::Copy, 1};
    return pen;
}

void SetCurrentPreview(TFormPreview *Preview) { g_preview = Preview; }
void SetCurrentReport(report::TBaseReport *Report) { g_report = Report; }
TFormPreview *CurrentPreview() { return g_preview; }
report::TBaseReport *CurrentReport() { return g_report; }

void SetScreenPixelsPerInch(double PixelsPerInch) { g_screenPpi = PixelsPerInch > 0 ? PixelsPerInch : 96; }
double ScreenPixelsPerInch() { return g_screenPpi; }

static double zoomPercent()
{
    return g_preview && g_preview->ZoomFactor > 0 ? g_preview->ZoomFactor : 100;
}

int InchesToPixels(double Inches)
{
    const double v = Inches * zoomPercent() / 100 * g_screenPpi;
    if (std::isnan(v))
        return 0;
    return int(std::nearbyint(std::clamp(v, double(INT_MIN), double(INT_MAX))));
}

double PixelsToInches(double Pixels) { return Pixels / (zoomPercent() / 100) / g_screenPpi; }

void DrawItemFrame(int Left, int Top, int Right, int Bottom)
{
    if (!hasCanvas() || g_preview->Pen.Mode == TCanvasPenMode::Nop)
        return;
    QImage &image = g_preview->Image;
    // Edges far outside stay outside; the painter gets coordinates it can take.
    const QSize size = image.deviceIndependentSize().toSize();   // the painter works in these
    auto clampX = [&](int v) { return std::clamp(v, -16, size.width() + 16); };
    auto clampY = [&](int v) { return std::clamp(v, -16, size.height() + 16); };
    const int l = clampX(Left), r = clampX(Right), t = clampY(Top), b = clampY(Bottom);
    const TCanvasPen &p = g_preview->Pen;
    const std::uint32_t c = p.Color;
    QPen pen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    pen.setWidth(p.Width <= 1 ? 0 : p.Width);
    switch (p.Style) {
    case report::PenStyle::Dash: pen.setStyle(Qt::DashLine); break;
    case report::PenStyle::Dot: pen.setStyle(Qt::DotLine); break;
    case report::PenStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case report::PenStyle::DashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    case report::PenStyle::Clear: return;
    default: break;
    }
    QPainter painter(&image);
    if (p.Mode == TCanvasPenMode::Xor)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygon({QPoint(l, t), QPoint(r, t), QPoint(r, b), QPoint(l, b), QPoint(l, t)}));
}

TTextPlacement StaticTextPlacement(int Angle, double OX, double OY, double W, double H)
{
    TTextPlacement p;
    const double d = std::sqrt(W * W + H * H);
    if (Angle == 0) {
        p = {TTextPlacement::Line::TopAt, OY, true, OX, OX + W};
    } else if (Angle >= 1 && Angle <= 90) {
        p = {TTextPlacement::Line::BottomAt, OY + H, true, OX + W, OX + W + d};
    } else if (Angle >= 91 && Angle <= 179) {
        p = {TTextPlacement::Line::TopAt, OY + H, true, OX + W, OX + W + d};
    } else if (Angle >= 180 && Angle <= 359) {
        p = {TTextPlacement::Line::TopAt, OY, true, OX, OX + d};
    }
    return p;
}

int MemoLineCap(double Height, double LineHeight)
{
    if (!(LineHeight > 0))
        return 1;
    const double q = Height / LineHeight;
    if (!(q >= 1))
        return 1;   // also a negative height and NaN
    return q >= kMaxMemoLines ? kMaxMemoLines : int(q);
}

// TFormBitmap --------------------------------------------------------------------------------------

void TFormBitmap::LoadFromFileImage(const QByteArray &Bytes)
{
    Clear();
    if (image::detectFormat(Bytes) != image::Format::Bmp)
        return;
    try {
        Image = image::load(Bytes);
        FileImage = Bytes;
    } catch (const std::exception &) {
        Clear();
    }
}

void TFormBitmap::Assign(const QImage &Picture)
{
    Clear();
    if (Picture.isNull())
        return;
    Image = Picture;
    QBuffer buffer(&FileImage);
    buffer.open(QIODevice::WriteOnly);
    Picture.save(&buffer, "BMP");
}

// TDrawPage ----------------------------------------------------------------------------------------

TDrawPage::TDrawPage() { ItemType = itPage; }
TDrawPage::TDrawPage(db::TTable *Dataset, int FormId) : TDrawRoot(Dataset, FormId) { ItemType = itPage; }

void TDrawPage::LoadFromRecord() { loadCommon(*this); }
void TDrawPage::SaveToRecord() { saveCommon(*this); }

void TDrawPage::Print()
{
    HighlightShown = false;
    Children->PrintAll();
}

// TPageMargins -------------------------------------------------------------------------------------

TPageMargins::TPageMargins() { ItemType = itMargins; }
TPageMargins::TPageMargins(db::TTable *Dataset, int FormId) : THandleRect(Dataset, FormId) { ItemType = itMargins; }

void TPageMargins::LoadFromRecord() { loadCommon(*this); }
void TPageMargins::SaveToRecord() { saveCommon(*this); }

void TPageMargins::Print()
{
    if (report::TBaseReport *r = g_report) {
        const TDrawRoot *page = Root();
        r->SetMarginLeft(GetX1());
        r->SetMarginRight(double(page->GetX2()) - GetX2());
        r->SetMarginTop(GetY1());
        r->SetMarginBottom(double(page->GetY2()) - GetY2());
    }
    THandleRect::Print();
}

// TDrawField ---------------------------------------------------------------------------------------

TDrawField::TDrawField() { ItemType = itField; }
TDrawField::TDrawField(db::TTable *Dataset, int FormId) : THandleRect(Dataset, FormId) { ItemType = itField; }

void TDrawField::LoadFromRecord() { loadCommon(*this); }
void TDrawField::SaveToRecord() { saveCommon(*this); }

// TDrawLine ----------------------------------------------------------------------------------------

TDrawLine::TDrawLine() { ItemType = itLine; }
TDrawLine::TDrawLine(db::TTable *Dataset, int FormId) : THandleRect(Dataset, FormId) { ItemType = itLine; }

bool TDrawLine::ContainsXY(float X, float Y)
{
    // Within a handle's half side of the segment.
    return DistanceToLineSq(*this, {X, Y}) <= 0.025f * 0.025f;
}

void TDrawLine::LoadFromRecord()
{
    loadCommon(*this);
    db::TTable &t = tableOf(*this);
    PenStyle = readInt(t, "PenStyle");
    PenWidth = readInt(t, "PenWidth");
    if (readBool(t, "PenWidthInInches"))
        PenWidth = PenWidth == INT32_MIN ? INT32_MAX : -PenWidth;
}

void TDrawLine::SaveToRecord()
{
    db::TTable &t = saveCommon(*this);
    t.Edit();
    t.FieldByName("PenStyle").SetAsInteger(PenStyle);
    t.FieldByName("PenWidth").SetAsInteger(int(std::min<std::int64_t>(std::llabs(PenWidth), INT32_MAX)));
    t.FieldByName("PenWidthInInches").SetAsBoolean(PenWidth < 0);
    t.Post();
}

void TDrawLine::Print()
{
    if (report::TBaseReport *r = g_report) {
        const TPointS o = AbsOrigin(*this);
        r->SetPenColor(report::kBlack);
        r->SetPenStyle(itemPenStyle(PenStyle));
        if (PenWidth >= 0)
            r->SetPenWidth(int(std::min<std::int64_t>(PenWidth, kMaxPenDots)));
        else
            r->SetPenWidthInches(double(std::min<std::int64_t>(-std::int64_t(PenWidth), kMaxPenHundredths)) / 100);
        r->SetPenMode(report::PenMode::Copy);   // the pen is black, so black mode draws the same
        r->MoveTo(o.X, o.Y);
        r->LineTo(double(o.X) + GetWidth(), double(o.Y) + GetHeight());
    }
    THandleRect::Print();
}

// TDrawText ----------------------------------------------------------------------------------------

TDrawText::TDrawText() = default;
TDrawText::TDrawText(db::TTable *Dataset, int FormId) : THandleRect(Dataset, FormId) {}

void TDrawText::LoadFromRecord()
{
    loadCommon(*this);
    db::TTable &t = tableOf(*this);
    Font = readText(t, "Font");
    FontSize = readInt(t, "FontSize");
    Bold = readBool(t, "Bold");
    Italic = readBool(t, "Italic");
    Underline = readBool(t, "Underline");
    Strikeout = readBool(t, "Strikeout");
    Justify = std::uint8_t(std::clamp(readInt(t, "Justify"), 0, 255));
    try {
        Text.SetText(readMemo(t, "Text"));
    } catch (const std::exception &e) {
        ui::showError(std::string(e.what()) + " - Text not read if Item index " + std::to_string(ItemIndex));
        Text.SetText("");
    }
}

void TDrawText::SaveToRecord()
{
    db::TTable &t = saveCommon(*this);
    t.Edit();
    t.FieldByName("Font").SetAsString(Font);
    t.FieldByName("FontSize").SetAsInteger(FontSize);
    t.FieldByName("Bold").SetAsBoolean(Bold);
    t.FieldByName("Italic").SetAsBoolean(Italic);
    t.FieldByName("Underline").SetAsBoolean(Underline);
    t.FieldByName("Strikeout").SetAsBoolean(Strikeout);
    t.FieldByName("Justify").SetAsInteger(Justify);
    t.FieldByName("Text").SetAsString(Text.Text());
    t.Post();
}

void TDrawText::SetSelected(bool Value)
{
    if (hasCanvas()) {
        g_preview->Pen = DottedPen();
        g_preview->Pen.Mode = Value == Selected ? TCanvasPenMode::Nop : TCanvasPenMode::Xor;
        frameAround(*this);
    }
    THandleRect::SetSelected(Value);
}

void TDrawText::applyFont(report::TBaseReport &Report, double RotationDeg) const
{
    Report.SetFontRotation(RotationDeg);
    Report.ResetLineHeight();
    const int size = FontSize <= 0 ? kDefaultFontSize : std::min(FontSize, kMaxFontSize);
    Report.SetFontSize(size);
    Report.SetFontName(Font.empty() ? std::string("Arial") : Font);
    Report.SetFontColor(itemColor(Color));
    Report.SetBold(Bold);
    Report.SetItalic(Italic);
    Report.SetUnderline(Underline);
    Report.SetStrikeout(Strikeout);
    Report.ResetLineHeight();
}

// TStaticFormText ----------------------------------------------------------------------------------

TStaticFormText::TStaticFormText() { ItemType = itStaticText; }
TStaticFormText::TStaticFormText(db::TTable *Dataset, int FormId) : TDrawText(Dataset, FormId)
{
    ItemType = itStaticText;
}

void TStaticFormText::LoadFromRecord()
{
    TDrawText::LoadFromRecord();
    Angle = readInt(tableOf(*this), "Angle");
}

void TStaticFormText::Print()
{
    if (report::TBaseReport *r = g_report) {
        // The report's own failures leave this text out and the form goes on.
        try {
            const TPointS o = AbsOrigin(*this);
            const double w = GetWidth(), h = GetHeight();
            r->GotoXY(o.X, o.Y);
            applyFont(*r, Angle);
            Text.Reset();
            Text.SetJustify(itemJustify(Justify));
            const TTextPlacement p = StaticTextPlacement(Angle, o.X, o.Y, w, h);
            if (p.LineKind == TTextPlacement::Line::TopAt)
                r->SetLineTop(p.LineY);
            else if (p.LineKind == TTextPlacement::Line::BottomAt)
                r->SetLineTop(p.LineY - r->LineHeight());
            if (p.SpanSet) {
                // A damaged negative width prints in the span it covers.
                Text.SetPrintStart(std::min(p.Start, p.End));
                Text.SetPrintEnd(std::max(p.Start, p.End));
            }
            printMemoLines(*r, Text, MemoLineCap(h, r->LineHeight()));
        } catch (const std::exception &) {
        }
    }
    THandleRect::Print();
}

// TDynamicText -------------------------------------------------------------------------------------

TDynamicText::TDynamicText() { ItemType = itDynamicText; }
TDynamicText::TDynamicText(db::TTable *Dataset, int FormId) : TDrawText(Dataset, FormId)
{
    ItemType = itDynamicText;
}

void TDynamicText::LoadFromRecord()
{
    TDrawText::LoadFromRecord();
    db::TTable &t = tableOf(*this);
    try {
        Prompt.SetText(readMemo(t, "Prompt"));
        Invisible = readBool(t, "Invisible");
        Logical2 = readBool(t, "Logical2");
    } catch (const std::exception &) {
        ui::showError("Prompt not read for item index " + std::to_string(ItemIndex));
        Prompt.SetText("");
    }
}

TSubfieldPacking PackSubfieldKinds(const std::string &Prompt)
{
    TSubfieldPacking out;
    TTokenList tokens;
    std::size_t errorPos = 0;
    if (!Tokenize(Prompt, tokens, errorPos)) {
        for (int g = 0; g < 4; ++g) {
            out.Value[g] = -1;
            out.Written[g] = true;
        }
        return out;
    }
    std::array<std::uint8_t, 32> kinds{};
    int count = 0;
    interpreter().GetSubfieldKinds(tokens, kinds, count);
    // One running value: a group replaces only its own kinds' bits and keeps the rest of the
    // group before it.
    std::uint32_t running = 0;
    for (int g = 0; g < 4; ++g) {
        for (int k = 0; k < 4; ++k) {
            const int i = 4 * g + k;
            if (i >= count)
                break;
            running = (running & ~(0xFu << (4 * k))) | (std::uint32_t(kinds[std::size_t(i)] & 0xF) << (4 * k));
            out.Written[g] = true;
        }
        if (out.Written[g])
            out.Value[g] = std::int32_t(running);
    }
    return out;
}

void TDynamicText::SaveToRecord()
{
    TDrawText::SaveToRecord();
    db::TTable &t = tableOf(*this);
    static constexpr const char *kFields[4] = {"Subfield00_07", "Subfield08_15", "Subfield16_23", "Subfield24_31"};
    const TSubfieldPacking kinds = PackSubfieldKinds(Prompt.Text());
    t.Edit();
    t.FieldByName("Prompt").SetAsString(Prompt.Text());
    t.FieldByName("Invisible").SetAsBoolean(Invisible);
    for (int g = 0; g < 4; ++g)
        if (kinds.Written[g])
            t.FieldByName(kFields[g]).SetAsInteger(kinds.Value[g]);
    t.Post();
}

void TDynamicText::Print()
{
    if (Invisible)
        return;
    if (report::TBaseReport *r = g_report) {
        const TPointS o = AbsOrigin(*this);
        const double w = GetWidth(), h = GetHeight();
        r->GotoXY(o.X, o.Y);
        applyFont(*r, 0);
        r->SetLineTop(o.Y);
        report::TMemoBuf memo;
        memo.SetJustify(itemJustify(Justify));
        memo.SetPrintStart(std::min(double(o.X), o.X + w));
        memo.SetPrintEnd(std::max(double(o.X), o.X + w));
        std::string value;
        interpreter().Evaluate(value, Prompt.Text(), Text.Text());
        memo.SetText(value);
        printMemoLines(*r, memo, MemoLineCap(h, r->LineHeight()));
    }
    THandleRect::Print();
}

void TDynamicText::Draw()
{
    if (Invisible)
        return;
    THandleRect::Draw();
    if (hasCanvas() && !Logical2 && interpreter().NeedsInput(Prompt.Text())) {
        g_preview->Pen = DottedPen();
        frameAround(*this);
    }
}

// Images -------------------------------------------------------------------------------------------

TStaticImage::TStaticImage() { ItemType = itStaticImage; }
TStaticImage::TStaticImage(db::TTable *Dataset, int FormId) : THandleRect(Dataset, FormId)
{
    ItemType = itStaticImage;
}

void TStaticImage::LoadFromRecord()
{
    loadCommon(*this);
    db::TTable &t = tableOf(*this);
    Bitmap.Clear();
    db::TField *f = findField(t, "ImageData");
    if (!f || f->IsNull())
        return;
    try {
        const QByteArray text = f->AsBytes();
        const std::string bytes = DecodeBase64(std::string_view(text.constData(), std::size_t(text.size())));
        Bitmap.LoadFromFileImage(QByteArray(bytes.data(), qsizetype(bytes.size())));
    } catch (const std::exception &) {
        Bitmap.Clear();
    }
}

void TStaticImage::SaveToRecord()
{
    db::TTable &t = saveCommon(*this);
    t.Edit();
    if (Bitmap.Empty()) {
        t.FieldByName("ImageData").Clear();
    } else {
        const std::string file(Bitmap.FileImage.constData(), std::size_t(Bitmap.FileImage.size()));
        t.FieldByName("ImageData").SetAsString(EncodeBase64(file));
    }
    t.Post();
}

void TStaticImage::Print()
{
    if (report::TBaseReport *r = g_report; r && !Bitmap.Empty()) {
        const TPointS o = AbsOrigin(*this);
        r->PrintBitmapRect(o.X, o.Y, double(o.X) + GetWidth(), double(o.Y) + GetHeight(), Bitmap.Image);
    }
    THandleRect::Print();
}

void TStaticImage::Draw()
{
    THandleRect::Draw();
    drawBitmap(*this, Bitmap.Image);
}

void TStaticImage::SetSelected(bool Value)
{
    if (Value && hasCanvas()) {
        g_preview->Pen = DottedPen();
        frameAround(*this);
    }
    THandleRect::SetSelected(Value);
}

TDynamicImage::TDynamicImage() { ItemType = itDynamicImage; }
TDynamicImage::TDynamicImage(db::TTable *Dataset, int FormId) : TStaticImage(Dataset, FormId)
{
    ItemType = itDynamicImage;
}

void TDynamicImage::LoadFromRecord()
{
    try {
        Prompt.SetText(readMemo(tableOf(*this), "Prompt"));
    } catch (const std::exception &) {
        Prompt.SetText("");
    }
    TStaticImage::LoadFromRecord();
}

void TDynamicImage::SaveToRecord()
{
    TStaticImage::SaveToRecord();
    db::TTable &t = tableOf(*this);
    t.Edit();
    t.FieldByName("Prompt").SetAsString(Prompt.Text());
    t.Post();
}

// Loading ------------------------------------------------------------------------------------------

namespace {

TDrawRoot *makeItem(int kind)
{
    switch (kind) {
    case itMargins: return new TPageMargins;
    case itField: return new TDrawField;
    case itLine: return new TDrawLine;
    case itStaticText: return new TStaticFormText;
    case itDynamicText: return new TDynamicText;
    case itStaticImage: return new TStaticImage;
    case itDynamicImage: return new TDynamicImage;
    default: return nullptr;
    }
}

}  // namespace

void LoadFormItems(std::unique_ptr<TDrawPage> &Root, db::TTable &FormItemTable, int FormId)
{
    Root = std::make_unique<TDrawPage>();
    if (FormId <= 0)
        return;
    auto tree = std::make_unique<TDrawPage>(&FormItemTable, FormId);
    struct RangeGuard {
        db::TTable &table;
        ~RangeGuard()
        {
            try {
                table.CancelRange();
            } catch (...) {
            }
        }
    } guard{FormItemTable};
    db::TTable &t = FormItemTable;
    t.SetRange(db::Row{db::Variant(FormId)}, db::Row{db::Variant(FormId)});
    t.First();
    if (t.Eof() || readInt(t, "ItemType", -1) != itPage)
        throw EFormError("First record must be page definition.");
    tree->LoadFromRecord();
    t.Next();
    if (t.Eof() || readInt(t, "ItemType", -1) != itMargins)
        throw EFormError("Second record must be margin definitions.");
    for (; !t.Eof(); t.Next()) {
        TDrawRoot *parent = tree->FindItemByIndex(readInt(t, "ParentIndex"));
        // A handle box is no parent: a row naming index -1 would hang under a handle.
        if (!parent || parent->ItemType == kHandleItemType)
            continue;
        TDrawRoot *item = makeItem(readInt(t, "ItemType", -1));
        if (!item)
            continue;
        parent->Children->Add(item);
        item->LoadFromRecord();
    }
    Root = std::move(tree);
}

}  // namespace forms
