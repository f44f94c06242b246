/*
 * A modal dialog that edits the input fields of one form item stored in FORMITEM.DB. EditField
 * opens FORM.DB, FORMITEM.DB and an exclusively opened, emptied FORMEDIT.DB in the given folder,
 * then asks the interpreter for the item's field names and values. From these it picks one of
 * three pages: a memo for one plain field, a money edit for one money field, or a grid for several
 * fields, whose rows also go into FORMEDIT.DB. Once the dialog is accepted, it writes the item's
 * new Text, sets changed-field bits in Integer3, and returns whether any field changed.
 */
#include "forms/FormEdit.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "estimate/TextHelpers.h"
#include "forms/FormFill.h"
#include "forms/FormsTokens.h"
#include "forms/Interp2.h"
#include "platform/fs/NoCase.h"
#include "platform/spell/SpellDialog.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printbase/Common.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace forms {

// When set, EditField calls this instead of exec and uses its return value as the dialog's answer.
std::function<int(TFormFieldEditDlg &)> TFormFieldEditDlg::ModalHook;

namespace {

// Uses the shared Interpreter2 when one exists; otherwise a function-local interpreter is created
// on first use and kept for the program's life.
TInterpreter2 &interpreter()
{
    if (Interpreter2)
        return *Interpreter2;
    static TInterpreter2 own;
    return own;
}

QString q(const std::string &Text) { return text::toQString(Text); }
std::string s(const QString &Text) { return text::fromQString(Text); }

// The field's raw bytes with their full size, so embedded NUL bytes survive; no code-page
// conversion happens here.
std::string memoText(db::TTable &t, const char *name)
{
    const QByteArray bytes = t.FieldByName(name).AsBytes();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// An open table is closed first so its folder and name can change; each close and open result goes
// through AbortIfFailed.
void pointAt(db::TTable &t, const std::string &folder, const char *name)
{
    if (t.Active())
        AbortIfFailed(CloseTableGuarded(&t, kMsgGeneralDatabaseException));
    t.SetDatabaseName(folder);
    t.SetTableName(name);
    AbortIfFailed(OpenTableGuarded(&t, kMsgGeneralDatabaseException));
}

// With no backslash, find returns npos and the whole text is kept; "12.50\\" gives "12.50".
std::string upToBackslash(const std::string &Text) { return Text.substr(0, Text.find('\\')); }

}  // namespace

TFormFieldEditDlg::TFormFieldEditDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormFieldEditDlg"));
    setWindowTitle(QStringLiteral("Edit Field Data"));
    auto *layout = new QVBoxLayout(this);
    Notebook = new QStackedWidget(this);
    layout->addWidget(Notebook);

    auto *single = new QWidget(Notebook);
    single->setObjectName(QStringLiteral("Single"));
    auto *sl = new QVBoxLayout(single);
    Label1 = new QLabel(single);
    DBMemo1 = new QPlainTextEdit(single);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    SpellButton = new QPushButton(QStringLiteral("Spell Check"), single);
    sl->addWidget(Label1);
    sl->addWidget(DBMemo1);
    sl->addWidget(SpellButton, 0, Qt::AlignLeft);
    Notebook->addWidget(single);

    auto *multiple = new QWidget(Notebook);
    multiple->setObjectName(QStringLiteral("Multiple"));
    auto *ml = new QVBoxLayout(multiple);
    wwDBGrid1 = new QTableWidget(0, 2, multiple);
    wwDBGrid1->setHorizontalHeaderLabels({QStringLiteral("Sub Field"), QStringLiteral("Text")});
    const int charWidth = QFontMetrics(wwDBGrid1->font()).averageCharWidth();
    // Widths counted in average characters of the grid's font: 32 for the sub-field name, 52 for
    // its text.
    wwDBGrid1->setColumnWidth(0, 32 * charWidth);
    wwDBGrid1->setColumnWidth(1, 52 * charWidth);
    ml->addWidget(wwDBGrid1);
    Notebook->addWidget(multiple);

    auto *money = new QWidget(Notebook);
    money->setObjectName(QStringLiteral("Money"));
    auto *yl = new QVBoxLayout(money);
    Label2 = new QLabel(money);
    MoneyDBEdit = new QLineEdit(money);
    MoneyDBEdit->setObjectName(QStringLiteral("MoneyDBEdit"));
    yl->addWidget(Label2);
    yl->addWidget(MoneyDBEdit);
    yl->addStretch();
    Notebook->addWidget(money);

    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setToolTip(QStringLiteral("Accept Edit Field Data"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setToolTip(QStringLiteral("Cancel Edit"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setToolTip(QStringLiteral("Help On Edit Field Data"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, ui::guard([this] {
        // The dialog's help context is the topic; the help viewer shows it on F1.
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(this, &f1);
    }));
    connect(SpellButton, &QPushButton::clicked, this, ui::guard([this] { SpellCheck(); }));
    // Any memo edit marks the field changed; EditField clears the flag just before showing, so
    // filling the memo does not count.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, ui::guard([this] { m_changed = true; }));
}

TFormFieldEditDlg::~TFormFieldEditDlg()
{
    // The tables are closed again here for any path that left EditField with them still open.
    CloseTableQuietly(&FormEditTable);
    CloseTableQuietly(&FormItemTable);
    CloseTableQuietly(&FormTable);
}

namespace {

// The "editor" folder below the claims database folder; without the alias, a folder that holds
// no dictionary, so the system's is used.
std::filesystem::path dictionaryFolder()
{
    std::string claims;
    try {
        claims = text::cp1252ToUtf8(GetAliasPath("QJVCLAIMSDB"));
    } catch (const std::exception &) {
        return {};
    }
    return winfs::PathNoCase(claims, "editor");
}

}  // namespace

// A checker is built only to learn whether a dictionary loads. On failure the button is relabelled
// and disabled, so later clicks are impossible, and nullptr is returned.
std::unique_ptr<spell::TSpellChecker> TFormFieldEditDlg::MakeChecker()
{
    try {
        return std::make_unique<spell::TSpellChecker>(dictionaryFolder());
    } catch (const std::exception &) {
        SpellButton->setText(QStringLiteral("No Dictionary"));
        SpellButton->setToolTip(QStringLiteral("No spelling dictionary is installed."));
        SpellButton->setEnabled(false);
        return nullptr;
    }
}

bool TFormFieldEditDlg::SpellCheck()
{
    // The probe checker is discarded; the spell dialog uses the same dictionary folder on its own.
    if (!MakeChecker())
        return false;
    spell::TSpellDialog dialog(this);
    dialog.DictionaryFolder = dictionaryFolder();
    return dialog.Check(DBMemo1);
}

bool TFormFieldEditDlg::EditField(const std::string &DatabasePath, int FormId, int ItemIndex)
{
    // Stays None when one field has a kind from 2 to 15. The dialog still shows, and any answer
    // then returns false.
    m_page = Page::None;
    try {
        // The help topic lookup can throw when the claims database is absent; the dialog works
        // without it.
        setProperty("HelpContext", GetHelpTopic("Editing Info On A Form"));
    } catch (const std::exception &) {
        // Without the claims database there is no help to show.
    }
    pointAt(FormTable, DatabasePath, "FORM.DB");
    if (!FormTable.FindKey({db::Variant(FormId)}))
        LogError("Can't find Form Instance " + std::to_string(FormId));
    // The form is locked: only FORM.DB is open so far, so only it is closed before returning
    // false.
    if (!FormTable.IsEmpty() && FormTable.FieldByName("LockForm").AsBoolean()) {
        ui::showWarning("Form contents are locked!");
        AbortIfFailed(CloseTableGuarded(&FormTable, kMsgGeneralDatabaseException));
        return false;
    }

    auto closeAll = [this] {
        AbortIfFailed(CloseTableGuarded(&FormEditTable, kMsgGeneralDatabaseException));
        AbortIfFailed(CloseTableGuarded(&FormItemTable, kMsgGeneralDatabaseException));
        AbortIfFailed(CloseTableGuarded(&FormTable, kMsgGeneralDatabaseException));
    };
    pointAt(FormItemTable, DatabasePath, "FORMITEM.DB");
    if (FormEditTable.Active())
        AbortIfFailed(CloseTableGuarded(&FormEditTable, kMsgGeneralDatabaseException));
    FormEditTable.SetDatabaseName(DatabasePath);
    FormEditTable.SetTableName("FORMEDIT.DB");
    // Exclusive and emptied record by record, so the table holds only the rows this call appends.
    FormEditTable.SetExclusive(true);
    AbortIfFailed(OpenTableGuarded(&FormEditTable, kMsgGeneralDatabaseException));
    while (!FormEditTable.IsEmpty()) {
        FormEditTable.First();
        AbortIfFailed(DeleteRecordGuarded(&FormEditTable, kMsgGeneralDatabaseException));
    }

    db::TTable &item = FormItemTable;
    // Items are keyed by form id and item index. A missing item, a set Logical2 or an empty field
    // list each close all three tables and return false.
    if (!item.FindKey({db::Variant(FormId), db::Variant(ItemIndex)})) {
        closeAll();
        return false;
    }
    if (item.FieldByName("Logical2").AsBoolean()) {
        closeAll();
        return false;
    }
    const std::string stored = memoText(item, "Text");
    std::vector<std::string> names, values;
    interpreter().ListInputFields(memoText(item, "Prompt"), stored, names, values);
    if (names.empty()) {
        closeAll();
        return false;
    }

    std::string start;
    // Decides how the memo is saved: a stored text with a backslash is edited only up to its first
    // backslash and saved with one trailing backslash.
    const bool hadBackslash = stored.find('\\') != std::string::npos;
    if (names.size() == 1) {
        db::TField *kinds = item.FindField("Subfield00_07");
        // The field kind is the low four bits; an absent or null field counts as 0 (plain text),
        // and 1 is money. A value of 0x21 gives kind 1.
        const int kind = kinds && !kinds->IsNull() ? (kinds->AsInteger() & 0xF) : 0;
        start = upToBackslash(stored);
        if (kind == 0) {
            if (IsAllBlanks(names[0])) {
                closeAll();
                return false;
            }
            m_page = Page::Single;
            Notebook->setCurrentIndex(0);
            Label1->setText(q(names[0]));
            DBMemo1->setPlainText(q(start));
            // As many lines as the item is tall.
            const double height = item.FieldByName("Y2").AsFloat() - item.FieldByName("Y1").AsFloat();
            // Lines from the item's height in inches at 0.163 in per line, plus one, truncated:
            // 0.5 in gives 3.07 + 1, so 4 lines. The memo then gets the font height plus 2 pixels
            // per line, capped at 40 lines and at least 20 pixels.
            const int lines = std::max(1, int(std::trunc(height / 0.163 + 1)));
            const int memoHeight = std::max(20, (QFontMetrics(DBMemo1->font()).height() + 2) * std::min(lines, 40));
            DBMemo1->setMinimumHeight(memoHeight);
        } else if (kind == 1) {
            m_page = Page::Money;
            Notebook->setCurrentIndex(2);
            resize(270, 110);
            Label2->setText(q(names[0]));
            double value = 0;
            try {
                // A stored amount that does not parse is shown as zero.
                value = estimate::ParseMoney(start);
            } catch (const std::exception &) {
                value = 0;
            }
            MoneyDBEdit->setText(q(FormatCurrency(value)));
        }
    } else {
        m_page = Page::Multiple;
        Notebook->setCurrentIndex(1);
        wwDBGrid1->setRowCount(int(names.size()));
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Each field is stored with its original value, which is compared after the dialog to
            // find changed rows.
            AbortIfFailed(AppendTableGuarded(&FormEditTable, kMsgGeneralDatabaseException));
            FormEditTable.FieldByName("ExternalDataName").SetAsString(names[i]);
            FormEditTable.FieldByName("ExternalDataText").SetAsString(values[i]);
            FormEditTable.FieldByName("ExternalDataTextOriginal").SetAsString(values[i]);
            AbortIfFailed(PostTableGuarded(&FormEditTable, kMsgGeneralDatabaseException));
            auto *name = new QTableWidgetItem(q(names[i]));
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            wwDBGrid1->setItem(int(i), 0, name);
            wwDBGrid1->setItem(int(i), 1, new QTableWidgetItem(q(values[i])));
        }
    }

    m_changed = false;
    const int answer = ModalHook ? ModalHook(*this) : exec();
    // Cancel, or no page chosen: the item is left untouched and the tables are closed.
    if (answer != QDialog::Accepted || m_page == Page::None) {
        closeAll();
        return false;
    }

    bool result = false;
    // The item record is put in edit here and posted after the switch in every case, even when
    // nothing changed. A null Integer3 counts as 0.
    AbortIfFailed(EditTableGuarded(&item, kMsgGeneralDatabaseException));
    db::TField &mask = item.FieldByName("Integer3");
    const std::int32_t bits = mask.IsNull() ? 0 : mask.AsInteger();
    switch (m_page) {
    case Page::Money: {
        const std::string typed = s(MoneyDBEdit->text());
        try {
            const double now = estimate::ParseMoney(typed);
            const double before = estimate::ParseMoney(start);
            // Text is saved in MoneyEntry's form even when the amount is equal. The flag depends
            // only on the parsed values, so "12.5" against "12.50" sets nothing. Setting 1
            // replaces any earlier bits.
            item.FieldByName("Text").SetAsString(MoneyEntry(typed));
            if (now != before) {
                mask.SetAsInteger(1);
                result = true;
            }
        } catch (const std::exception &) {
            ui::showError("This Entry MUST be a Numeric Value");
        }
        break;
    }
    case Page::Single: {
        const std::string memo = s(DBMemo1->toPlainText());
        // The change is judged against the text before the first backslash, and anything after
        // that backslash is dropped on save. Without a backslash, the memo is saved only if
        // edited, even back to the same text.
        if (hadBackslash) {
            if (memo != start) {
                mask.SetAsInteger(1);
                result = true;
            }
            item.FieldByName("Text").SetAsString(memo + "\\");
        } else if (m_changed) {
            item.FieldByName("Text").SetAsString(memo);
            mask.SetAsInteger(1);
            result = true;
        }
        break;
    }
    case Page::Multiple: {
        std::string text;
        std::uint32_t newBits = std::uint32_t(bits);
        FormEditTable.First();
        // FORMEDIT.DB rows are matched to grid rows by position, and a missing cell counts as
        // empty. A changed row sets bit row % 32, OR-ed onto the earlier bits, so row 33 shares
        // bit 1 with row 1. Text becomes each value followed by a backslash and CR LF.
        for (int row = 0; !FormEditTable.Eof(); ++row, FormEditTable.Next()) {
            const std::string typed =
                row < wwDBGrid1->rowCount() && wwDBGrid1->item(row, 1) ? s(wwDBGrid1->item(row, 1)->text()) : std::string();
            AbortIfFailed(EditTableGuarded(&FormEditTable, kMsgGeneralDatabaseException));
            FormEditTable.FieldByName("ExternalDataText").SetAsString(typed);
            AbortIfFailed(PostTableGuarded(&FormEditTable, kMsgGeneralDatabaseException));
            if (typed != FormEditTable.FieldByName("ExternalDataTextOriginal").AsString()) {
                newBits |= 1u << (row % 32);
                result = true;
            }
            text += typed + "\\\r\n";
        }
        item.FieldByName("Text").SetAsString(text);
        mask.SetAsInteger(std::int32_t(newBits));
        break;
    }
    case Page::None:
        break;
    }
    AbortIfFailed(PostTableGuarded(&item, kMsgGeneralDatabaseException));
    AbortIfFailed(CloseTableGuarded(&FormItemTable, kMsgGeneralDatabaseException));
    AbortIfFailed(CloseTableGuarded(&FormEditTable, kMsgGeneralDatabaseException));
    AbortIfFailed(CloseTableGuarded(&FormTable, kMsgGeneralDatabaseException));
    return result;
}

bool EditFormField(const std::string &DatabasePath, int FormId, int ItemIndex)
{
    TFormFieldEditDlg dialog;
    return dialog.EditField(DatabasePath, FormId, ItemIndex);
}

}  // namespace forms
