// The area calculator: adds and subtracts the areas of simple shapes into a running total,
// shows it with a waste percentage and, on request, as roofing squares rounded to bundles.
// It works over one diagram row (the settings row: waste, FontSize rounding step, FontColor
// rounding direction, Fl/Sq squares page), which the caller connects to DS_2 before showing
// it; the list of calculations comes in and goes out through Memo1, three lines a
// calculation (shape, calculation, area). The dimensions being typed live in the scratch
// table mtroofs.db of the claim folder, copied from the "roofs" template, which lives as long
// as the form. UI thread only.
#pragma once

#include "measure/DataControls.h"
#include "measure/RozuvStringGrid.h"

#include "estimate/RoofSquares.h"
#include "platform/db/Table.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace measure {

class TXXMeasureDBEdit;

// The rounded squares of Area square feet with WastePct percent waste, by the rounding step
// (FontSize) and direction (FontColor) of the current row of Settings.
double CalcRoofSquares(db::TTable &Settings, double Area, double WastePct);

class TForm_MTArea : public QDialog {
    Q_OBJECT
public:
    // ClaimFolder holds the scratch table; empty means the mounted claim's folder. A failed
    // table operation on the scratch table shows its box and throws the silent database error;
    // a template that cannot be copied leaves the form without inputs.
    explicit TForm_MTArea(QWidget *parent = nullptr, const std::string &ClaimFolder = {});
    ~TForm_MTArea() override;

    TDataSource *DS_2 = nullptr;        // the settings row; connected by the caller
    QPlainTextEdit *Memo1 = nullptr;    // hidden: the calculations in and out
    QComboBox *CB_RoofType = nullptr;
    TRozuvStringGrid *SGrid1 = nullptr;
    QStackedWidget *NBCalc = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    std::array<QPushButton *, 6> ShapeButtons{};   // in the order of estimate::AreaShape
    QPushButton *BAdd = nullptr;
    QPushButton *BSubtract = nullptr;
    QPushButton *SpeedButton1 = nullptr;   // Clear
    QPushButton *SpeedButton2 = nullptr;   // Delete
    QPushButton *SB_Done = nullptr;
    QPushButton *SB_Cancel = nullptr;
    QPushButton *SB_Help = nullptr;
    TDBCheckBox *DBCheckBox1 = nullptr;
    QGroupBox *RG_RoundUp = nullptr;
    QGroupBox *RG_RoundTo = nullptr;
    std::array<QRadioButton *, 3> RoundUpItems{};   // None, Down, Up
    std::array<QRadioButton *, 4> RoundToItems{};   // 1/4, 1/3, 1/2 bundle, full square
    QLabel *L_CTotal = nullptr;
    QLabel *L_ETotal = nullptr;
    QLabel *L_CTotalS = nullptr;
    QLabel *L_ETotalS = nullptr;
    QLabel *L_RS = nullptr;
    TDBEdit *WasteArea = nullptr;      // "Waste % :" of the area page
    TDBEdit *WasteSquares = nullptr;   // and of the squares page
    std::array<TXXMeasureDBEdit *, 4> GableEdits{};   // the gable-roof page, m1 to m4

    double TotalArea = 0;

    // The first edit of each shape page, bound to m1, m2, m3 of the scratch row.
    TDBEdit *ShapeEdit(estimate::AreaShape Shape, int Input) const;
    db::TTable &ScratchTable() { return m_roofs; }
    estimate::AreaShape CurrentShape() const { return m_shape; }

    void FormShow();
    void ShowTotals(double WastePct);
    void SBShapeClick(estimate::AreaShape Shape);
    void BAClick(bool Subtract);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SB_DoneClick();
    void SB_CancelClick();
    void RG_RoundUpClick(int Item);
    void RG_RoundToClick(int Item);
    void CB_RoofTypeChange(int Item);
    void DBCheckBox1Click();

protected:
    void showEvent(QShowEvent *Event) override;
    void done(int Result) override;

private:
    void FormClose();
    // Closes the scratch table without posting and removes its files.
    void DiscardScratch();
    void RebuildGridFromMemo();
    void ClearCalculations();
    void FocusFirstEdit();
    double Waste() const;
    void WriteSetting(const char *Field, const std::string &Value);
    QWidget *ShapePage(const QString &Name, const std::vector<QString> &Labels, estimate::AreaShape Shape);

    std::string m_claimFolder;
    db::TTable m_roofs;
    TDataSource m_roofSource;
    bool m_scratchOpen = false;
    bool m_closed = false;
    estimate::AreaShape m_shape = estimate::AreaShape::Rectangle;
    std::array<std::array<TDBEdit *, 3>, 6> m_shapeEdits{};
};

}  // namespace measure
