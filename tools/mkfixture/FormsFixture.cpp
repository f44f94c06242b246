/*
 * Produces the Form.db and FormItem.db rows of two demo forms, plus the BMP images that two of
 * their items embed. FormRows appends one FormItem.db row per call and numbers ItemIndex from a
 * counter it holds by reference. Because of that, the second form continues where the first
 * stopped, and each call returns the index that later items pass as their parent. The helper
 * methods only choose an ItemType and extra fields, then hand off to add, which merges those
 * fields over a fixed set of defaults. The logo and signature are drawn with QPainter on a QImage,
 * saved as BMP through a QBuffer, then turned into base64 text for the ImageData field.
 */
#include "FormsFixture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace fixture {

namespace {

// Saves the image in BMP format into an in-memory byte array through QBuffer, and returns those
// bytes as a std::string.
std::string bmpBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

// Builds one form's rows; items name their parent by ItemIndex.
class FormRows {
public:
    // Keeps references to the output rows and to the caller's counter, so both must outlive the
    // builder. The counter is shared so that indexes stay unique across forms.
    FormRows(std::vector<Record> &out, int form, int &nextIndex) : m_out(out), m_form(form), m_next(nextIndex) {}

    // Coordinates are in inches as the callers pass them. The page uses parent 0, which no item's
    // index can equal, since numbering starts at 1.
    int add(int parent, int type, const char *name, double x1, double y1, double x2, double y2, Record more = {})
    {
        const int index = m_next++;
        Record r{{"Index", integer(m_form)},  {"ItemIndex", integer(index)}, {"ItemName", text(name)},
                 {"ParentIndex", integer(parent)}, {"ItemType", integer(type)}, {"X1", number(x1)},
                 {"Y1", number(y1)},           {"X2", number(x2)},          {"Y2", number(y2)},
                 {"Color", integer(0)},        {"Logical2", logical(false)}};
        // A field in `more` overwrites a default of the same name; any other field is appended. So
        // a later duplicate in `more` wins: value() with Invisible true carries Invisible false
        // and then true, the first is appended and the second then replaces it.
        for (auto &v : more) {
            auto at = std::find_if(r.begin(), r.end(), [&](const auto &e) { return e.first == v.first; });
            if (at != r.end())
                at->second = v.second;
            else
                r.push_back(v);
        }
        m_out.push_back(std::move(r));
        return index;
    }

    // Pages are ItemType 0 at the root. The helpers below use 1 for margins, 2 for field boxes, 3
    // for lines, 4 for labels and 5 for values, while the logo and signature pass 6 and 7 to add
    // directly.
    int page(double w, double h) { return add(0, 0, "Page", 0, 0, w, h); }
    int margins(int page, double x1, double y1, double x2, double y2)
    {
        return add(page, 1, "Margins", x1, y1, x2, y2);
    }
    int field(int parent, const char *name, double x1, double y1, double x2, double y2)
    {
        return add(parent, 2, name, x1, y1, x2, y2);
    }
    // Width in device dots, or in hundredths of an inch with inches set.
    int line(int parent, double x1, double y1, double x2, double y2, int width, bool inches = false, int style = 0)
    {
        // The pen fields are appended, since the defaults have none.
        return add(parent, 3, "Line", x1, y1, x2, y2,
                   {{"PenStyle", integer(style)}, {"PenWidth", integer(width)}, {"PenWidthInInches", logical(inches)}});
    }
    // These font fields are shared by labels and values; the typeface is always Arial.
    static Record font(int size, bool bold, int justify)
    {
        return {{"Font", text("Arial")},         {"FontSize", integer(size)},  {"Bold", logical(bold)},
                {"Italic", logical(false)},      {"Underline", logical(false)}, {"Strikeout", logical(false)},
                {"Justify", integer(justify)}};
    }
    // Angle turns the text; the proof of loss's side notes pass 90 and 270.
    int label(int parent, const char *words, double x1, double y1, double x2, double y2, int size = 7,
              bool bold = false, int justify = 1, int angle = 0)
    {
        Record more = font(size, bold, justify);
        more.push_back({"Text", blob(words)});
        more.push_back({"Angle", integer(angle)});
        return add(parent, 4, "Label", x1, y1, x2, y2, more);
    }
    // Subfield00_07 as the items' saving writes it: the kind of each name item, four bits each.
    int value(int parent, const char *name, const char *prompt, const char *entries, int subfields, double x1,
              double y1, double x2, double y2, int size = 10, bool bold = false, int justify = 1, Record extra = {})
    {
        // Prompt holds the expression and Text the stored entries. Fields in extra are pushed
        // after Subfield00_07 and merged by add, so they can override both the defaults and the
        // fields set here.
        Record more = font(size, bold, justify);
        more.push_back({"Prompt", blob(prompt)});
        more.push_back({"Text", blob(entries)});
        more.push_back({"Invisible", logical(false)});
        more.push_back({"Subfield00_07", integer(subfields)});
        for (auto &e : extra)
            more.push_back(e);
        return add(parent, 5, name, x1, y1, x2, y2, more);
    }

private:
    std::vector<Record> &m_out;
    int m_form;
    int &m_next;
};

// The block-justified statement printed above the signature box.
constexpr const char *kSwornStatement =
    "The undersigned insured states that the loss described above occurred on the date shown, that it did not "
    "originate by any act, design or procurement on the part of the insured or anyone acting for the insured, "
    "and that nothing has been done by or with the privity or consent of the insured to violate the conditions "
    "of the policy or render it void. No articles are mentioned herein or in the annexed schedules but such as "
    "were damaged or destroyed at the time of said loss, and no property saved has in any manner been "
    "concealed. The amounts stated are true and the insured has made no attempt to deceive the company as to "
    "the extent of the loss.";

}  // namespace

std::string formLogoBitmap()
{
    // A blue shield with a white house: drawn without text, so it looks the same on every machine.
    QImage image(144, 72, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 62, 132));
    // Draws the shield as a rounded rectangle inset 2 pixels from each edge of the 144 by 72
    // image.
    p.drawRoundedRect(2, 2, 140, 68, 10, 10);
    p.setBrush(Qt::white);
    // The roof triangle and the wall are white, and a door in the shield colour is cut into the
    // wall.
    p.drawPolygon(QPolygon({QPoint(24, 36), QPoint(48, 14), QPoint(72, 36)}));
    p.drawRect(30, 36, 36, 24);
    p.setBrush(QColor(22, 62, 132));
    p.drawRect(44, 44, 9, 16);
    // Three bars, each 8 pixels shorter than the one above.
    p.setBrush(QColor(240, 180, 40));
    p.drawRect(84, 20, 48, 8);
    p.drawRect(84, 34, 40, 8);
    p.drawRect(84, 48, 32, 8);
    p.end();
    return bmpBytes(image);
}

std::string formSignatureBitmap()
{
    QImage image(280, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Uses a 3-pixel pen with round caps and joins, so the stroke ends come out rounded.
    p.setPen(QPen(QColor(20, 20, 90), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The path starts at the left, runs through five cubic curves and ends with a straight stroke
    // toward the right edge.
    QPainterPath path(QPointF(12, 58));
    path.cubicTo(30, 10, 44, 10, 40, 60);
    path.cubicTo(52, 30, 70, 28, 74, 54);
    path.cubicTo(90, 20, 100, 70, 118, 46);
    path.cubicTo(140, 24, 150, 64, 172, 40);
    path.cubicTo(196, 20, 210, 62, 236, 44);
    path.lineTo(268, 36);
    p.drawPath(path);
    p.end();
    return bmpBytes(image);
}

std::string base64Text(const std::string &bytes)
{
    // Uses standard base64 through QByteArray, with no line breaks.
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

std::vector<Record> demoForms()
{
    // Both forms are version 1; only the advance request is locked.
    return {{{"UniqueTransaction", integer(kProofOfLossForm)},
             {"Description", text("Proof of Loss")},
             {"LockForm", logical(false)},
             {"Version", integer(1)}},
            {{"UniqueTransaction", integer(kAdvanceRequestForm)},
             {"Description", text("Advance Payment Request")},
             // Signed and sent: locked, so it keeps what it said then.
             {"LockForm", logical(true)},
             {"Version", integer(1)}}};
}

std::vector<Record> demoFormItems()
{
    std::vector<Record> rows;
    // ItemIndex numbering starts at 1 and runs on through both forms.
    int next = 1;

    // The proof of loss: Letter, half-inch margins; positions below the margins are relative
    // to the printable area 7.5 by 10 inches.
    {
        FormRows f(rows, kProofOfLossForm, next);
        const int page = f.page(8.5, 11);
        const int m = f.margins(page, 0.5, 0.5, 8, 10.5);
        // A static image: it has ImageData but no Prompt, unlike the signature below.
        f.add(m, 6, "Logo", 0, 0, 1.2, 0.6, {{"ImageData", blob(base64Text(formLogoBitmap()))}});
        f.label(m, "SWORN STATEMENT IN PROOF OF LOSS", 1.4, 0, 7.5, 0.35, 16, true, 0);
        f.label(m, "Prairie Mutual Insurance Company", 1.4, 0.35, 7.5, 0.6, 10, false, 0);
        // Width 2 with inches set means two hundredths of an inch, while the policy box rules
        // below are 1 device dot wide.
        f.line(m, 0, 0.72, 7.5, 0.72, 2, true);

        // The box is 1.2 inches tall, and its children are placed within its 7.5 by 1.2 extent.
        const int policy = f.field(m, "PolicyBox", 0, 0.85, 7.5, 2.05);
        f.line(policy, 0, 0, 7.5, 0, 1);
        f.line(policy, 0, 0.55, 7.5, 0.55, 1);
        f.line(policy, 0, 1.2, 7.5, 1.2, 1);
        f.line(policy, 3.7, 0, 3.7, 1.2, 1);
        f.label(policy, "POLICY NUMBER", 0.05, 0.05, 3.6, 0.22);
        // Each stored entry line ends with a backslash and CRLF, and the subfield kinds are 0x0.
        f.value(policy, "PolicyNumber", "GET('Policy Number')", "HO-558812\\\r\n", 0x0, 0.05, 0.24, 3.6, 0.5);
        f.label(policy, "CLAIM NUMBER", 3.8, 0.05, 7.45, 0.22);
        f.value(policy, "ClaimNumber", "GET('Co Claim Number')", "PM-24-0031187\\\r\n", 0x0, 3.8, 0.24, 7.45, 0.5);
        f.label(policy, "INSURED", 0.05, 0.6, 3.6, 0.77);
        // The address line as the adjuster typed it over the claim's (bit 1 of Integer3).
        f.value(policy, "Insured", "GET('Insured name') & ', ' & GET('Insured address')",
                "Dana R. Harmon\\\r\n41 Alder Ln., Springfield IL 62704\\\r\n", 0x00, 0.05, 0.79, 3.6,
                1.19, 9, false, 1, {{"Integer3", integer(0b10)}});
        f.label(policy, "DATE OF LOSS", 3.8, 0.6, 7.45, 0.77);
        f.value(policy, "DateOfLoss", "GET('Date of loss')", "03/09/2024\\\r\n", 0x0, 3.8, 0.79, 7.45, 1.05);

        const int amounts = f.field(m, "AmountsBox", 0, 2.25, 7.5, 4.45);
        f.label(amounts, "STATEMENT OF AMOUNTS", 0, 0, 7.5, 0.25, 9, true);
        // Each row becomes one statement line: kinds goes to Subfield00_07, editable goes negated
        // into Logical2, and bold sets the font and adds a rule above.
        struct Row {
            const char *caption, *name, *prompt, *entries;
            int kinds;
            bool editable, bold;
        };
        // The amounts are the building estimate's, filled in when the claim's totals are known.
        const Row lines[] = {
            {"1. Full cost of repair or replacement", "ReplacementCost", "GETMONEY('Replacement cost')", "0\\\r\n",
             0x1, true, false},
            {"2. Less depreciation", "Depreciation", "GETMONEY('Depreciation')", "0\\\r\n", 0x1, true, false},
            {"3. Actual cash value loss (line 1 less line 2)", "ActualCashValue",
             "CURRENCY('ReplacementCost - Depreciation')", "", 0xE, false, false},
            {"4. Less salvage", "Salvage", "GETMONEY('Salvage')", "0\\\r\n", 0x1, true, false},
            {"5. Less deductible", "Deductible", "GETMONEY('Bldg. Deductible Amt.')", "0\\\r\n", 0x1, true, false},
            {"6. Plus non-deductible items", "NonDeductible", "GETMONEY('Non-deductible items')", "0\\\r\n", 0x1,
             true, false},
            {"7. Net amount claimed under the policy", "NetClaim",
             "CURRENCYZERO('ActualCashValue - Salvage - Deductible + NonDeductible')", "", 0xE, false, true},
        };
        // Rows start 0.3 inch down and step by 0.27, so the seventh starts at 0.3 + 6 × 0.27 =
        // 1.92 and ends at 2.16, inside the box's 2.2-inch height.
        double y = 0.3;
        for (const Row &r : lines) {
            // Only the net-claim row is bold. Its rule sits 0.03 inch above the row, at 1.89, and
            // is drawn with style 2.
            if (r.bold)
                f.line(amounts, 5.4, y - 0.03, 7.4, y - 0.03, 1, false, 2);
            f.label(amounts, r.caption, 0.3, y, 5.2, y + 0.24, 10, r.bold);
            // Justify 2 applies to the money column. The computed rows, whose entries are empty,
            // get Logical2 true.
            f.value(amounts, r.name, r.prompt, r.entries, r.kinds, 5.4, y, 7.4, y + 0.24, 10, r.bold, 2,
                    {{"Logical2", logical(!r.editable)}});
            y += 0.27;
        }
        f.line(m, 0, 4.5, 7.5, 4.5, 1, true);

        // Justify 3 on a 7.5 by 1.1 inch block.
        f.label(m, kSwornStatement, 0, 4.65, 7.5, 5.75, 9, false, 3);

        const int sign = f.field(m, "SignatureBox", 0, 6.0, 7.5, 7.9);
        // Type 7 with a GETIMAGE prompt makes the image dynamic, and ImageData holds the stored
        // bitmap.
        f.add(sign, 7, "Signature", 0.2, 0.1, 3.0, 0.9,
              {{"Prompt", blob("GETIMAGE('Insured signature')")}, {"ImageData", blob(base64Text(formSignatureBitmap()))}});
        f.line(sign, 0, 1.0, 3.5, 1.0, 1);
        f.label(sign, "Signature of Insured", 0, 1.05, 3.5, 1.25);
        f.value(sign, "SignedDate", "GET('Date signed')", "03/22/2024\\\r\n", 0x0, 4.0, 0.72, 7.5, 0.98);
        f.line(sign, 4.0, 1.0, 7.5, 1.0, 1);
        f.label(sign, "Date", 4.0, 1.05, 7.5, 1.25);
        f.value(sign, "Adjuster", "'Adjuster: ' & GET('Adjuster name') & ', ' & GET('Adjusting company')",
                "Chris Okafor\\\r\nLakeside Adjusting\\\r\n", 0x00, 0, 1.45, 7.5, 1.7, 9);

        // Kept with the form for the office, never printed.
        f.value(m, "AdjusterFileNo", "GET('Adjuster file number')", "LA-7731\\\r\n", 0x0, 5.5, 9.5, 7.5, 9.7, 8, false,
                1, {{"Invisible", logical(true)}});
        // Turned 90 degrees in a 0.2-inch-wide strip at the bottom left; the next label is turned
        // 270 degrees at the right edge.
        f.label(m, "FORM PL-1 (03/24)", 0, 8.8, 0.2, 10, 7, false, 1, 90);
        f.label(m, "INSURED'S COPY", 7.3, 8.8, 7.5, 10, 7, true, 1, 270);
        f.label(m, "Return this statement, signed, within 60 days of the company's request.", 0.5, 9.75, 7.0, 10,
                7, false, 0);
    }

    // The advance payment request: a title, two values and a note.
    {
        // Uses the same counter, so this form's ItemIndex values continue after the proof of
        // loss's last one.
        FormRows f(rows, kAdvanceRequestForm, next);
        const int page = f.page(8.5, 11);
        // The 0.75-inch margins leave a 7 by 9.5 inch area, which is why the title and rule run to
        // x = 7.
        const int m = f.margins(page, 0.75, 0.75, 7.75, 10.25);
        f.label(m, "REQUEST FOR ADVANCE PAYMENT", 0, 0, 7, 0.35, 14, true, 0);
        f.line(m, 0, 0.45, 7, 0.45, 3);
        // What the carrier needs to pay it: who, which claim, which loss, when asked and by whom.
        const struct {
            const char *caption, *name, *prompt, *entry;
        } facts[] = {
            {"Insured", "Insured", "GET('Insured name')", "Dana R. Harmon\\\r\n"},
            {"Claim Number", "ClaimNumber", "GET('Co Claim Number')", "PM-24-0031187\\\r\n"},
            {"Policy Number", "PolicyNumber", "GET('Policy Number')", "HO-558812\\\r\n"},
            {"Date of Loss", "DateOfLoss", "GET('Date of loss')", "03/09/2024\\\r\n"},
            {"Date requested", "RequestDate", "GET('Date requested')", "03/15/2024\\\r\n"},
            {"Requested by", "Adjuster", "GET('Adjuster name') & ', ' & GET('Adjusting company')",
             "Chris Okafor\\\r\nLakeside Adjusting\\\r\n"},
        };
        // Six facts starting at 0.7 in 0.3 steps leave y at 2.5, so the amount row spans 2.5 to
        // 2.7 and the note spans 3.0 to 3.3.
        double y = 0.7;
        for (const auto &fact : facts) {
            f.label(m, fact.caption, 0, y, 2, y + 0.2, 10);
            f.value(m, fact.name, fact.prompt, fact.entry, 0x0, 2, y, 7, y + 0.2);
            y += 0.3;
        }
        f.label(m, "Advance requested", 0, y, 2, y + 0.2, 10);
        f.value(m, "AdvanceAmount", "GETMONEY('Advance amount')", "500\\\r\n", 0x1, 2, y, 4, y + 0.2);
        f.label(m, "The advance is deducted from the final settlement of the claim.", 0, y + 0.5, 7, y + 0.8, 9);
    }
    // Rows come out parents first, since each parent's index is returned before its children are
    // added.
    return rows;
}

}  // namespace fixture
