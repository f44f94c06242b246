#include "forms/FormFill.h"

#include "datastore/TableGuards.h"
#include "forms/Base64.h"
#include "forms/DrawFormsObjects.h"
#include "forms/FormsTokens.h"
#include "forms/Interp2.h"
#include "estimate/TextHelpers.h"
#include "platform/text/Ascii.h"

#include <QFont>
#include <memory>
#include <vector>

namespace forms {

TFillInFormForm *FillInFormForm = nullptr;

namespace {

TInterpreter2 &interpreter()
{
    if (Interpreter2)
        return *Interpreter2;
    static TInterpreter2 own;
    return own;
}

std::string memoText(db::TTable &t, const char *name)
{
    db::TField *f = t.FindField(name);
    if (!f)
        return {};
    const QByteArray bytes = f->AsBytes();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

int intField(db::TTable &t, const char *name)
{
    db::TField *f = t.FindField(name);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}
bool boolField(db::TTable &t, const char *name)
{
    db::TField *f = t.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}
double realField(db::TTable &t, const char *name)
{
    db::TField *f = t.FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}
void setIf(db::TTable &t, const char *name, const db::Variant &value)
{
    if (db::TField *f = t.FindField(name))
        f->SetValue(value);
}

constexpr const char *kIntegers[3] = {"Integer1", "Integer2", "Integer3"};
constexpr const char *kLogicals[3] = {"Logical1", "Logical2", "Logical3"};
constexpr const char *kReals[3] = {"Real1", "Real2", "Real3"};

// The point size a stored font size gives the callback: 0 or less is the default 10.
int shownSize(int Stored) { return Stored > 0 ? std::min(Stored, 400) : 10; }

bool lineBit(std::int32_t mask, std::size_t line) { return (std::uint32_t(mask) >> (line % 32)) & 1u; }

void pointAt(db::TTable &t, const std::string &folder, const char *name)
{
    if (t.Active())
        AbortIfFailed(CloseTableGuarded(&t, kMsgGeneralDatabaseException));
    t.SetDatabaseName(folder);
    t.SetTableName(name);
    AbortIfFailed(OpenTableGuarded(&t, kMsgGeneralDatabaseException));
}

// The input call (GET, GETMONEY, GETIMAGE) of each input line of Prompt, in order: the lines
// ListInputFields names.
std::vector<std::string> inputCalls(const std::string &Prompt)
{
    std::vector<std::string> calls;
    TTokenList tokens;
    std::size_t errorPos = 0;
    if (!Tokenize(Prompt, tokens, errorPos))
        return calls;
    std::vector<std::string> args;
    for (int i = 0; i < tokens.Count(); ++i) {
        if (tokens.Kind(i) != tkIdent)
            continue;
        const std::string name = text::upperAscii(tokens.Strings(i));
        if (name == "GET" || name == "GETMONEY" || name == "GETIMAGE") {
            ++i;
            if (TInterpreter2::ParseArguments(tokens, args, i))
                calls.push_back(name);
        }
    }
    return calls;
}

}  // namespace

// GETMONEY takes no parentheses: a negative amount written "(1,234.50)" is stored so that it
// prints negative instead of as an error.
std::string MoneyEntry(const std::string &Value)
{
    if (Value.find_first_of("()") == std::string::npos)
        return Value;
    try {
        if (estimate::ParseMoney(Value) >= 0)
            return Value;
    } catch (const std::exception &) {
        return Value;
    }
    std::string plain;
    for (char c : Value)
        if (c != '(' && c != ')')
            plain += c;
    return "-" + TrimBlanks(plain);
}

TFillInFormForm::TFillInFormForm() = default;
TFillInFormForm::~TFillInFormForm()
{
    CloseTableQuietly(&FormItemTable);
    CloseTableQuietly(&FormTable);
}

void TFillInFormForm::FillForm(const std::string &DatabasePath, int FormId, bool KeepUserLines,
                               TFormFillCallback Callback, TFilledItems *Into)
{
    QFont font;
    std::vector<std::string> names, values;

    pointAt(FormTable, DatabasePath, "FORM.DB");
    std::string description;
    if (FormTable.FindKey({db::Variant(FormId)}))
        description = FormTable.FieldByName("Description").AsString();
    AbortIfFailed(CloseTableGuarded(&FormTable, kMsgGeneralDatabaseException));

    db::TTable &t = FormItemTable;
    pointAt(t, DatabasePath, "FORMITEM.DB");
    t.SetRange({db::Variant(FormId)}, {db::Variant(FormId)});
    for (t.First(); !t.Eof(); t.Next()) {
        const int kind = intField(t, "ItemType");
        if (kind != itDynamicText && kind != itDynamicImage)
            continue;

        TFormIntegers ints{};
        TFormLogicals logicals{};
        TFormReals reals{};
        ints[0] = intField(t, "Integer1");
        ints[1] = intField(t, "Integer2");
        if (kind == itDynamicText && !KeepUserLines && !Into) {
            AbortIfFailed(EditTableGuarded(&t, kMsgGeneralDatabaseException));
            setIf(t, "Integer3", db::Variant(0));
            AbortIfFailed(PostTableGuarded(&t, kMsgGeneralDatabaseException));
        }
        ints[2] = kind == itDynamicText && !KeepUserLines ? 0 : intField(t, "Integer3");
        const std::int32_t userLines = ints[2];
        for (int i = 0; i < 3; ++i) {
            logicals[std::size_t(i)] = boolField(t, kLogicals[i]);
            reals[std::size_t(i)] = realField(t, kReals[i]);
        }

        int storedSize = 0;
        const char *dataField = kind == itDynamicText ? "Text" : "ImageData";
        if (kind == itDynamicText) {
            font = QFont(QString::fromLatin1(t.FieldByName("Font").AsString()));
            storedSize = intField(t, "FontSize");
            font.setPointSize(shownSize(storedSize));
            font.setBold(boolField(t, "Bold"));
            font.setItalic(boolField(t, "Italic"));
            font.setUnderline(boolField(t, "Underline"));
            font.setStrikeOut(boolField(t, "Strikeout"));
        }
        const std::string stored = memoText(t, dataField);
        const std::string prompt = memoText(t, "Prompt");
        interpreter().ListInputFields(prompt, stored, names, values);
        const std::vector<std::string> calls = inputCalls(prompt);

        bool changed = false;
        std::string data;   // the new entries text; for an image the new image data
        if (kind == itDynamicImage)
            data = stored;
        for (std::size_t r = 0; r < names.size(); ++r) {
            std::string line;
            TInterpreter2::GetEntryLine(line, int(r), stored);
            std::string value;
            std::optional<std::string> pvalue;
            bool resolved = false;
            Callback(names[r], description, int(r), value, pvalue, resolved, ints, logicals, reals, font);
            const bool kept = KeepUserLines && lineBit(userLines, r);
            std::string next = line;   // kept or unresolved: the line stays as it was
            if (!kept && resolved) {
                next = kind == itDynamicText ? (pvalue ? *pvalue : value) : pvalue.value_or(std::string());
                if (r < calls.size() && calls[r] == "GETMONEY")
                    next = MoneyEntry(next);
                changed = true;
            }
            if (!KeepUserLines) {
                changed = true;
                if (kind == itDynamicText)
                    ints[2] = 0;
            }
            if (kind == itDynamicText)
                data += next + "\\\r\n";
            else if (!kept && resolved)
                data = next;
        }
        if (!changed)
            continue;
        // A size the callback left alone keeps its stored value (0 prints at the default).
        const int size = font.pointSize() == shownSize(storedSize) ? storedSize : font.pointSize();
        if (Into) {
            TFilledItem &item = (*Into)[intField(t, "ItemIndex")];
            item.Image = kind == itDynamicImage;
            item.Data = data;
            item.Font = font.family().toLatin1().toStdString();
            item.FontSize = size;
            item.Bold = font.bold();
            item.Italic = font.italic();
            item.Underline = font.underline();
            item.Strikeout = font.strikeOut();
            continue;
        }
        AbortIfFailed(EditTableGuarded(&t, kMsgGeneralDatabaseException));
        if (kind == itDynamicText) {
            t.FieldByName("Text").SetAsString(data);
            for (int i = 0; i < 3; ++i) {
                setIf(t, kIntegers[i], db::Variant(int(ints[std::size_t(i)])));
                setIf(t, kLogicals[i], db::Variant(logicals[std::size_t(i)]));
                setIf(t, kReals[i], db::Variant(reals[std::size_t(i)]));
            }
            setIf(t, "Font", db::Variant(font.family().toLatin1().toStdString()));
            setIf(t, "FontSize", db::Variant(size));
            setIf(t, "Bold", db::Variant(font.bold()));
            setIf(t, "Italic", db::Variant(font.italic()));
            setIf(t, "Underline", db::Variant(font.underline()));
            setIf(t, "Strikeout", db::Variant(font.strikeOut()));
        } else if (db::TField *f = t.FindField("ImageData")) {
            f->SetAsString(data);
        }
        AbortIfFailed(PostTableGuarded(&t, kMsgGeneralDatabaseException));
    }
    t.CancelRange();
    AbortIfFailed(CloseTableGuarded(&t, kMsgGeneralDatabaseException));
}

void FillInForm(const std::string &DatabasePath, int FormId, bool KeepUserLines, TFormFillCallback Callback,
                TFilledItems *Into)
{
    if (FillInFormForm) {
        FillInFormForm->FillForm(DatabasePath, FormId, KeepUserLines, Callback, Into);
        return;
    }
    auto own = std::make_unique<TFillInFormForm>();
    FillInFormForm = own.get();
    struct Reset {
        ~Reset() { FillInFormForm = nullptr; }
    } reset;
    own->FillForm(DatabasePath, FormId, KeepUserLines, Callback, Into);
}

void ApplyFilledItems(TDrawPage &Root, const TFilledItems &Items)
{
    for (const auto &[index, filled] : Items) {
        TDrawRoot *item = Root.FindItemByIndex(index);
        if (auto *text = dynamic_cast<TDynamicText *>(item); text && !filled.Image) {
            text->Text.SetText(filled.Data);
            text->Font = filled.Font;
            text->FontSize = filled.FontSize;
            text->Bold = filled.Bold;
            text->Italic = filled.Italic;
            text->Underline = filled.Underline;
            text->Strikeout = filled.Strikeout;
        } else if (auto *image = dynamic_cast<TDynamicImage *>(item); image && filled.Image) {
            // Stored as the image item stores its bitmap: the file image in base64.
            image->Bitmap.Clear();
            try {
                const std::string bytes = DecodeBase64(filled.Data);
                image->Bitmap.LoadFromFileImage(QByteArray(bytes.data(), qsizetype(bytes.size())));
            } catch (const std::exception &) {
                image->Bitmap.Clear();
            }
        }
    }
}

}  // namespace forms
