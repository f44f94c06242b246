/*
 * Implements the linear-measure edit. A hidden TDBEdit holds the binding to a numeric field, an
 * editable combo box shows the field's value through TMeasureFormat, and a tool button opens the
 * length calculator. Data flows both ways: dataChanged from the data source reformats the box
 * (EditChange), while leaving the box or taking a calculator result parses the text and writes it
 * to the field (BoxExit). Keys are filtered before the line edit sees them. Opening the list first
 * parses the text, which may switch display units and reload the default-measures list, then
 * selects or inserts the matching entry.
 */
#include "measure/XXMeasureDBEdit.h"

#include "measure/Dzcalclm.h"

#include "estimate/TextHelpers.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

namespace measure {

namespace {

// The combo box, telling its control before its list opens.
class TMeasureBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;
    void showPopup() override
    {
        if (BeforePopup && !ui::guarded(BeforePopup))
            return;
        QComboBox::showPopup();
    }
};

// The calculator button's picture: a small calculator with its display and keys.
QIcon calculatorGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(2, 0, 11, 15);
    p.fillRect(4, 2, 8, 3, QColor(60, 120, 60));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(4 + col * 3, 7 + row * 3, 2, 2, QColor(40, 40, 40));
    return QIcon(pm);
}

void showConvertError(const std::string &Message)
{
    ui::showError("EConvertError\n\r" + Message);
}

}  // namespace

// --- TXXAbstractControl -----------------------------------------------------------------

TXXAbstractControl::TXXAbstractControl(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    // The frame itself takes no focus; the controls inside it do.
    setFocusPolicy(Qt::NoFocus);
    EditBox = new TDBEdit(this);
    EditBox->setGeometry(0, 0, m_width, m_height);
    resize(m_width, m_height);
}

void TXXAbstractControl::SetWidth(int Value)
{
    m_width = Value;
    resize(m_width, m_height);
    update();
}

void TXXAbstractControl::SetHeight(int Value)
{
    m_height = Value;
    resize(m_width, m_height);
    update();
}

void TXXAbstractControl::SetTop(int Value)
{
    m_top = Value;
    move(m_left, m_top);
    update();
}

void TXXAbstractControl::SetLeft(int Value)
{
    m_left = Value;
    move(m_left, m_top);
    update();
}

void TXXAbstractControl::SetDataSource(TDataSource *Source)
{
    EditBox->SetDataSource(Source);
    UpdateEditBox();
}

void TXXAbstractControl::SetDataField(const std::string &Name)
{
    EditBox->SetDataField(Name);
    UpdateEditBox();
}

void TXXAbstractControl::UpdateEditBox()
{
    EditBox->setGeometry(0, 0, m_width, m_height);
}

QColor TXXAbstractControl::GetEditBoxColor()
{
    UpdateEditBox();
    return EditBox->palette().color(QPalette::Base);
}

void TXXAbstractControl::SetEditBoxColor(const QColor &Color)
{
    QPalette p = EditBox->palette();
    p.setColor(QPalette::Base, Color);
    EditBox->setPalette(p);
    UpdateEditBox();
}

QFont TXXAbstractControl::GetEditBoxFont()
{
    UpdateEditBox();
    return EditBox->font();
}

void TXXAbstractControl::SetEditBoxFont(const QFont &Font)
{
    EditBox->setFont(Font);
    UpdateEditBox();
}

void TXXAbstractControl::FocusEditBox() { EditBox->setFocus(); }

void TXXAbstractControl::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    // A size set from outside becomes the stored size, so later calls to UpdateEditBox and SetTop
    // or SetLeft keep it.
    m_width = width();
    m_height = height();
    ui::guarded([this] { UpdateEditBox(); });
    // If UpdateEditBox changed the stored size, the frame is brought to that size.
    if (size() != QSize(m_width, m_height))
        resize(m_width, m_height);
}

void TXXAbstractControl::moveEvent(QMoveEvent *Event)
{
    QFrame::moveEvent(Event);
    // Kept in step with moves made from outside, so that SetTop keeps the real left edge and
    // SetLeft keeps the real top.
    m_top = y();
    m_left = x();
}

// --- TXXMeasureDBEdit -------------------------------------------------------------------

TXXMeasureDBEdit::TXXMeasureDBEdit(QWidget *parent) : TXXAbstractControl(parent)
{
    auto *box = new TMeasureBox(this);
    // Opening the list first runs BoxDropDown, which places the box text among the default
    // measures.
    box->BeforePopup = [this] { BoxDropDown(); };
    MeasureBox = box;
    MeasureBox->setEditable(true);
    MeasureBox->setInsertPolicy(QComboBox::NoInsert);
    MeasureBox->setFont(EditBox->font());
    // Key presses reach eventFilter through the line edit; focus loss reaches it through the combo
    // box itself.
    MeasureBox->lineEdit()->installEventFilter(this);
    MeasureBox->installEventFilter(this);
    // Focus given to the control goes to the combo box.
    setFocusProxy(MeasureBox);

    CalcButton = new QToolButton(this);
    CalcButton->setIcon(calculatorGlyph());
    CalcButton->setToolTip(QStringLiteral("Calculator"));
    CalcButton->setFocusPolicy(Qt::NoFocus);

    // The hidden edit only carries the field binding, font and colours; the combo box is what the
    // user sees.
    EditBox->hide();
    EditBox->setFocusPolicy(Qt::NoFocus);

    // textEdited fires for typing only and not for setBoxText, so reformatting does not come
    // through here. An OnChange handler takes the place of BoxChange.
    connect(MeasureBox->lineEdit(), &QLineEdit::textEdited, this, ui::guard([this] {
        if (OnChange)
            OnChange(this);
        else
            BoxChange();
    }));
    connect(CalcButton, &QToolButton::clicked, this, ui::guard(this, &TXXMeasureDBEdit::CalcButtonClick));
    // A unit read from typed text switches the list to that system's lines before the caller is
    // told.
    m_format.OnUnitsSwitched = [this](TRozuvMeasurementUnits Units) {
        LoadDefaultMeasures();
        if (DisplayUnitsChange)
            DisplayUnitsChange(this, Units);
    };
    LoadDefaultMeasures();
    UpdateEditBox();
}

void TXXMeasureDBEdit::SetDataSource(TDataSource *Source)
{
    // Drops the old source's dataChanged link, so only the current source reaches EditChange.
    if (DataSource())
        disconnect(DataSource(), nullptr, this, nullptr);
    TXXAbstractControl::SetDataSource(Source);
    if (Source)
        connect(Source, &TDataSource::dataChanged, this, ui::guard(this, &TXXMeasureDBEdit::EditChange));
}

void TXXMeasureDBEdit::SetDisplayUnits(TRozuvMeasurementUnits Units)
{
    m_format.DisplayUnits = Units;
    LoadDefaultMeasures();
    UpdateEditBox();
}

void TXXMeasureDBEdit::SetStoredUnits(TRozuvMeasurementUnits Units)
{
    m_format.StoredUnits = Units;
    UpdateEditBox();
}

void TXXMeasureDBEdit::SetDefaultMeasuresFileName(const std::string &Name)
{
    m_fileName = Name;
    LoadDefaultMeasures();
    UpdateEditBox();
}

void TXXMeasureDBEdit::SetDefaultMeasuresAlias(const std::string &Alias)
{
    m_alias = Alias;
    LoadDefaultMeasures();
    UpdateEditBox();
}

double TXXMeasureDBEdit::Value()
{
    const db::TField *f = EditBox->Field();
    // Without a field the value is 0.
    m_value = f ? f->AsFloat() : 0;
    return m_value;
}

std::string TXXMeasureDBEdit::text() const { return text::fromQString(MeasureBox->currentText()); }

void TXXMeasureDBEdit::setBoxText(const std::string &Text)
{
    MeasureBox->setEditText(text::toQString(Text));
}

std::string TXXMeasureDBEdit::DefaultMeasuresPath() const
{
    // Both a file name and an alias are needed; if either is blank, the path is empty and the list
    // stays empty.
    if (estimate::IsBlank(m_fileName) || estimate::IsBlank(m_alias))
        return {};
    // A name with a folder is used as it stands.
    if (m_fileName.find_first_of("\\/") != std::string::npos) {
        std::string native = m_fileName;
        // Backslashes become slashes, so a path written with backslashes works where only "/"
        // separates folders.
        std::replace(native.begin(), native.end(), '\\', '/');
        return text::cp1252ToUtf8(native);
    }
    std::string folder;
    try {
        folder = estimate::AliasPathOf(
            [](std::string_view name) {
                std::vector<std::string> params;
                db::Session().GetAliasParams(name, params);
                return params;
            },
            m_alias);
    } catch (const db::EDatabaseError &) {
        return {};   // an unknown alias lists nothing
    }
    const std::string name = text::cp1252ToUtf8(m_fileName);
    // The file name is matched in the alias folder without regard to case. When nothing matches,
    // the plain joined path is returned, and reading a file that cannot be opened lists nothing.
    if (const auto found = winfs::ResolveNoCase(text::cp1252ToUtf8(folder), name))
        return found->string();
    return (std::filesystem::path(text::cp1252ToUtf8(folder)) / name).string();
}

void TXXMeasureDBEdit::LoadDefaultMeasures()
{
    // clear() also empties the edit text, so the typed text is saved first and put back
    // afterwards.
    const QString keep = MeasureBox->currentText();
    const std::string path = DefaultMeasuresPath();
    MeasureBox->clear();
    if (!path.empty()) {
        for (const std::string &entry : ReadDefaultMeasures(path, m_format.DisplayUnits))
            MeasureBox->addItem(text::toQString(entry));
    }
    MeasureBox->setEditText(keep);
}

void TXXMeasureDBEdit::UpdateEditBox()
{
    TXXAbstractControl::UpdateEditBox();
    // MeasureBox is null until this class's constructor has created it; until then only the base
    // edit box is placed.
    if (!MeasureBox)
        return;
    MeasureBox->setFont(EditBox->font());
    MeasureBox->setPalette(EditBox->palette());
    // With a bound field the box is reformatted from the field on every call, which replaces any
    // typed text.
    if (EditBox->Field())
        setBoxText(FormatMeasure(Value()));
    // The calculator button is a square as wide as the control is high, and the control is kept at
    // least two such squares plus 2 pixels wide. Example: height 21 gives a minimum width of 44
    // and a box 44 - 21 - 2 = 21 pixels wide.
    const int button = m_height;
    if (m_width < 2 * button + 2) {
        m_width = 2 * button + 2;
        resize(m_width, m_height);
    }
    CalcButton->setGeometry(m_width - button, 0, button, m_height);
    MeasureBox->setGeometry(0, 0, m_width - button - 2, m_height);
    EditBox->setGeometry(0, 0, m_width - button - 2, m_height);
}

void TXXMeasureDBEdit::FocusEditBox() { MeasureBox->setFocus(); }

void TXXMeasureDBEdit::EditChange()
{
    // A call made while the box text is being set returns at once, so the reformat cannot recurse.
    if (m_inEditChange)
        return;
    m_inEditChange = true;
    setBoxText(FormatMeasure(Value()));
    m_inEditChange = false;
    if (OnChange)
        OnChange(this);
}

bool TXXMeasureDBEdit::BoxKeyPress(QKeyEvent *Event)
{
    // Escape restores the field's value when the data set is open; eventFilter then swallows the
    // key.
    if (Event->key() == Qt::Key_Escape) {
        if (DataSource() && DataSource()->Active())
            setBoxText(FormatMeasure(Value()));
        return true;
    }
    const QString t = Event->text();
    // Keys without one printable character (Backspace, arrows, Tab, Enter) and the space bar pass
    // untouched. The blank is what separates feet from inches in "12 6".
    if (t.size() != 1 || t[0].unicode() <= 32)
        return true;
    const char16_t c = t[0].unicode();
    // Only digits, ".", the two marks and C or M in either case can be typed. "-" and "+" are
    // refused, so a signed length reaches the box only through setBoxText, for example as a
    // calculator result.
    const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '\'' || c == '"' || c == 'C' || c == 'M' ||
                         c == 'c' || c == 'm';
    if (!allowed)
        QApplication::beep();
    return allowed;
}

void TXXMeasureDBEdit::BoxChange()
{
    // Typing puts the current row into edit state so that BoxExit can write to it.
    if (DataSource())
        DataSource()->AutoEditRow();
}

void TXXMeasureDBEdit::BoxExit()
{
    const std::string typed = text();
    double value = 0;
    try {
        // Parsing comes first, so text it cannot read writes nothing. It may also switch the
        // display units used for the reformat below.
        value = ParseMeasure(typed);
        db::TField *f = EditBox->Field();
        if (f) {
            // When the row cannot enter edit state, the box goes back to the field's value and
            // nothing is written.
            if (!DataSource()->AutoEditRow()) {
                setBoxText(FormatMeasure(Value()));
                return;
            }
            f->SetAsFloat(value);
            m_value = value;
            if (OnExit)
                OnExit(this);
        }
    } catch (const text::ConversionError &e) {
        // The field keeps its value, and the box shows it: a 0 left in the box would be
        // written on the next exit.
        showConvertError(e.what());
        setBoxText(EditBox->Field() ? FormatMeasure(Value()) : FormatMeasure(0));
        return;
    } catch (const db::EDatabaseError &e) {
        ui::showError(e.what());
        setBoxText(FormatMeasure(Value()));
        return;
    }
    // The box is rewritten in canonical form: with feet and inches shown, "12 6" becomes "12'
    // 6.00\"". Without a field the typed length is still reformatted but not stored.
    setBoxText(FormatMeasure(value));
}

void TXXMeasureDBEdit::BoxDropDown()
{
    const std::string typed = text();
    try {
        ParseMeasure(typed);   // a unit in the text may switch the list first
    } catch (const text::ConversionError &) {
        // Text that cannot be read opens the list unchanged.
        return;
    }
    std::vector<std::string> entries;
    for (int i = 0; i < MeasureBox->count(); ++i)
        entries.push_back(text::fromQString(MeasureBox->itemText(i)));
    const TDropDownMatch match =
        MatchDefaultMeasure([this](std::string_view t) { return ParseMeasure(t); }, typed, entries);
    if (match.insertAt >= 0)
        MeasureBox->insertItem(match.insertAt, text::toQString(typed));
    if (match.selectIndex >= 0)
        MeasureBox->setCurrentIndex(match.selectIndex);
    // Selecting an entry replaces the edit text with that entry's text, so the typed text is put
    // back.
    setBoxText(typed);
}

void TXXMeasureDBEdit::CalcButtonClick()
{
    TRozuvCalcLM calc(this);
    // A blank CalculatorCaption titles the calculator with the box text.
    calc.setWindowTitle(text::toQString(estimate::IsBlank(CalculatorCaption) ? text() : CalculatorCaption));
    const std::string typed = text();
    double v = 0;
    try {
        v = ParseMeasure(typed);
    } catch (const text::ConversionError &) {
    }
    // Unreadable or zero text starts the calculator at "0"; otherwise it gets the text as typed,
    // not the parsed value.
    calc.SetDisplayText(v == 0 ? std::string("0") : typed);
    // Cancelling leaves the box and the field untouched.
    if (!calc.Execute())
        return;
    // Back to the form the calculator covered, so that the Tab below moves on from the box.
    window()->activateWindow();
    MeasureBox->setFocus();
    setBoxText(calc.GetDisplayText());
    MeasureBox->lineEdit()->selectAll();
    BoxChange();
    // Stored at once: the Tab below leaves the box only once the form is active again.
    BoxExit();
    QWidget *target = MeasureBox->lineEdit();
    // Posting queues the Tab behind the window activation, and the press and release together move
    // focus past the box as a typed Tab would.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier));
}

bool TXXMeasureDBEdit::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == MeasureBox->lineEdit()) {
        if (Event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(Event);
            bool pass = false;
            // A key that BoxKeyPress refuses is swallowed here and never reaches the line edit.
            ui::guarded([&] { pass = BoxKeyPress(key); });
            if (!pass)
                return true;
            // Escape has already restored the text; swallowing it keeps the combo box from acting
            // on it as well.
            if (key->key() == Qt::Key_Escape)
                return true;
        }
    } else if (Watched == MeasureBox) {
        // The combo box holds the focus for its line edit.
        if (Event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(Event)->reason();
            // Leaving the form for another window (the calculator) or the list is no exit.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                ui::guarded([this] { BoxExit(); });
        }
    }
    return TXXAbstractControl::eventFilter(Watched, Event);
}

}  // namespace measure
