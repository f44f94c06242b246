/*
 * Tests the diagram library dialog against a library written into a scratch folder. Clicks are
 * simulated by setting the current list row or grid cell and calling the form's handler, and
 * answers to input and confirmation boxes are queued on RecordingDialogs. The tests cover
 * maintain, load, view and save modes, which buttons are enabled for system and user entries,
 * moving templates by drag, and the runner hook through which LoadSketchFromLibrary and
 * SaveSketchToLibrary show the form. The grid lists each category as a header row followed by its
 * templates, so the row numbers used below depend on that order.
 */
#include "sketch/library/DiagLibraryForm.h"

#include "DiagLibFixture.h"
#include "Fixture.h"
#include "TestSupport.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/RecordingDialogs.h"
#include "sketch/QKDraw.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace sketch;

namespace {

// Members are built in declaration order, so folder is taken from dir before the constructor body
// writes the library into it.
struct Library {
    Library() { fixture::writeDiagramLibrary(dir.path()); }
    testsupport::ScratchDir dir;
    std::string folder = dir.path().string();
};

std::vector<std::string> listTexts(const QListWidget &list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.item(i)->text().toStdString());
    return out;
}

// Grid rows as "#NAME" for a category header and the name for a template.
std::vector<std::string> gridTexts(const TDiagLibraryForm &form)
{
    std::vector<std::string> out;
    for (int r = 0; r < form.DiagramGrid()->rowCount(); ++r)
        out.push_back((form.EntryOfRow(r)->IsCategory ? "#" : "") + form.DiagramGrid()->item(r, 0)->text().toStdString());
    return out;
}

// Sets the row and then calls the click handler, as a mouse click would do both.
void clickCategory(TDiagLibraryForm &form, int row)
{
    form.CategoryList()->setCurrentRow(row);
    form.lbCatBoxClick();
}

void clickGridRow(TDiagLibraryForm &form, int row)
{
    form.DiagramGrid()->setCurrentCell(row, 0);
    form.sgDiagramsClick();
}

// Returns -1 when no template has that name, so a missing row is not mistaken for a version.
int versionOf(const std::string &folder, const std::string &name)
{
    db::TQuery q(db::databaseResolver(folder));
    q.SQL = {"SELECT VersionID FROM DiagLib WHERE Name = :Name"};
    q.ParamByName("Name").SetAsString(name);
    q.Open();
    return q.Eof() ? -1 : q.FieldByName("VersionID").AsInteger();
}

}  // namespace

TEST(DiagLibraryForm, ListsTheCategoriesAndTheirTemplatesAndFollowsTheSelection)
{
    // Grid rows here: 0 is the DECKS AND PORCHES header, 1 Deck 12x16, 2 the ROOMS header, 3
    // Kitchen and 4 Square room 12x12.
    Library l;
    TDiagLibraryForm form(nullptr, l.folder);
    form.FormShow();
    form.show();

    EXPECT_EQ(form.windowTitle().toStdString(), "Maintain Diagram Library");
    EXPECT_EQ(listTexts(*form.CategoryList()), (std::vector<std::string>{"DECKS AND PORCHES", "ROOMS"}));
    // The template without a VersionID was purged on showing.
    EXPECT_EQ(gridTexts(form), (std::vector<std::string>{"#DECKS AND PORCHES", "Deck 12x16", "#ROOMS", "Kitchen",
                                                         "Square room 12x12"}));
    EXPECT_TRUE(form.MaintainPanel()->isVisible());
    EXPECT_FALSE(form.LoadPanel()->isVisible());
    EXPECT_FALSE(form.CreateHint()->isVisible());
    EXPECT_TRUE(form.PickHint()->isVisible());

    // Each step records the enabled buttons and the preview visibility after one click. The
    // category buttons follow the selected category, and the template buttons the selected
    // template.
    const struct {
        int category;   // list row clicked, or -1
        int gridRow;    // grid row clicked, or -1
        int current;    // the grid's current row then
        bool renameCategory, deleteCategory, renameTemplate;
        bool preview;
    } steps[] = {
        {0, -1, 1, true, false, true, false},    // first template selected; it has no picture
        {1, -1, 3, false, false, false, true},   // system category, system template with picture
        {-1, 4, 4, false, false, true, false},   // a template of the system category without picture
        {-1, 0, 0, true, false, false, false},   // a header row: its category selected, no preview
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::to_string(s.category) + "/" + std::to_string(s.gridRow));
        if (s.category >= 0)
            clickCategory(form, s.category);
        else
            clickGridRow(form, s.gridRow);
        // Clicking a category moves the grid to its first template, and clicking a header keeps
        // the header row current.
        EXPECT_EQ(form.DiagramGrid()->currentRow(), s.current);
        EXPECT_EQ(form.Button("btnCategoriesRename")->isEnabled(), s.renameCategory);
        EXPECT_EQ(form.Button("btnCategoriesDelete")->isEnabled(), s.deleteCategory);
        EXPECT_EQ(form.Button("btnMaintainRename")->isEnabled(), s.renameTemplate);
        EXPECT_EQ(form.Button("btnMaintainDelete")->isEnabled(), s.renameTemplate);
        EXPECT_EQ(form.Preview()->isVisible(), s.preview);
    }
    // The last step clicked the DECKS header, so the list follows the grid back to row 0.
    EXPECT_EQ(form.CategoryList()->currentRow(), 0);

    // The preview is the template's picture fitted into its white box.
    clickGridRow(form, 3);
    const QPixmap shown = form.Preview()->pixmap();
    ASSERT_FALSE(shown.isNull());
    // The pixmap is no wider than the preview label, checked against its minimum width as well, in
    // case the label has not been laid out yet.
    EXPECT_LE(shown.width(), std::max(form.Preview()->width(), form.Preview()->minimumWidth()));
    const QImage drawn = form.Preview()->grab().toImage();
    bool dark = false;
    // Scans for one clearly dark pixel to show the picture was drawn; the white corner shows the
    // box around it.
    for (int y = 0; y < drawn.height() && !dark; ++y)
        for (int x = 0; x < drawn.width() && !dark; ++x)
            dark = qGray(drawn.pixel(x, y)) < 64;
    EXPECT_TRUE(dark);
    EXPECT_EQ(drawn.pixelColor(1, 1), QColor(Qt::white));
}

TEST(DiagLibraryForm, MaintainsCategoriesAndTemplatesThroughItsBoxes)
{
    Library l;
    ui::RecordingDialogs dialogs;
    TDiagLibraryForm form(nullptr, l.folder);
    form.FormShow();

    // Queued answers are used by input boxes in order; the name comes back upper-cased and sorted
    // between the existing categories.
    dialogs.inputAnswers = {std::string("Garages")};
    form.btnCategoriesAddClick();
    EXPECT_EQ(dialogs.inputs.back().caption, "Add New Category");
    EXPECT_EQ(dialogs.inputs.back().prompt, "Enter a Name for a New Category");
    EXPECT_EQ(listTexts(*form.CategoryList()), (std::vector<std::string>{"DECKS AND PORCHES", "GARAGES", "ROOMS"}));
    EXPECT_EQ(form.CategoryList()->currentRow(), 0);

    // An empty category can be deleted; a cancelled confirmation keeps it.
    clickCategory(form, 1);
    EXPECT_TRUE(form.Button("btnCategoriesDelete")->isEnabled());
    dialogs.inputAnswers = {std::string("Sheds")};
    form.lbCatBoxDblClick();
    EXPECT_EQ(dialogs.inputs.back().caption, "Rename Category");
    // The rename box starts empty, not with the current name.
    EXPECT_EQ(dialogs.inputs.back().value, "");
    EXPECT_EQ(form.CategoryList()->currentItem()->text().toStdString(), "SHEDS");
    // The first delete is answered No and must keep the category; the second is answered Yes.
    dialogs.answers = {ui::Answer::No, ui::Answer::Yes};
    form.btnCategoriesDeleteClick();
    EXPECT_EQ(dialogs.messages.back().text, "Delete Category:SHEDS?");
    EXPECT_EQ(form.CategoryList()->count(), 3);
    form.btnCategoriesDeleteClick();
    EXPECT_EQ(listTexts(*form.CategoryList()), (std::vector<std::string>{"DECKS AND PORCHES", "ROOMS"}));

    clickCategory(form, 1);
    form.btnCategoriesDeleteClick();
    // ROOMS is a system category, so the delete is refused with an error box, not a question.
    EXPECT_EQ(dialogs.messages.back().text, "You cannot delete a SYSTEM category.");
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Error);

    // Move: a user template dragged onto the other category; a system one cannot be dragged.
    clickGridRow(form, 3);   // Kitchen
    EXPECT_FALSE(form.sgDiagramsCanDrag());
    clickGridRow(form, 4);   // Square room 12x12
    EXPECT_TRUE(form.sgDiagramsCanDrag());
    // A template cannot be dropped on the category it is already in.
    EXPECT_FALSE(form.lbCatBoxDragOver(1));   // its own category
    EXPECT_TRUE(form.lbCatBoxDragOver(0));
    form.lbCatBoxDragDrop(0);
    // Square room moves to DECKS and is listed before Deck 12x16, because templates keep table
    // order and its id 2 is lower than Deck's 3.
    EXPECT_EQ(gridTexts(form), (std::vector<std::string>{"#DECKS AND PORCHES", "Square room 12x12", "Deck 12x16",
                                                         "#ROOMS", "Kitchen"}));

    clickGridRow(form, 1);
    dialogs.inputAnswers = {std::string("Screened porch")};
    form.btnDiagItemsEditClick();
    EXPECT_EQ(dialogs.inputs.back().caption, "Rename Diagram");
    EXPECT_EQ(dialogs.inputs.back().prompt, "Enter a new name for the Diagram");
    EXPECT_EQ(gridTexts(form)[1], "Screened porch");

    clickGridRow(form, 1);
    dialogs.answers = {ui::Answer::Yes};
    form.btnDiagItemsDeleteClick();
    EXPECT_EQ(dialogs.messages.back().text, "Delete Diagram:Screened porch?");
    EXPECT_EQ(gridTexts(form), (std::vector<std::string>{"#DECKS AND PORCHES", "Deck 12x16", "#ROOMS", "Kitchen"}));
    // With the template gone the selection no longer allows a delete.
    EXPECT_FALSE(form.Button("btnMaintainDelete")->isEnabled());
}

TEST(DiagLibraryForm, LoadModeReturnsTheChosenTemplate)
{
    Library l;
    ui::RecordingDialogs dialogs;
    {
        TDiagLibraryForm form(nullptr, l.folder);
        form.LoadMode = true;
        form.FormShow();
        EXPECT_EQ(form.windowTitle().toStdString(), "Load Diagram from Library");
        EXPECT_TRUE(form.LoadPanel()->isVisibleTo(&form));
        EXPECT_FALSE(form.MaintainPanel()->isVisibleTo(&form));

        clickGridRow(form, 2);   // the ROOMS header
        // A header row cannot be loaded, so the button is disabled, but a direct call still shows
        // the explanation box and selects nothing.
        EXPECT_FALSE(form.Button("btnDiagItemsLoad")->isEnabled());
        form.btnDiagItemsLoadClick();
        EXPECT_EQ(dialogs.messages.back().text, "Cannot load a category into current diagram.  Please select a \r\n"
                                                "diagram template to load into current diagram.");
        EXPECT_EQ(form.SelectedId, 0);

        clickGridRow(form, 3);   // Kitchen, a system template: loadable, not renamable
        EXPECT_TRUE(form.Button("btnDiagItemsLoad")->isEnabled());
        EXPECT_FALSE(form.Button("btnLoadRename")->isEnabled());
        form.btnDiagItemsLoadClick();
        EXPECT_EQ(form.result(), 6);
        // SelectedId is the chosen template's id, and Kitchen is 1.
        EXPECT_EQ(form.SelectedId, 1);
    }

    // Through the diagram form's entry point.
    SetDiagLibraryRunner([](TDiagLibraryForm &form) {
        form.FormShow();
        clickGridRow(form, 4);
        form.btnDiagItemsLoadClick();
        return form.result();
    });
    const auto loaded = LoadSketchFromLibrary(nullptr, l.folder);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->DiagramBlob.toStdString(), fixture::demoTemplateSketch(144, 144, "Room"));

    SetDiagLibraryRunner([](TDiagLibraryForm &form) {
        form.FormShow();
        // Returns without a choice, so LoadSketchFromLibrary gives an empty result.
        return 2;
    });
    EXPECT_FALSE(LoadSketchFromLibrary(nullptr, l.folder));
    // Resets the runner so later tests show the form normally.
    SetDiagLibraryRunner({});
}

TEST(DiagLibraryForm, ViewShowsTheTemplateReadOnlyUntilClosed)
{
    Library l;
    TDiagLibraryForm form(nullptr, l.folder);
    form.LoadMode = true;
    form.FormShow();
    form.show();
    clickGridRow(form, 4);
    form.btnViewClick();
    EXPECT_FALSE(form.CategoryList()->isVisible());
    EXPECT_TRUE(form.SketchView()->isVisible());
    // The view is read-only and shows the three objects of the chosen template's sketch.
    EXPECT_TRUE(form.SketchView()->ViewOnly());
    EXPECT_EQ(form.SketchView()->DrawSurfaceObjCount(), 3);
    // Button1Click leaves the view and brings the list back.
    form.Button1Click();
    EXPECT_TRUE(form.CategoryList()->isVisible());
    EXPECT_FALSE(form.SketchView()->isVisible());
}

TEST(DiagLibraryForm, SavedSketchIsKeptByTheNextShowing)
{
    Library l;
    const TDiagLibSketch sketch{QByteArray::fromStdString(fixture::demoTemplateSketch(100, 80, "Bath")),
                                QByteArray("Waste=5")};
    SetDiagLibraryRunner([](TDiagLibraryForm &form) {
        form.FormShow();
        EXPECT_EQ(form.windowTitle().toStdString(), "Save Diagram to Library");
        // The name field starts with the name passed to SaveSketchToLibrary.
        EXPECT_EQ(form.NameEdit()->text().toStdString(), "Master bath");
        EXPECT_FALSE(form.DiagramGrid()->isVisibleTo(&form));
        EXPECT_FALSE(form.Preview()->isVisibleTo(&form));
        EXPECT_TRUE(form.SavePanel()->isVisibleTo(&form));
        // Saves into ROOMS under a changed name.
        clickCategory(form, 1);
        form.NameEdit()->setText(QStringLiteral("Master bath 2"));
        form.btnDiagItemsSaveClick();
        return form.result();
    });
    EXPECT_TRUE(SaveSketchToLibrary(nullptr, "Master bath", sketch, l.folder));
    SetDiagLibraryRunner({});
    // The saved template gets VersionID 2, so the purge on the next showing keeps it.
    EXPECT_EQ(versionOf(l.folder, "Master bath 2"), 2);

    TDiagLibraryForm form(nullptr, l.folder);
    form.FormShow();   // purges again
    EXPECT_EQ(gridTexts(form), (std::vector<std::string>{"#DECKS AND PORCHES", "Deck 12x16", "#ROOMS", "Kitchen",
                                                         "Square room 12x12", "Master bath 2"}));
    // Grid row 5 is the new template, after the two existing ROOMS templates; its blob and Calc
    // are read back unchanged.
    const auto loaded = TDiagLibrary(db::databaseResolver(l.folder)).LoadTemplate(form.EntryOfRow(5)->Id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->DiagramBlob, sketch.DiagramBlob);
    EXPECT_EQ(loaded->Calc, sketch.Calc);
}

TEST(DiagLibraryForm, WithoutCategoriesOfTheUserNothingCanBeChosen)
{
    Library l;
    TDiagLibraryForm form(nullptr, l.folder);
    form.SaveMode = true;
    // The fixture's categories belong to user 0, so user 7 sees none and cannot save anywhere.
    form.CurrentUserId = 7;
    form.FormShow();
    EXPECT_EQ(form.CategoryList()->count(), 0);
    EXPECT_TRUE(form.CreateHint()->isVisibleTo(&form));
    EXPECT_FALSE(form.PickHint()->isVisibleTo(&form));
    EXPECT_FALSE(form.SavePanel()->isVisibleTo(&form));
    EXPECT_FALSE(form.Button("btnCategoriesRename")->isEnabled());
    EXPECT_FALSE(form.Button("btnCategoriesDelete")->isEnabled());

    // A user of level 10 sees every user's categories.
    TDiagLibraryForm all(nullptr, l.folder);
    all.CurrentUserId = 7;
    all.CurrentUserLevel = 10;
    all.FormShow();
    EXPECT_EQ(all.CategoryList()->count(), 2);
}

TEST(DiagLibraryForm, SelectionFollowsTheListAndTheGridAndFailuresOfClicksBecomeErrorBoxes)
{
    Library l;
    ui::RecordingDialogs dialogs;
    TDiagLibraryForm form(nullptr, l.folder);
    form.FormShow();

    // Only the list row is set and no handler is called, yet the grid follows the list.
    form.CategoryList()->setCurrentRow(1);   // a key or click in the list
    EXPECT_EQ(form.DiagramGrid()->currentRow(), 3);
    form.DiagramGrid()->setCurrentCell(1, 0);   // and in the grid
    EXPECT_EQ(form.CategoryList()->currentRow(), 0);
    EXPECT_TRUE(dialogs.messages.empty());

    // The template was deleted by someone else meanwhile: the rename reports it in a box.
    db::TQuery q(db::databaseResolver(l.folder));
    // Removes Deck 12x16, the selected template, behind the form's back.
    q.SQL = {"DELETE FROM DiagLib WHERE \"Unique\" = 3"};
    q.ExecSQL();
    dialogs.inputAnswers = {std::string("Deck 16x20")};
    // A real button click; the library's failure is shown as an error box, not thrown to the
    // caller.
    form.Button("btnMaintainRename")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "An error occurred while Loading the Item");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
}

TEST(DiagLibraryForm, OpensOverTheDemoDatabaseFolderThroughItsAlias)
{
    testsupport::ScratchDir dir;
    const auto demo = fixture::writeDemo(dir.path());
    // A default-constructed form finds its database through this alias, so the alias must exist
    // before the form is made.
    db::Session().AddStandardAlias("QJVCLAIMSDB", demo.databaseFolder.string());
    {
        TDiagLibraryForm form;
        form.LoadMode = true;
        form.FormShow();
        form.show();
        EXPECT_EQ(gridTexts(form), (std::vector<std::string>{"#DECKS AND PORCHES", "Deck 12x16", "#ROOMS", "Kitchen",
                                                             "Square room 12x12"}));
        // Closes the dialog before the alias is removed at the end.
        form.done(2);
    }
    db::Session().DeleteAlias("QJVCLAIMSDB");
}

TEST(DiagLibraryForm, ATemplateDroppedOnAnotherCategoryMovesThere)
{
    Library l;
    ui::RecordingDialogs dialogs;
    TDiagLibraryForm form(nullptr, l.folder);
    form.FormShow();
    form.show();
    clickCategory(form, 1);
    clickGridRow(form, 4);   // Square room 12x12 of ROOMS
    // The rectangles used for the drag positions are only valid once the list has laid out its
    // items.
    QApplication::processEvents();   // the list lays out its items

    QMimeData mime;
    // The drag carries the template id as text; 2 is Square room 12x12.
    mime.setData(QStringLiteral("application/x-claimprint-diaglib-template"), "2");
    QWidget *target = form.CategoryList()->viewport();
    auto over = [&](int row) {
        return form.CategoryList()->visualItemRect(form.CategoryList()->item(row)).center();
    };
    QDragEnterEvent enter(over(0), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // ROOMS, the template's own category, refuses the drop.
    QDragMoveEvent ownCategory(over(1), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &ownCategory);
    EXPECT_FALSE(ownCategory.isAccepted());
    QDragMoveEvent otherCategory(over(0), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &otherCategory);
    EXPECT_TRUE(otherCategory.isAccepted());

    // The drop on DECKS AND PORCHES moves the template, just as lbCatBoxDragDrop did in the
    // maintenance test.
    QDropEvent drop(QPointF(over(0)), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(gridTexts(form), (std::vector<std::string>{"#DECKS AND PORCHES", "Square room 12x12", "Deck 12x16",
                                                         "#ROOMS", "Kitchen"}));
    EXPECT_TRUE(dialogs.messages.empty());
}
