#include "measure/XXMeasureDBEdit.h"

#include "measure/Dzcalclm.h"

#include "DemoDiagram.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace measure;
using U = TRozuvMeasurementUnits;
using Key = TCalcLMState::Key;

namespace {

// Runs Act on the calculator once it is shown modally.
void onCalculator(std::function<void(TRozuvCalcLM &)> Act)
{
    QTimer::singleShot(0, [Act] {
        auto *calc = qobject_cast<TRozuvCalcLM *>(QApplication::activeModalWidget());
        if (!calc) {
            ADD_FAILURE() << "no calculator shown";
            return;
        }
        Act(*calc);
    });
}

void click(TRozuvCalcLM &calc, std::initializer_list<Key> keys)
{
    for (Key k : keys)
        calc.KeyButton(k)->click();
}

}  // namespace

class MeasureEdit : public DemoDiagram {
protected:
    QWidget window;
    TDataSource source;
    TXXMeasureDBEdit *edit = nullptr;
    QLineEdit *next = nullptr;

    void SetUp() override
    {
        DemoDiagram::SetUp();
        auto *layout = new QVBoxLayout(&window);
        edit = new TXXMeasureDBEdit(&window);
        next = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        source.SetDataSet(&diagrams);
        edit->SetDefaultMeasuresAlias("QJVCLAIMSDB");
        edit->SetDataSource(&source);
        edit->SetDataField("waste");
    }
    QString boxText() const { return edit->MeasureBox->currentText(); }
    double stored()
    {
        db::TTable t;
        return storedRow(t).FieldByName("waste").AsFloat();
    }
};

TEST_F(MeasureEdit, ShowsTheFieldAndListsEnglishLengths)
{
    EXPECT_EQ(boxText(), "10' 0.00\"");
    EXPECT_EQ(edit->MeasureBox->count(), 8);
    EXPECT_EQ(edit->MeasureBox->itemText(0), "6\"");
    edit->SetDisplayUnits(U::muMeters);
    EXPECT_EQ(boxText(), "3.05 M");
    EXPECT_EQ(edit->MeasureBox->count(), 6);
    edit->SetDefaultMeasuresAlias("");
    EXPECT_EQ(edit->MeasureBox->count(), 0) << "no alias, no list";
}

TEST_F(MeasureEdit, TypedLengthIsWrittenOnExit)
{
    edit->MeasureBox->lineEdit()->clear();
    QTest::keyClicks(edit->MeasureBox->lineEdit(), "12'6\"");
    EXPECT_EQ(diagrams.State(), db::TDataSetState::dsEdit) << "typing puts the row in edit state";
    edit->BoxExit();
    EXPECT_DOUBLE_EQ(diagrams.FieldByName("waste").AsFloat(), 12.5);
    EXPECT_EQ(boxText(), "12' 6.00\"");
    diagrams.Post();
    EXPECT_DOUBLE_EQ(stored(), 12.5);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MeasureEdit, LettersOtherThanUnitsAreRefusedAndEscapeRestores)
{
    edit->MeasureBox->lineEdit()->clear();
    QTest::keyClicks(edit->MeasureBox->lineEdit(), "1x2-c m");
    // The blank is no character above the blank: it passes.
    EXPECT_EQ(boxText(), "12c m");
    // Escape puts the field's value back.
    QTest::keyClick(edit->MeasureBox->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(boxText(), "10' 0.00\"");
}

TEST_F(MeasureEdit, LengthThatDoesNotReadIsNeverWritten)
{
    diagrams.Edit();
    diagrams.FieldByName("waste").SetAsFloat(7.25);
    source.DataChange();
    EXPECT_EQ(boxText(), "7' 3.00\"");
    for (const char *bad : {"12'6X", "12CX", "3MM", "1.2.3"}) {
        SCOPED_TRACE(bad);
        dialogs.messages.clear();
        edit->MeasureBox->setEditText(bad);
        edit->BoxExit();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
        EXPECT_EQ(dialogs.messages[0].text.rfind("EConvertError\n\r", 0), 0u) << dialogs.messages[0].text;
        EXPECT_DOUBLE_EQ(diagrams.FieldByName("waste").AsFloat(), 7.25);
        // The box shows the field, so that the next exit does not write 0 over it.
        EXPECT_EQ(boxText(), "7' 3.00\"");
    }
    EXPECT_EQ(dialogs.messages[0].text, "EConvertError\n\r'1.2.3' is not a valid floating point value");
    edit->BoxExit();
    EXPECT_DOUBLE_EQ(diagrams.FieldByName("waste").AsFloat(), 7.25);
}

TEST_F(MeasureEdit, MetricTextSwitchesTheDisplayAndTheList)
{
    edit->SetAutoDisplayUnits(true);
    std::vector<U> told;
    edit->DisplayUnitsChange = [&](TXXMeasureDBEdit *, U u) { told.push_back(u); };
    edit->MeasureBox->setEditText("3.5M");
    edit->BoxExit();
    EXPECT_NEAR(diagrams.FieldByName("waste").AsFloat(), 3.5 / 0.3048, 1e-12);
    EXPECT_EQ(edit->DisplayUnits(), U::muMeters);
    EXPECT_EQ(told, std::vector<U>{U::muMeters});
    EXPECT_EQ(boxText(), "3.50 M");
    EXPECT_EQ(edit->MeasureBox->itemText(0), "0.5 M");
    // Leaving again reads its own text back unchanged.
    edit->BoxExit();
    EXPECT_EQ(boxText(), "3.50 M");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MeasureEdit, OpeningTheListSelectsOrInsertsTheTypedLength)
{
    edit->MeasureBox->setEditText("12' 0.00\"");
    edit->BoxDropDown();
    EXPECT_EQ(edit->MeasureBox->currentIndex(), 6);
    EXPECT_EQ(edit->MeasureBox->count(), 8);

    edit->MeasureBox->setEditText("11'");
    edit->BoxDropDown();
    EXPECT_EQ(edit->MeasureBox->count(), 9);
    EXPECT_EQ(edit->MeasureBox->itemText(6), "11'");
    EXPECT_EQ(edit->MeasureBox->currentIndex(), 6);
}

TEST_F(MeasureEdit, CalculatorResultIsStoredAfterTheTab)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->FocusEditBox();
    onCalculator([](TRozuvCalcLM &calc) {
        EXPECT_EQ(calc.GetDisplayText(), "10' 0.00\"");
        EXPECT_EQ(calc.windowTitle(), "10' 0.00\"");
        click(calc, {Key::Add, Key::Digit2, Key::Feet, Key::Digit6, Key::Inch, Key::Equals});
        calc.OKBtn->click();
    });
    edit->CalcButton->click();
    for (int i = 0; i < 100 && !next->hasFocus(); ++i)
        QTest::qWait(10);
    EXPECT_DOUBLE_EQ(diagrams.FieldByName("waste").AsFloat(), 12.5);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(boxText(), "12' 6.00\"");
}

TEST_F(MeasureEdit, CancelledCalculatorChangesNothing)
{
    edit->CalculatorCaption = "Run of Rafter";
    onCalculator([](TRozuvCalcLM &calc) {
        EXPECT_EQ(calc.windowTitle(), "Run of Rafter");
        click(calc, {Key::Digit5});
        calc.CancelBtn->click();
    });
    edit->CalcButton->click();
    EXPECT_EQ(boxText(), "10' 0.00\"");
    EXPECT_EQ(diagrams.State(), db::TDataSetState::dsBrowse);
}

TEST(LengthCalculator, ClipboardAndUnitsMenu)
{
    ui::RecordingDialogs dialogs;
    TRozuvCalcLM calc;
    calc.SetDisplayText("10'");
    calc.Copy1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "10'");
    calc.Metric1->trigger();
    EXPECT_TRUE(calc.Metric1->isChecked());
    EXPECT_FALSE(calc.English1->isChecked());
    EXPECT_EQ(calc.GetDisplayText(), "3.048m");
    EXPECT_EQ(calc.KeyButton(Key::Feet)->text(), "m");
    EXPECT_TRUE(calc.KeyButton(Key::Inch)->isHidden());

    QGuiApplication::clipboard()->setText("5''");
    calc.Paste1->trigger();
    EXPECT_EQ(calc.GetDisplayText(), "3.048m");
    QGuiApplication::clipboard()->setText("2.5m");
    calc.Paste1->trigger();
    EXPECT_EQ(calc.GetDisplayText(), "2.5m");

    // Division by zero disables the keypad and OK; C brings them back.
    click(calc, {Key::Divide, Key::Digit0, Key::Equals});
    EXPECT_EQ(calc.DisplayLeft->text() + calc.DisplayRight->text(), "Error");
    EXPECT_FALSE(calc.KeyButton(Key::Digit1)->isEnabled());
    EXPECT_FALSE(calc.OKBtn->isEnabled());
    // The unit menu on "Error" is told as an error box, not a crash.
    calc.English1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    click(calc, {Key::Clear});
    EXPECT_TRUE(calc.KeyButton(Key::Digit1)->isEnabled());
    EXPECT_TRUE(calc.OKBtn->isEnabled());
}
