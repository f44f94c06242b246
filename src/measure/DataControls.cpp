/*
 * Binds edit, memo and check box widgets to one named field of a table's current row through a
 * shared TDataSource. A control reads its field in ShowField, which runs on SetDataSource,
 * SetDataField and every dataChanged signal. User changes go through TDataSource::AutoEditRow,
 * which puts the table in edit state, and then into the field. TDBEdit writes once editing
 * finishes and then calls DataChange so that every bound control redraws; the memo and the check
 * box write on each change.
 */
#include "measure/DataControls.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Dialogs.h"

#include "estimate/TextHelpers.h"
#include "platform/ui/Guard.h"

namespace measure {

namespace {

bool isNumberField(const db::TField &f)
{
    // Number-like types are shown with floatToStr and written with SetAsFloat, so they read back
    // the way strToFloat parses them.
    switch (f.DataType()) {
    case db::FieldType::Number:
    case db::FieldType::Money:
    case db::FieldType::Short:
    case db::FieldType::Long:
    case db::FieldType::Bcd:
        return true;
    default:
        return false;
    }
}

}  // namespace

// --- TDataSource ------------------------------------------------------------------------

void TDataSource::SetDataSet(db::TTable *DataSet)
{
    m_dataSet = DataSet;
    // Bound controls redraw from the new table at once.
    DataChange();
}

bool TDataSource::Active() const { return m_dataSet && m_dataSet->Active(); }

bool TDataSource::Editing() const
{
    return Active() && (m_dataSet->State() == db::TDataSetState::dsEdit ||
                        m_dataSet->State() == db::TDataSetState::dsInsert);
}

bool TDataSource::AutoEditRow()
{
    // Order matters: an inactive table refuses, a row already in edit or insert state needs
    // nothing, and only then does AutoEdit decide whether Edit is called.
    if (!Active())
        return false;
    if (Editing())
        return true;
    if (!AutoEdit)
        return false;
    try {
        m_dataSet->Edit();
        return true;
    } catch (const db::EDatabaseError &e) {
        ui::showError(e.what());
        return false;
    }
}

db::TField *TDataSource::Field(const std::string &Name) const
{
    return Active() ? m_dataSet->FindField(Name) : nullptr;
}

// --- TDBEdit ----------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent)
{
    // textEdited fires only for user typing, not for setText, so loading a field never marks the
    // edit as changed; the row enters edit state at the first keystroke.
    connect(this, &QLineEdit::textEdited, this, ui::guard([this] {
        m_userChanged = true;
        if (m_source)
            m_source->AutoEditRow();
    }));
    connect(this, &QLineEdit::editingFinished, this, ui::guard([this] { UpdateRecord(); }));
}

void TDBEdit::SetDataSource(TDataSource *Source)
{
    // Dropping every connection from the old source keeps its dataChanged from redrawing this
    // edit.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = Source;
    if (m_source)
        connect(m_source, &TDataSource::dataChanged, this, ui::guard(this, &TDBEdit::ShowField));
    ShowField();
}

void TDBEdit::SetDataField(const std::string &Name)
{
    m_field = Name;
    ShowField();
}

db::TField *TDBEdit::Field() const { return m_source ? m_source->Field(m_field) : nullptr; }

void TDBEdit::ShowField()
{
    // Typing not yet written stays: another control's write must not wipe it.
    if (m_userChanged && Field())
        return;
    // When the field is gone, the unwritten typing is dropped along with the flag.
    m_userChanged = false;
    const db::TField *f = Field();
    if (!f) {
        clear();
        return;
    }
    // A null field shows as empty text.
    setText(f->IsNull() ? QString() : text::toQString(isNumberField(*f) ? text::floatToStr(f->AsFloat()) : f->AsString()));
}

bool TDBEdit::UpdateRecord()
{
    // Nothing typed means nothing to write, and that counts as success.
    if (!m_userChanged)
        return true;
    db::TField *f = Field();
    if (!f)
        return false;
    const std::string t = text::fromQString(text());
    try {
        if (isNumberField(*f)) {
            // Read before the row is touched: a text that is no number writes nothing.
            const bool blank = estimate::IsBlank(t);
            // A blank number clears the field to null. A bad number throws here, before
            // AutoEditRow can touch the row.
            const double v = blank ? 0 : text::strToFloat(t);
            if (!m_source->AutoEditRow())
                return false;
            if (blank)
                f->Clear();
            else
                f->SetAsFloat(v);
        } else {
            if (!m_source->AutoEditRow())
                return false;
            f->SetAsString(t);
        }
    } catch (const std::exception &e) {
        // ShowField returns at once while m_userChanged is still set, so the refused text stays in
        // the edit for correction.
        ui::showError(e.what());
        ShowField();
        return false;
    }
    m_userChanged = false;
    // This redraws every bound control, this one included, from the stored value.
    m_source->DataChange();
    return true;
}

// --- TDBMemo ----------------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, ui::guard([this] {
        // setPlainText in ShowField also fires textChanged, and m_loading keeps that load from
        // being written back.
        if (!m_loading)
            userChanged();
    }));
}

void TDBMemo::SetDataSource(TDataSource *Source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = Source;
    if (m_source)
        connect(m_source, &TDataSource::dataChanged, this, ui::guard(this, &TDBMemo::ShowField));
    ShowField();
}

void TDBMemo::SetDataField(const std::string &Name)
{
    m_field = Name;
    ShowField();
}

void TDBMemo::ShowField()
{
    m_loading = true;
    const db::TField *f = m_source ? m_source->Field(m_field) : nullptr;
    const QByteArray bytes = f ? f->AsBytes() : QByteArray();
    QString t = text::toQString(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // The field stores CRLF line ends while the widget uses LF; userChanged converts back.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only when it differs, so that the caret and the undo history survive a repeat.
    if (t != toPlainText())
        setPlainText(t);
    m_loading = false;
}

void TDBMemo::userChanged()
{
    db::TField *f = m_source ? m_source->Field(m_field) : nullptr;
    // When the row cannot enter edit state, the change stays in the memo unwritten.
    if (!f || !m_source->AutoEditRow())
        return;
    QString t = toPlainText();
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const std::string bytes = text::fromQString(t);
    try {
        // The whole text is written on each change.
        f->SetAsBytes(QByteArray(bytes.data(), qsizetype(bytes.size())));
    } catch (const std::exception &e) {
        ui::showError(e.what());
    }
}

// --- TDBCheckBox ------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(const QString &Caption, QWidget *parent) : QCheckBox(Caption, parent)
{
    connect(this, &QCheckBox::clicked, this, ui::guard([this](bool checked) {
        db::TField *f = m_source ? m_source->Field(m_field) : nullptr;
        // A click that cannot be written puts the box back to the field's value.
        if (!f || !m_source->AutoEditRow()) {
            ShowField();
            return;
        }
        try {
            f->SetAsBoolean(checked);
        } catch (const std::exception &e) {
            ui::showError(e.what());
            ShowField();
        }
    }));
}

void TDBCheckBox::SetDataSource(TDataSource *Source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = Source;
    if (m_source)
        connect(m_source, &TDataSource::dataChanged, this, ui::guard(this, &TDBCheckBox::ShowField));
    ShowField();
}

void TDBCheckBox::SetDataField(const std::string &Name)
{
    m_field = Name;
    ShowField();
}

void TDBCheckBox::ShowField()
{
    const db::TField *f = m_source ? m_source->Field(m_field) : nullptr;
    // With no field, or a false value, the box is left unchecked.
    setChecked(f && f->AsBoolean());
}

}  // namespace measure
