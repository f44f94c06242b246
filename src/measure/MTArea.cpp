#include "measure/MTArea.h"

#include "measure/XXMeasureDBEdit.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "platform/db/DbError.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printbase/Common.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <numbers>

namespace measure {

using estimate::AreaShape;

namespace {

const char *const kScratchName = "mtroofs";
const char *const kScratchTable = "mtroofs.db";
const char *const kScratchFiles = "mtroofs.*";

struct RoofType {
    const char *caption;
    double waste;   // < 0: user defined
};
const RoofType kRoofTypes[] = {
    {"User defined", -1},          {"Plain Gable (10%)", 10},     {"Cut-up Gable (15%)", 15},
    {"Plain Hip (15%)", 15},       {"Cut-up Hip (20%)", 20},      {"Flat (10%)", 10},
    {"Plain Mansard (10%)", 10},   {"Cut-up Mansard (15%)", 15},  {"Plain Gambrel (10%)", 10},
    {"Cut-Up Gambrel (20%)", 20},
};

std::string fmt(double v) { return FormatFixed(v, 0, 2); }

// The shape's calculation as the list shows it; every number with two decimals, pi as 3.14.
std::string calculationText(AreaShape Shape, double m1, double m2, double m3)
{
    switch (Shape) {
    case AreaShape::Rectangle:
    case AreaShape::PGram:
        return "(" + fmt(m1) + " X " + fmt(m2) + ")";
    case AreaShape::Trapezoid:
        return "((" + fmt(m1) + " X " + fmt(m3) + ")+(((" + fmt(m2) + " - " + fmt(m1) + ") / 2.0) X" + fmt(m3) + "))";
    case AreaShape::Triangle:
        return "((" + fmt(m1) + " X " + fmt(m2) + ") / 2.0)";
    case AreaShape::Circle:
        return "(" + fmt(3.14) + " X " + fmt(m1) + " X " + fmt(m1) + ")";
    case AreaShape::Cone:
        return "(" + fmt(3.14) + " X " + fmt(m1) + "X (" + fmt(m2) + " / 2.0))";
    }
    return {};
}

QString q(const std::string &s) { return text::toQString(s); }

}  // namespace

double CalcRoofSquares(db::TTable &Settings, double Area, double WastePct)
{
    return estimate::CalcRoofSquares(Settings.FieldByName("FontSize").AsString(),
                                     Settings.FieldByName("FontColor").AsString(), Area, WastePct);
}

TForm_MTArea::TForm_MTArea(QWidget *parent, const std::string &ClaimFolder)
    : QDialog(parent), m_claimFolder(ClaimFolder.empty() ? GetClaimFolder() : ClaimFolder)
{
    setWindowTitle(QStringLiteral("Area Calculator"));
    DisableCloseButton(this);
    DS_2 = new TDataSource(this);

    // The shapes and their inputs.
    auto *shapeButtons = new QHBoxLayout;
    const char *captions[] = {"Rectangle", "P - Gram", "Trapezoid", "Triangle", "Circle", "Cone"};
    for (int i = 0; i < 6; ++i) {
        ShapeButtons[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        shapeButtons->addWidget(ShapeButtons[i]);
        connect(ShapeButtons[i], &QPushButton::clicked, this, ui::guard([this, i] { SBShapeClick(AreaShape(i)); }));
    }
    NBCalc = new QStackedWidget(this);
    NBCalc->addWidget(ShapePage("Square", {"Length", "Width"}, AreaShape::Rectangle));
    NBCalc->addWidget(ShapePage("Pgram", {"Length", "Width"}, AreaShape::PGram));
    NBCalc->addWidget(ShapePage("Trapz", {"Upper Base", "Lower Base", "Height"}, AreaShape::Trapezoid));
    NBCalc->addWidget(ShapePage("Triangle", {"Base", "Height"}, AreaShape::Triangle));
    NBCalc->addWidget(ShapePage("Circle", {"Radius"}, AreaShape::Circle));
    NBCalc->addWidget(ShapePage("Cone", {"Diameter of Base", "Length of Slope"}, AreaShape::Cone));
    // The gable-roof page: no button selects it.
    auto *gable = new QWidget(NBCalc);
    gable->setObjectName(QStringLiteral("GB"));
    auto *gableForm = new QFormLayout(gable);
    const char *gableLabels[] = {"Run of Rafter", "Rise of Rafter", "Eave Overhang", "Length of Roof"};
    for (int i = 0; i < 4; ++i) {
        GableEdits[i] = new TXXMeasureDBEdit(gable);
        GableEdits[i]->SetWidth(140);
        GableEdits[i]->CalculatorCaption = gableLabels[i];
        GableEdits[i]->SetDefaultMeasuresAlias("QJVCLAIMSDB");
        GableEdits[i]->SetDataSource(&m_roofSource);
        GableEdits[i]->SetDataField("m" + std::to_string(i + 1));
        gableForm->addRow(QString::fromLatin1(gableLabels[i]), GableEdits[i]);
    }
    NBCalc->addWidget(gable);
    auto *blank = new QWidget(NBCalc);
    blank->setObjectName(QStringLiteral("Blank"));
    NBCalc->addWidget(blank);
    connect(NBCalc, &QStackedWidget::currentChanged, this, ui::guard([this] { FocusFirstEdit(); }));

    BAdd = new QPushButton(QStringLiteral("Add +"), this);
    BSubtract = new QPushButton(QStringLiteral("Subtract -"), this);
    connect(BAdd, &QPushButton::clicked, this, ui::guard([this] { BAClick(false); }));
    connect(BSubtract, &QPushButton::clicked, this, ui::guard([this] { BAClick(true); }));

    // The list of calculations.
    SGrid1 = new TRozuvStringGrid(this);
    SGrid1->SetColCount(3);
    SGrid1->SetRowCount(1);
    SGrid1->setHorizontalHeaderLabels({QStringLiteral("Shape"), QStringLiteral("Calculations"), QStringLiteral("Area")});
    // At least the widths the list always had, wider where the font needs it for a shape
    // name or an area.
    const QFontMetrics metrics(SGrid1->font());
    SGrid1->setColumnWidth(0, std::max(64, metrics.horizontalAdvance(QStringLiteral("Trapezoid")) + 8));
    SGrid1->setColumnWidth(1, 251);
    SGrid1->setColumnWidth(2, std::max(69, metrics.horizontalAdvance(QStringLiteral("-00000.00")) + 8));
    SGrid1->SetDefaultCellFormat(cellFormat(cfRight) | cellFormat(cfVCenter) | cellFormat(cfSingleLine));
    SGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    SGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGrid1->setMinimumWidth(64 + 251 + 69 + 24);
    SGrid1->ResizableColumns = "1";
    Memo1 = new QPlainTextEdit(this);
    Memo1->hide();

    SpeedButton1 = new QPushButton(QStringLiteral("Clear"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("Delete"), this);
    connect(SpeedButton1, &QPushButton::clicked, this, ui::guard(this, &TForm_MTArea::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this, ui::guard(this, &TForm_MTArea::SpeedButton2Click));

    CB_RoofType = new QComboBox(this);
    for (const RoofType &t : kRoofTypes)
        CB_RoofType->addItem(QString::fromLatin1(t.caption));
    CB_RoofType->setCurrentIndex(0);
    connect(CB_RoofType, &QComboBox::activated, this, ui::guard(this, &TForm_MTArea::CB_RoofTypeChange));

    // The totals: area page and squares page.
    Notebook1 = new QStackedWidget(this);
    auto *areaPage = new QWidget(Notebook1);
    areaPage->setObjectName(QStringLiteral("Area"));
    auto *areaForm = new QFormLayout(areaPage);
    L_CTotal = new QLabel(areaPage);
    WasteArea = new TDBEdit(areaPage);
    WasteArea->SetDataSource(DS_2);
    WasteArea->SetDataField("Waste");
    L_ETotal = new QLabel(areaPage);
    areaForm->addRow(QStringLiteral("Computed Area :"), L_CTotal);
    areaForm->addRow(QStringLiteral("Waste % :"), WasteArea);
    areaForm->addRow(QStringLiteral("Effective Area :"), L_ETotal);
    auto *squaresPage = new QWidget(Notebook1);
    squaresPage->setObjectName(QStringLiteral("Squares"));
    auto *squaresForm = new QFormLayout(squaresPage);
    L_CTotalS = new QLabel(squaresPage);
    WasteSquares = new TDBEdit(squaresPage);
    WasteSquares->SetDataSource(DS_2);
    WasteSquares->SetDataField("waste");
    L_ETotalS = new QLabel(squaresPage);
    L_RS = new QLabel(squaresPage);
    squaresForm->addRow(QStringLiteral("Squares-in-Place :"), L_CTotalS);
    squaresForm->addRow(QStringLiteral("Waste % :"), WasteSquares);
    squaresForm->addRow(QStringLiteral("Squares w/ Waste :"), L_ETotalS);
    squaresForm->addRow(QStringLiteral("Rounded Squares :"), L_RS);
    RG_RoundUp = new QGroupBox(QStringLiteral("Round"), squaresPage);
    RG_RoundTo = new QGroupBox(QStringLiteral("Round To "), squaresPage);
    auto *roundUpLayout = new QVBoxLayout(RG_RoundUp);
    auto *roundToLayout = new QVBoxLayout(RG_RoundTo);
    auto *roundUpGroup = new QButtonGroup(this);
    auto *roundToGroup = new QButtonGroup(this);
    const char *roundUp[] = {"None", "Down", "Up"};
    for (int i = 0; i < 3; ++i) {
        RoundUpItems[i] = new QRadioButton(QString::fromLatin1(roundUp[i]), RG_RoundUp);
        roundUpLayout->addWidget(RoundUpItems[i]);
        roundUpGroup->addButton(RoundUpItems[i], i);
    }
    const char *roundTo[] = {"1/4 Bundle", "1/3 Bundle", "1/2 Bundle", "Full Square"};
    for (int i = 0; i < 4; ++i) {
        RoundToItems[i] = new QRadioButton(QString::fromLatin1(roundTo[i]), RG_RoundTo);
        roundToLayout->addWidget(RoundToItems[i]);
        roundToGroup->addButton(RoundToItems[i], i);
    }
    connect(roundUpGroup, &QButtonGroup::idClicked, this, ui::guard(this, &TForm_MTArea::RG_RoundUpClick));
    connect(roundToGroup, &QButtonGroup::idClicked, this, ui::guard(this, &TForm_MTArea::RG_RoundToClick));
    auto *rounding = new QHBoxLayout;
    rounding->addWidget(RG_RoundUp);
    rounding->addWidget(RG_RoundTo);
    squaresForm->addRow(rounding);
    Notebook1->addWidget(areaPage);
    Notebook1->addWidget(squaresPage);
    for (TDBEdit *waste : {WasteArea, WasteSquares})
        connect(waste, &QLineEdit::editingFinished, this, ui::guard([this] { ShowTotals(Waste()); }));

    DBCheckBox1 = new TDBCheckBox(QStringLiteral("Convert to Squares"), this);
    DBCheckBox1->SetDataSource(DS_2);
    DBCheckBox1->SetDataField("Fl/Sq");
    connect(DBCheckBox1, &QCheckBox::clicked, this, ui::guard(this, &TForm_MTArea::DBCheckBox1Click));

    SB_Done = new QPushButton(QStringLiteral("Done"), this);
    SB_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SB_Help = new QPushButton(QStringLiteral("Help"), this);
    connect(SB_Done, &QPushButton::clicked, this, ui::guard(this, &TForm_MTArea::SB_DoneClick));
    connect(SB_Cancel, &QPushButton::clicked, this, ui::guard(this, &TForm_MTArea::SB_CancelClick));
    connect(SB_Help, &QPushButton::clicked, this, ui::guard([this] {
        // The help viewer shows the form's help context on F1.
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(this, &f1);
    }));

    auto *addSub = new QHBoxLayout;
    addSub->addWidget(BAdd);
    addSub->addWidget(BSubtract);
    addSub->addStretch();
    addSub->addWidget(SpeedButton1);
    addSub->addWidget(SpeedButton2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Roof Type :"), this));
    bottom->addWidget(CB_RoofType);
    bottom->addWidget(DBCheckBox1);
    bottom->addStretch();
    bottom->addWidget(SB_Done);
    bottom->addWidget(SB_Cancel);
    bottom->addWidget(SB_Help);
    auto *main = new QVBoxLayout(this);
    main->addLayout(shapeButtons);
    main->addWidget(NBCalc);
    main->addLayout(addSub);
    main->addWidget(SGrid1, 1);
    main->addWidget(Notebook1);
    main->addLayout(bottom);

    // The scratch row. A copy left by an earlier run that ended abruptly would hold its row
    // under the same blank key as the one appended here.
    if (!DeleteClaimFiles(m_claimFolder, kScratchFiles) ||
        !MakeTempEmptyCopy(m_claimFolder, "roofs", kScratchName)) {
        LogError("Can't make Temporary File.");
        return;
    }
    m_roofs.SetDatabaseName(m_claimFolder);
    m_roofs.SetTableName(kScratchTable);
    if (OpenTableGuarded(&m_roofs, kMsgGeneralDatabaseException) ||
        AppendTableGuarded(&m_roofs, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    m_scratchOpen = true;
    for (int i = 1; i <= 6; ++i)
        m_roofs.FieldByName("m" + std::to_string(i)).SetAsFloat(0);
    m_roofSource.SetDataSet(&m_roofs);
    setProperty("HelpContext", GetHelpTopic("Area Calculator"));
}

TForm_MTArea::~TForm_MTArea()
{
    if (!m_closed) {
        // Freed without being closed: the scratch table goes all the same.
        CloseTableQuietly(&m_roofs);
        DeleteClaimFiles(m_claimFolder, kScratchFiles);
    }
}

QWidget *TForm_MTArea::ShapePage(const QString &Name, const std::vector<QString> &Labels, AreaShape Shape)
{
    auto *page = new QWidget(this);
    page->setObjectName(Name);
    auto *form = new QFormLayout(page);
    for (std::size_t i = 0; i < Labels.size(); ++i) {
        auto *edit = new TDBEdit(page);
        edit->SetDataSource(&m_roofSource);
        edit->SetDataField("m" + std::to_string(i + 1));
        form->addRow(Labels[i], edit);
        m_shapeEdits[int(Shape)][i] = edit;
    }
    return page;
}

TDBEdit *TForm_MTArea::ShapeEdit(AreaShape Shape, int Input) const { return m_shapeEdits[int(Shape)][Input]; }

double TForm_MTArea::Waste() const
{
    const db::TField *f = DS_2->Field("waste");
    return f ? f->AsFloat() : 0;
}

void TForm_MTArea::WriteSetting(const char *Field, const std::string &Value)
{
    db::TField *f = DS_2->Field(Field);
    if (!f || !DS_2->AutoEditRow())
        return;
    f->SetAsString(Value);
    DS_2->DataChange();
}

void TForm_MTArea::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (!Event->spontaneous())
        ui::guarded([&] { FormShow(); });
}

void TForm_MTArea::FormShow()
{
    if (!DS_2->Active())
        return;
    db::TTable &settings = *DS_2->DataSet();
    const std::string step = settings.FieldByName("FontSize").AsString();
    int roundTo = 3;
    if (step == "0" || step == "1" || step == "2")
        roundTo = step[0] - '0';
    else
        WriteSetting("FontSize", "3");
    RoundToItems[roundTo]->setChecked(true);
    const std::string direction = settings.FieldByName("FontColor").AsString();
    if (direction == "0" || direction == "1") {
        RoundUpItems[direction == "0" ? 1 : 2]->setChecked(true);
        RG_RoundTo->setEnabled(true);
    } else {
        WriteSetting("FontColor", "2");
        RoundUpItems[0]->setChecked(true);
        RG_RoundTo->setEnabled(false);
    }
    Notebook1->setCurrentIndex(settings.FieldByName("Fl/Sq").AsBoolean() ? 1 : 0);
    DS_2->DataChange();
    try {
        RebuildGridFromMemo();
    } catch (const text::ConversionError &e) {
        ui::showError(e.what());
    }
    ShowTotals(Waste());
    FocusFirstEdit();
}

void TForm_MTArea::RebuildGridFromMemo()
{
    SGrid1->SetRowCount(1);
    SGrid1->clearContents();
    TotalArea = 0;
    QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A final line end starts no line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); i += 3) {
        if (!SGrid1->GetCell(0, 0).isEmpty())
            SGrid1->SetRowCount(SGrid1->RowCount() + 1);
        const int row = SGrid1->RowCount() - 1;
        for (int c = 0; c < 3; ++c)
            SGrid1->SetCell(c, row, i + c < lines.size() ? lines[i + c] : QString());
        if (i + 2 < lines.size() && !lines[i + 2].isEmpty())
            TotalArea += RoundDecimal(text::strToFloat(text::fromQString(lines[i + 2])), 2);
    }
}

void TForm_MTArea::ShowTotals(double WastePct)
{
    const estimate::AreaCalcTotals t = estimate::areaCalcTotals(TotalArea, WastePct);
    L_CTotal->setText(q(fmt(t.computedArea)));
    L_ETotal->setText(q(fmt(t.effectiveArea)));
    L_CTotalS->setText(q(fmt(t.squaresInPlace)));
    L_ETotalS->setText(q(fmt(t.squaresWithWaste)));
    L_RS->setText(DS_2->Active() ? q(fmt(CalcRoofSquares(*DS_2->DataSet(), TotalArea, WastePct))) : QString());
}

void TForm_MTArea::FocusFirstEdit()
{
    const int page = NBCalc->currentIndex();
    if (page < 6) {
        if (TDBEdit *e = m_shapeEdits[page][0])
            e->setFocus();
    } else if (page == 6) {
        GableEdits[0]->FocusEditBox();
    }
}

void TForm_MTArea::SBShapeClick(AreaShape Shape)
{
    for (QPushButton *b : ShapeButtons)
        b->setStyleSheet(QStringLiteral("color: black;"));
    ShapeButtons[int(Shape)]->setStyleSheet(QStringLiteral("color: red;"));
    m_shape = Shape;
    NBCalc->setCurrentIndex(int(Shape));
    FocusFirstEdit();
}

void TForm_MTArea::BAClick(bool Subtract)
{
    if (!m_scratchOpen)
        return;
    // A dimension still being typed counts; one that does not read stops here.
    for (TDBEdit *e : m_shapeEdits[int(m_shape)])
        if (e && !e->UpdateRecord())
            return;
    if (!SGrid1->GetCell(0, 0).isEmpty())
        SGrid1->SetRowCount(SGrid1->RowCount() + 1);
    const double m1 = m_roofs.FieldByName("m1").AsFloat();
    const double m2 = m_roofs.FieldByName("m2").AsFloat();
    const double m3 = m_roofs.FieldByName("m3").AsFloat();
    const double waste = Waste();
    const double area = RoundDecimal(estimate::shapeArea(m_shape, m1, m2, m3), 2);
    const int row = SGrid1->RowCount() - 1;
    SGrid1->SetCell(0, row, q(std::string(estimate::shapeText(m_shape))));
    SGrid1->SetCell(1, row, q(calculationText(m_shape, m1, m2, m3)));
    SGrid1->SetCell(2, row, q(fmt(Subtract ? -area : area)));
    TotalArea += Subtract ? -area : area;
    for (int i = 1; i <= 6; ++i)
        m_roofs.FieldByName("m" + std::to_string(i)).SetAsFloat(0);
    m_roofSource.DataChange();
    ShowTotals(waste);
    FocusFirstEdit();
}

void TForm_MTArea::ClearCalculations()
{
    Memo1->clear();
    SGrid1->SetRowCount(1);
    SGrid1->clearContents();
    TotalArea = 0;
    ShowTotals(Waste());
}

void TForm_MTArea::SpeedButton1Click()
{
    if (ui::messageBox("This will clear all calculations, are you sure?", "Confirm", ui::Icon::Warning,
                       ui::Buttons::YesNo) == ui::Answer::Yes)
        ClearCalculations();
    FocusFirstEdit();
}

void TForm_MTArea::SpeedButton2Click()
{
    if (ui::messageBox("This will delete the currently selected calculation, are you sure?", "Confirm",
                       ui::Icon::Warning, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    if (SGrid1->RowCount() > 1) {
        const int row = std::max(0, SGrid1->currentRow());
        try {
            TotalArea -= text::strToFloat(text::fromQString(SGrid1->GetCell(2, row)));
        } catch (const text::ConversionError &e) {
            ui::showError(e.what());
            return;
        }
        SGrid1->removeRow(row);
        ShowTotals(Waste());
    } else {
        ClearCalculations();
    }
    FocusFirstEdit();
}

void TForm_MTArea::SB_DoneClick()
{
    // Leaving the edits writes what they hold.
    BAdd->setFocus();
    BSubtract->setFocus();
    Memo1->clear();
    QStringList lines;
    for (int row = 0; row < SGrid1->RowCount(); ++row) {
        const QString shape = SGrid1->GetCell(0, row), calc = SGrid1->GetCell(1, row), area = SGrid1->GetCell(2, row);
        // The empty row of an empty list is no calculation.
        if (shape.isEmpty() && calc.isEmpty() && area.isEmpty())
            continue;
        lines << shape << calc << area;
    }
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    accept();
}

void TForm_MTArea::SB_CancelClick() { reject(); }

void TForm_MTArea::done(int Result)
{
    // A failed post or close of the scratch table has shown its box. The form stays open for
    // another try unless the user gives up the measurements: a failure that lasts (a full
    // disk, a folder made read-only) must not keep the dialog on screen for good.
    if (!ui::guarded([&] { FormClose(); })) {
        if (!ui::confirm("The measurements could not be saved and will be lost.\nClose without saving?"))
            return;
        DiscardScratch();
    }
    QDialog::done(Result);
}

void TForm_MTArea::DiscardScratch()
{
    m_roofSource.SetDataSet(nullptr);
    CloseTableQuietly(&m_roofs);
    m_scratchOpen = false;
    m_closed = true;
    if (!DeleteClaimFiles(m_claimFolder, kScratchFiles))
        LogError("Can't destroy Temporary File.");
}

void TForm_MTArea::FormClose()
{
    if (m_closed)
        return;
    if (m_scratchOpen) {
        m_roofSource.SetDataSet(nullptr);
        if (PostTableGuarded(&m_roofs, kMsgGeneralDatabaseException) ||
            CloseTableGuarded(&m_roofs, kMsgGeneralDatabaseException)) {
            // Still open: the edits stay bound and the next Done or Cancel tries again.
            if (m_roofs.Active())
                m_roofSource.SetDataSet(&m_roofs);
            RaiseSilentDatabaseError();
        }
        m_scratchOpen = false;
    }
    m_closed = true;
    if (!DeleteClaimFiles(m_claimFolder, kScratchFiles))
        LogError("Can't destroy Temporary File.");
}

void TForm_MTArea::RG_RoundUpClick(int Item)
{
    static const char *const kDirections[] = {"2", "0", "1"};
    WriteSetting("FontColor", kDirections[Item]);
    RG_RoundTo->setEnabled(Item != 0);
    ShowTotals(Waste());
}

void TForm_MTArea::RG_RoundToClick(int Item)
{
    WriteSetting("FontSize", std::to_string(Item));
    ShowTotals(Waste());
}

void TForm_MTArea::CB_RoofTypeChange(int Item)
{
    if (Item >= 1 && Item < int(std::size(kRoofTypes))) {
        db::TField *f = DS_2->Field("waste");
        if (f && DS_2->AutoEditRow()) {
            f->SetAsFloat(kRoofTypes[Item].waste);
            DS_2->DataChange();
        }
    }
    ShowTotals(Waste());
}

void TForm_MTArea::DBCheckBox1Click() { Notebook1->setCurrentIndex(DBCheckBox1->isChecked() ? 1 : 0); }

}  // namespace measure
