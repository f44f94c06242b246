/*
 * Tests the area calculator form on the demo diagram row. Shapes entered into their dimension
 * edits are added or subtracted into a grid with a running TotalArea, then shown as squares with
 * waste and rounding. The fixture's open() does what the diagram form does: the diagrams row in
 * edit state, attached through DS_2, and a saved calculation list in Memo1. The shown form has an
 * mtroofs.db scratch table in the claim folder. Done writes the grid back into Memo1 and Cancel
 * leaves Memo1 as it was; either way the scratch table is removed, and the caller posts the
 * diagram row. Later tests put a folder where the scratch file goes so that posting fails.
 */
#include "measure/MTArea.h"

#include "DemoDiagram.h"
#include "FixtureRows.h"

#include "platform/fs/NoCase.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <filesystem>
#include <memory>

using namespace measure;
using estimate::AreaShape;

// Each test gets a fresh claim folder with the demo diagram row already found.
class AreaCalculator : public DemoDiagram {
protected:
    // What the diagram form does: the row in edit state, the saved list in Memo1.
    std::unique_ptr<TForm_MTArea> open(const QString &calculations = {})
    {
        // Edit is called only from browse, because some tests put the row into edit themselves
        // before opening, and it is back in browse after a Post.
        if (diagrams.State() == db::TDataSetState::dsBrowse)
            diagrams.Edit();
        auto form = std::make_unique<TForm_MTArea>(nullptr, claimFolder.string());
        form->DS_2->SetDataSet(&diagrams);
        form->Memo1->setPlainText(calculations);
        form->show();
        return form;
    }
    // SBShapeClick selects the shape's inputs; each value then goes into the shape's next
    // dimension edit, and selectAll makes the typed keys replace any old text.
    void type(TForm_MTArea &form, AreaShape shape, std::initializer_list<const char *> values)
    {
        form.SBShapeClick(shape);
        int i = 0;
        for (const char *v : values) {
            TDBEdit *e = form.ShapeEdit(shape, i++);
            e->selectAll();
            QTest::keyClicks(e, v);
        }
    }
    // A grid row's three cells: shape name, calculation text and signed area.
    std::vector<QString> row(TForm_MTArea &form, int r)
    {
        return {form.SGrid1->GetCell(0, r), form.SGrid1->GetCell(1, r), form.SGrid1->GetCell(2, r)};
    }
    // The scratch file is looked up without regard to case, so any casing on disk counts.
    bool scratchExists() { return winfs::ResolveNoCase(claimFolder, "mtroofs.db").has_value(); }
};

TEST_F(AreaCalculator, AddsSubtractsAndRoundsToBundles)
{
    auto form = open();
    EXPECT_TRUE(scratchExists());
    type(*form, AreaShape::Rectangle, {"10", "20"});
    form->BAdd->click();
    type(*form, AreaShape::Triangle, {"4", "5"});
    form->BSubtract->click();

    ASSERT_EQ(form->SGrid1->RowCount(), 2);
    EXPECT_EQ(row(*form, 0), (std::vector<QString>{"Rectangle", "(10.00 X 20.00)", "200.00"}));
    // Triangle: 4 × 5 / 2 = 10, subtracted so negative; the total is 200 − 10 = 190.
    EXPECT_EQ(row(*form, 1), (std::vector<QString>{"Triangle", "((4.00 X 5.00) / 2.0)", "-10.00"}));
    EXPECT_DOUBLE_EQ(form->TotalArea, 190);
    // The demo row measures a floor in square feet; ticking the box turns to roofing squares
    // with the row's waste 10 and quarter bundles up.
    EXPECT_EQ(form->Notebook1->currentIndex(), 0);
    // Ticking sets Fl/Sq in the diagram row and turns to the squares page.
    form->DBCheckBox1->click();
    EXPECT_EQ(form->Notebook1->currentIndex(), 1);
    EXPECT_TRUE(diagrams.FieldByName("Fl/Sq").AsBoolean());
    EXPECT_EQ(form->L_CTotal->text(), "190.00");
    // 190 plus the 10 waste: 190 × 1.10 = 209; the square labels divide by 100, giving 1.90 and
    // 2.09, and 2.09 goes up to the next quarter, 2.25.
    EXPECT_EQ(form->L_ETotal->text(), "209.00");
    EXPECT_EQ(form->L_CTotalS->text(), "1.90");
    EXPECT_EQ(form->L_ETotalS->text(), "2.09");
    EXPECT_EQ(form->L_RS->text(), "2.25");
    // The inputs are cleared for the next shape.
    EXPECT_EQ(form->ScratchTable().FieldByName("m1").AsFloat(), 0);

    // Rounding settings go into the diagram row.
    form->RoundToItems[3]->click();
    // The same 2.09 shows as 3.00 with this rounding, 2.00 with the next, unrounded with up-item 0
    // (which also disables the round-to group), and 2.33 with the last pair.
    EXPECT_EQ(form->L_RS->text(), "3.00");
    form->RoundUpItems[1]->click();
    EXPECT_EQ(form->L_RS->text(), "2.00");
    form->RoundUpItems[0]->click();
    EXPECT_EQ(form->L_RS->text(), "2.09");
    EXPECT_FALSE(form->RG_RoundTo->isEnabled());
    form->RoundUpItems[2]->click();
    form->RoundToItems[1]->click();
    EXPECT_EQ(form->L_RS->text(), "2.33");
    // The chosen rounding items are stored as text in the diagram row's FontSize and FontColor
    // fields.
    EXPECT_EQ(diagrams.FieldByName("FontSize").AsString(), "1");
    EXPECT_EQ(diagrams.FieldByName("FontColor").AsString(), "1");

    form->SB_Done->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(scratchExists()) << "the scratch table goes with the form";
    const QString saved = form->Memo1->toPlainText();
    // Memo1 gets the three cells of each row on separate lines joined by "\n", with no trailing
    // line end.
    EXPECT_EQ(saved, "Rectangle\n(10.00 X 20.00)\n200.00\nTriangle\n((4.00 X 5.00) / 2.0)\n-10.00");
    form.reset();

    // The caller posts the row; the next calculator reads the settings and the list again.
    diagrams.Post();
    {
        // A second table reads the row from disk, so this checks what Post wrote rather than the
        // edit buffer.
        db::TTable t;
        EXPECT_EQ(storedRow(t).FieldByName("FontSize").AsString(), "1");
        EXPECT_EQ(t.FieldByName("FontColor").AsString(), "1");
    }
    // Reopening with the saved text rebuilds the grid and total, and the rounding items come back
    // from the row.
    form = open(saved);
    EXPECT_TRUE(form->RoundToItems[1]->isChecked());
    EXPECT_TRUE(form->RoundUpItems[2]->isChecked());
    EXPECT_EQ(form->SGrid1->RowCount(), 2);
    EXPECT_DOUBLE_EQ(form->TotalArea, 190);
    EXPECT_EQ(form->L_RS->text(), "2.33");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(AreaCalculator, EveryShapeWritesItsCalculation)
{
    auto form = open();
    type(*form, AreaShape::PGram, {"3", "4"});
    form->BSubtract->click();
    type(*form, AreaShape::Trapezoid, {"4", "8", "2"});
    form->BAdd->click();
    type(*form, AreaShape::Circle, {"2"});
    form->BAdd->click();
    type(*form, AreaShape::Cone, {"3", "5"});
    form->BAdd->click();
    EXPECT_EQ(row(*form, 0), (std::vector<QString>{"P-Gram", "(3.00 X 4.00)", "-12.00"}));
    // Trapezoid from its text: (4 × 2) + ((8 − 4) / 2 × 2) = 8 + 4 = 12.
    EXPECT_EQ(row(*form, 1), (std::vector<QString>{"Trapezoid", "((4.00 X 2.00)+(((8.00 - 4.00) / 2.0) X2.00))", "12.00"}));
    // Pi in full for the area, 3.14 in the text.
    EXPECT_EQ(row(*form, 2), (std::vector<QString>{"Circle", "(3.14 X 2.00 X 2.00)", "12.57"}));
    // π × 3 × 5 / 2 = 23.56.
    EXPECT_EQ(row(*form, 3), (std::vector<QString>{"Cone", "(3.14 X 3.00X (5.00 / 2.0))", "23.56"}));
    // TotalArea adds the rounded areas: −12 + 12 + 12.57 + 23.56 = 36.13; the unrounded sum, about
    // 36.128, would fall outside the 1e-9 tolerance.
    EXPECT_NEAR(form->TotalArea, 36.13, 1e-9);
}

TEST_F(AreaCalculator, DimensionThatDoesNotReadAddsNothing)
{
    auto form = open();
    // "1O" has a letter O, so the conversion fails with a message box and no row is added.
    type(*form, AreaShape::Rectangle, {"1O", "20"});
    form->BAdd->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "'1O' is not a valid floating point value");
    EXPECT_TRUE(form->SGrid1->GetCell(0, 0).isEmpty());
    EXPECT_DOUBLE_EQ(form->TotalArea, 0);
}

TEST_F(AreaCalculator, DeleteAndClearAskFirst)
{
    // The list read with "\r\n" line ends gives the same rows: 200 − 10 = 190.
    auto form = open("Rectangle\r\n(10.00 X 20.00)\r\n200.00\r\nTriangle\r\n((4.00 X 5.00) / 2.0)\r\n-10.00\r\n");
    EXPECT_DOUBLE_EQ(form->TotalArea, 190);

    dialogs.answers = {ui::Answer::No};
    // Row 1, the subtracted triangle, is the one to delete.
    form->SGrid1->setCurrentCell(1, 0);
    form->SpeedButton2->click();
    EXPECT_EQ(form->SGrid1->RowCount(), 2);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "This will delete the currently selected calculation, are you sure?");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::YesNo);

    // Deleting the subtracted row adds its area back.
    dialogs.answers = {ui::Answer::Yes};
    form->SpeedButton2->click();
    // Removing the −10 row adds its area back: 200.
    EXPECT_EQ(form->SGrid1->RowCount(), 1);
    EXPECT_EQ(form->SGrid1->GetCell(0, 0), "Rectangle");
    EXPECT_DOUBLE_EQ(form->TotalArea, 200);
    // The only row: cleared as by Clear.
    dialogs.answers = {ui::Answer::Yes};
    form->SpeedButton2->click();
    EXPECT_EQ(form->SGrid1->RowCount(), 1);
    EXPECT_TRUE(form->SGrid1->GetCell(0, 0).isEmpty());
    EXPECT_DOUBLE_EQ(form->TotalArea, 0);
    EXPECT_EQ(form->L_CTotalS->text(), "0.00");

    type(*form, AreaShape::Rectangle, {"5", "5"});
    form->BAdd->click();
    dialogs.answers = {ui::Answer::Yes};
    // Clear also asks first, and a Yes empties the total.
    form->SpeedButton1->click();
    EXPECT_EQ(dialogs.messages.back().text, "This will clear all calculations, are you sure?");
    EXPECT_DOUBLE_EQ(form->TotalArea, 0);

    // Cancel leaves the list it was given.
    form->Memo1->setPlainText("kept");
    // Cancel also removes the scratch table.
    form->SB_Cancel->click();
    EXPECT_EQ(form->Memo1->toPlainText(), "kept");
    EXPECT_FALSE(scratchExists());
}

TEST_F(AreaCalculator, UnknownSettingsAreWrittenBackAsFullSquaresUnrounded)
{
    // The row is put in edit here, so open() skips its own Edit.
    diagrams.Edit();
    diagrams.FieldByName("FontSize").SetAsString("7");
    diagrams.FieldByName("FontColor").SetAsString("x");
    diagrams.FieldByName("Fl/Sq").SetAsBoolean(false);
    auto form = open();
    // The unreadable settings are replaced on open, "7" by "3" and "x" by "2", with the matching
    // items checked.
    EXPECT_EQ(diagrams.FieldByName("FontSize").AsString(), "3");
    EXPECT_EQ(diagrams.FieldByName("FontColor").AsString(), "2");
    EXPECT_TRUE(form->RoundToItems[3]->isChecked());
    EXPECT_TRUE(form->RoundUpItems[0]->isChecked());
    EXPECT_FALSE(form->RG_RoundTo->isEnabled());
    EXPECT_EQ(form->Notebook1->currentIndex(), 0);
    form->DBCheckBox1->click();
    EXPECT_EQ(form->Notebook1->currentIndex(), 1);
    EXPECT_TRUE(diagrams.FieldByName("Fl/Sq").AsBoolean());
}

TEST_F(AreaCalculator, RoofTypeSetsTheWaste)
{
    auto form = open("Rectangle\n(10.00 X 20.00)\n200.00");
    // Roof type item 4 sets waste 20: 200 × 1.20 = 240.00.
    form->CB_RoofType->setCurrentIndex(4);
    emit form->CB_RoofType->activated(4);
    EXPECT_DOUBLE_EQ(diagrams.FieldByName("waste").AsFloat(), 20);
    EXPECT_EQ(form->WasteSquares->text(), "20");
    EXPECT_EQ(form->L_ETotal->text(), "240.00");
    // "User defined" keeps the waste.
    emit form->CB_RoofType->activated(0);
    EXPECT_DOUBLE_EQ(diagrams.FieldByName("waste").AsFloat(), 20);
    // The demo diagram's own list.
    {
        db::TTable t;
        // The stored row's calc bytes are read as Latin-1 text; the table t closes at the end of
        // the block.
        form = open(QString::fromLatin1(storedRow(t).FieldByName("calc").AsBytes()));
    }
    // The kitchen's floor, as the estimate measures it.
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::AreaDescription &kitchen = *fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Kitchen");
    // The diagram's stored list totals the same as the Kitchen area's FloorSQFT in the fixture
    // estimate.
    EXPECT_DOUBLE_EQ(form->TotalArea, fixture::fieldNumber(kitchen.values, "FloorSQFT"));
}

TEST_F(AreaCalculator, APostThatKeepsFailingStillLetsTheUserLeave)
{
    auto form = open();
    type(*form, AreaShape::Rectangle, {"10", "20"});
    const auto file = *winfs::ResolveNoCase(claimFolder, "mtroofs.db");
    std::filesystem::remove(file);
    // A folder now stands where the scratch file was, so each post fails.
    std::filesystem::create_directory(file);
    // Every way out fails the same; declining the confirmation keeps the form each time.
    for (auto leave : {+[](TForm_MTArea &f) { f.SB_Done->click(); }, +[](TForm_MTArea &f) { f.SB_Cancel->click(); },
                       +[](TForm_MTArea &f) { f.close(); }}) {
        // Ok dismisses the error box, and No declines leaving without saving.
        dialogs.answers = {ui::Answer::Ok, ui::Answer::No};
        leave(*form);
        EXPECT_TRUE(form->isVisible());
    }
    // Cancel, then yes: closed without the row, and no scratch file is left.
    dialogs.answers = {ui::Answer::Ok, ui::Answer::Yes};
    form->SB_Cancel->click();
    EXPECT_FALSE(form->isVisible());
    // The last box is the question asking whether to close without saving.
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Question);
    // (The folder standing in for the table file is the test's own, not a scratch file.)
    for (const auto &entry : std::filesystem::directory_iterator(claimFolder))
        if (entry.is_regular_file()) {
            // Any regular file whose stem is "mtroofs", whatever its extension, would be a scratch
            // file left behind.
            EXPECT_NE(entry.path().stem().string(), "mtroofs") << entry.path();
        }
    form.reset();
}

TEST_F(AreaCalculator, FailedPostOfTheScratchTableKeepsTheFormForAnotherTry)
{
    auto form = open();
    type(*form, AreaShape::Rectangle, {"10", "20"});
    // The scratch table cannot be written: a folder stands where its file goes.
    const auto file = *winfs::ResolveNoCase(claimFolder, "mtroofs.db");
    // The scratch file's bytes are kept so they can be written back for the retry.
    const std::string bytes = testsupport::readFile(file);
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    dialogs.answers = {ui::Answer::Ok, ui::Answer::No};   // the error, then "stay"
    form->SB_Done->click();
    EXPECT_TRUE(form->isVisible()) << "a failed post leaves the form open";
    ASSERT_GE(dialogs.messages.size(), 2u);
    // The post error is the second-last box; the last is the close-without-saving question.
    const std::string error = dialogs.messages[dialogs.messages.size() - 2].text;
    EXPECT_NE(error.find("Post Table Name"), std::string::npos) << error;
    EXPECT_EQ(dialogs.messages.back().text,
              "The measurements could not be saved and will be lost.\nClose without saving?");

    // Writable again: the next Done posts, closes and removes the scratch files.
    std::filesystem::remove(file);
    testsupport::writeFile(file, bytes);
    // The box count before the retry, so the check after it can show that no new box appeared.
    const std::size_t boxes = dialogs.messages.size();
    form->SB_Done->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(dialogs.messages.size(), boxes);
    EXPECT_FALSE(scratchExists()) << "the scratch table goes with the form";
}
