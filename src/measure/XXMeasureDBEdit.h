// The linear-measure edit: a control bound to one floating field that holds a length in the
// stored units and shows it, and reads it, in the display units ("12' 6.00\"", "3.20 M"). A list
// of common lengths comes from a text file (DEFLINM.TXT in the folder of a database alias), and
// a button opens the length calculator.
//
// TXXAbstractControl is the panel it is built on: it hosts the bound edit box and keeps its own
// copy of its position and size. The measure edit hides that box and shows a combo box over it.
//
// A typed length that does not read is never written: the user is told why and the box shows
// the field's value again. UI thread only.
#pragma once

#include "measure/DataControls.h"
#include "measure/MeasureUnits.h"

#include <QComboBox>
#include <QFrame>

#include <functional>
#include <string>

class QToolButton;

namespace measure {

class TXXAbstractControl : public QFrame {
    Q_OBJECT
public:
    explicit TXXAbstractControl(QWidget *parent = nullptr);

    TDBEdit *EditBox = nullptr;
    bool PositionLock = false;

    void SetWidth(int Value);
    void SetHeight(int Value);
    void SetTop(int Value);
    void SetLeft(int Value);
    int StoredWidth() const { return m_width; }
    int StoredHeight() const { return m_height; }

    virtual void SetDataSource(TDataSource *Source);
    TDataSource *DataSource() const { return EditBox->DataSource(); }
    void SetDataField(const std::string &Name);
    const std::string &DataField() const { return EditBox->DataField(); }

    virtual void UpdateEditBox();
    QColor GetEditBoxColor();
    void SetEditBoxColor(const QColor &Color);
    QFont GetEditBoxFont();
    void SetEditBoxFont(const QFont &Font);
    virtual void FocusEditBox();

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;

    int m_width = 50;
    int m_height = 25;
    int m_top = 0;
    int m_left = 0;
};

class TXXMeasureDBEdit : public TXXAbstractControl {
    Q_OBJECT
public:
    explicit TXXMeasureDBEdit(QWidget *parent = nullptr);

    QComboBox *MeasureBox = nullptr;
    QToolButton *CalcButton = nullptr;

    TRozuvMeasurementUnits DisplayUnits() const { return m_format.DisplayUnits; }
    void SetDisplayUnits(TRozuvMeasurementUnits Units);
    TRozuvMeasurementUnits StoredUnits() const { return m_format.StoredUnits; }
    void SetStoredUnits(TRozuvMeasurementUnits Units);
    bool AutoDisplayUnits() const { return m_format.AutoDisplayUnits; }
    void SetAutoDisplayUnits(bool On) { m_format.AutoDisplayUnits = On; }
    const std::string &DefaultMeasuresFileName() const { return m_fileName; }
    void SetDefaultMeasuresFileName(const std::string &Name);
    const std::string &DefaultMeasuresAlias() const { return m_alias; }
    void SetDefaultMeasuresAlias(const std::string &Alias);
    std::string CalculatorCaption;
    // The last value read from the field.
    double Value();
    std::string text() const;

    // Fired after the display units changed by themselves (a unit typed).
    std::function<void(TXXMeasureDBEdit *, TRozuvMeasurementUnits)> DisplayUnitsChange;
    // Fired when the field's value changed; assigned, it also replaces the box's own change
    // handling (which puts the row in edit state).
    std::function<void(TXXMeasureDBEdit *)> OnChange;
    // Called after a length was written into the field on leaving the box.
    std::function<void(TXXMeasureDBEdit *)> OnExit;

    std::string FormatMeasure(double Value) const { return m_format.FormatMeasure(Value); }
    // Throws text::ConversionError.
    double ParseMeasure(std::string_view Text) { return m_format.ParseMeasure(Text); }
    void LoadDefaultMeasures();
    // The file the list comes from ("" without a list).
    std::string DefaultMeasuresPath() const;

    void SetDataSource(TDataSource *Source) override;
    void UpdateEditBox() override;
    void FocusEditBox() override;

    // What the box does; public so that a form may run them as the box would.
    void EditChange();
    void BoxExit();
    void BoxDropDown();
    void CalcButtonClick();
    // False when the key is discarded (with a beep).
    bool BoxKeyPress(QKeyEvent *Event);

    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BoxChange();
    void setBoxText(const std::string &Text);

    TMeasureFormat m_format;
    std::string m_fileName = "DEFLINM.TXT";
    std::string m_alias;
    double m_value = 0;
    bool m_inEditChange = false;
};

}  // namespace measure
