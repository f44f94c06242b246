#include "forms/FormEdit.h"
#include "forms/FormProcess.h"
#include "platform/db/Table.h"
#include "platform/report/Recording.h"
#include "platform/spell/SpellCheck.h"
#include "platform/ui/RecordingDialogs.h"

#include "Fixture.h"
#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>

using namespace forms;
using fixture::blob;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

constexpr int kForm = 7;

fixture::Record row(int index, int parent, int type, const char *name, double x1, double y1, double x2, double y2,
                    fixture::Record more = {})
{
    fixture::Record r{{"Index", integer(kForm)},    {"ItemIndex", integer(index)}, {"ParentIndex", integer(parent)},
                      {"ItemType", integer(type)},  {"ItemName", text(name)},      {"X1", number(x1)},
                      {"Y1", number(y1)},           {"X2", number(x2)},           {"Y2", number(y2)},
                      {"Font", text("Arial")},      {"FontSize", integer(10)},    {"Logical2", logical(false)},
                      {"Integer3", integer(0)}};
    for (auto &m : more) {
        auto at = std::find_if(r.begin(), r.end(), [&](const auto &e) { return e.first == m.first; });
        if (at != r.end())
            at->second = m.second;
        else
            r.push_back(m);
    }
    return r;
}

fixture::Record dynamic(int index, const char *name, const char *prompt, const char *entries, int kinds, double x1,
                        double y1, fixture::Record more = {})
{
    more.push_back({"Prompt", blob(prompt)});
    more.push_back({"Text", blob(entries)});
    more.push_back({"Subfield00_07", integer(kinds)});
    return row(index, 2, 5, name, x1, y1, x1 + 3, y1 + 0.4, more);
}

// A page with half-inch margins and, relative to them: a single text, a money entry, a
// three-field text, a protected item, a static caption, and two items naming each other.
std::vector<fixture::Record> formRows()
{
    return {row(1, 0, 0, "Page", 0, 0, 8.5, 11),
            row(2, 1, 1, "Margins", 0.5, 0.5, 8, 10.5),
            dynamic(3, "Name", "GET('Name')", "Dana Harmon\\\r\n", 0x0, 1, 1),
            dynamic(4, "Amount", "GETMONEY('Amount')", "250\\\r\n", 0x1, 1, 2),
            dynamic(5, "Address", "GET('Street') & ', ' & GET('City') & ' ' & GET('Zip')",
                    "41 Alder\\\r\nSpringfield\\\r\n62704\\\r\n", 0x0, 1, 3),
            dynamic(6, "Protected", "GET('Office')", "Desk 4\\\r\n", 0x0, 1, 4, {{"Logical2", logical(true)}}),
            row(7, 2, 4, "Caption", 1, 5, 4, 5.4, {{"Text", blob("A caption")}}),
            dynamic(8, "Loop1", "'x' & Loop2", "", 0xF, 1, 6),
            dynamic(9, "Loop2", "Loop1", "", 0xF, 1, 7),
            dynamic(10, "Total", "CURRENCY('Amount + 1')", "", 0xE, 1, 8)};
}

struct FormFolder {
    testsupport::ScratchDir dir;
    explicit FormFolder(bool locked = false)
    {
        fixture::ClaimDescription c;
        c.onlyTablesWithRows = true;
        c.tables = {{"Form.db", {{{"UniqueTransaction", integer(kForm)}, {"Description", text("Test")},
                                  {"LockForm", logical(locked)}}}},
                    {"FormItem.db", formRows()},
                    // Left over from an earlier edit: the editor empties it.
                    {"FormEdit.db", {{{"ExternalDataName", text("Old")}, {"ExternalDataText", text("old")}}}}};
        fixture::writeClaimFolder(dir.path(), c);
    }
    std::string path() const { return dir.path().string(); }
    std::pair<std::string, int> item(int index) const
    {
        db::TTable t;
        t.SetDatabaseName(path());
        t.SetTableName("FORMITEM.DB");
        t.Open();
        EXPECT_TRUE(t.FindKey({db::Variant(kForm), db::Variant(index)}));
        return {t.FieldByName("Text").AsBytes().toStdString(), t.FieldByName("Integer3").AsInteger()};
    }
};

// Runs the editor with Fill answering in place of the user.
bool edit(const FormFolder &folder, int index, std::function<int(TFormFieldEditDlg &)> fill,
          TFormFieldEditDlg::Page *page = nullptr)
{
    TFormFieldEditDlg::ModalHook = [&](TFormFieldEditDlg &d) {
        if (page)
            *page = d.CurrentPage();
        return fill(d);
    };
    const bool result = EditFormField(folder.path(), kForm, index);
    TFormFieldEditDlg::ModalHook = nullptr;
    return result;
}

TEST(FormFieldEdit, ThePageFollowsTheFirstSubFieldKindAndOkMarksOnlyChanges)
{
    ui::RecordingDialogs dialogs;
    FormFolder folder;
    using P = TFormFieldEditDlg::Page;
    P page = P::None;

    // Single: OK without a change marks nothing.
    EXPECT_FALSE(edit(folder, 3, [](auto &) { return QDialog::Accepted; }, &page));
    EXPECT_EQ(page, P::Single);
    EXPECT_EQ(folder.item(3).second, 0);
    // A typed change sets the line's bit.
    EXPECT_TRUE(edit(folder, 3, [](TFormFieldEditDlg &d) {
        d.DBMemo1->setPlainText("Dana R. Harmon");
        return QDialog::Accepted;
    }));
    EXPECT_EQ(folder.item(3), std::make_pair(std::string("Dana R. Harmon\\"), 1));

    // Cancel writes nothing.
    EXPECT_FALSE(edit(folder, 5, [](TFormFieldEditDlg &d) {
        d.wwDBGrid1->item(1, 1)->setText("Peoria");
        return QDialog::Rejected;
    }, &page));
    EXPECT_EQ(page, P::Multiple);
    EXPECT_EQ(folder.item(5), std::make_pair(std::string("41 Alder\\\r\nSpringfield\\\r\n62704\\\r\n"), 0));
    // The second of three fields edited: bit 1, three lines.
    EXPECT_TRUE(edit(folder, 5, [](TFormFieldEditDlg &d) {
        EXPECT_EQ(d.wwDBGrid1->rowCount(), 3);
        EXPECT_EQ(d.wwDBGrid1->item(0, 0)->text(), "Street");
        d.wwDBGrid1->item(1, 1)->setText("Peoria");
        return QDialog::Accepted;
    }));
    EXPECT_EQ(folder.item(5), std::make_pair(std::string("41 Alder\\\r\nPeoria\\\r\n62704\\\r\n"), 0b10));

    // Money: shown as currency; a negative amount in parentheses is stored so GETMONEY reads it.
    EXPECT_TRUE(edit(folder, 4, [](TFormFieldEditDlg &d) {
        EXPECT_EQ(d.MoneyDBEdit->text(), "$250.00");
        d.MoneyDBEdit->setText("(1,234.50)");
        return QDialog::Accepted;
    }, &page));
    EXPECT_EQ(page, P::Money);
    EXPECT_EQ(folder.item(4), std::make_pair(std::string("-1,234.50"), 1));
    TInterpreter2 interp;
    std::string printed;
    interp.Evaluate(printed, "GETMONEY('Amount')", folder.item(4).first);
    EXPECT_EQ(printed, FormatCurrency(-1234.5));
    EXPECT_TRUE(dialogs.messages.empty());

    EXPECT_FALSE(edit(folder, 4, [](TFormFieldEditDlg &d) {
        d.MoneyDBEdit->setText("12x");
        return QDialog::Accepted;
    }));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "This Entry MUST be a Numeric Value");
    EXPECT_EQ(folder.item(4).first, "-1,234.50");
}

TEST(FormFieldEdit, RefusesLockedFormsProtectedItemsAndItemsWithoutInput)
{
    ui::RecordingDialogs dialogs;
    int shown = 0;
    auto count = [&](TFormFieldEditDlg &) {
        ++shown;
        return QDialog::Accepted;
    };
    {
        FormFolder folder;
        EXPECT_FALSE(edit(folder, 6, count));    // Logical2
        EXPECT_FALSE(edit(folder, 7, count));    // a static text
        EXPECT_FALSE(edit(folder, 10, count));   // no input call
        EXPECT_FALSE(edit(folder, 99, count));   // no such item
        EXPECT_TRUE(dialogs.messages.empty());
    }
    FormFolder locked(true);
    EXPECT_FALSE(edit(locked, 3, count));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Form contents are locked!");
    EXPECT_EQ(shown, 0);
}

TEST(FormFieldEdit, SpellCheckFindsAMisspeltWordWithTheInstalledDictionary)
{
    TFormFieldEditDlg dialog;
    std::unique_ptr<spell::TSpellChecker> checker = dialog.MakeChecker();
    ASSERT_NE(checker, nullptr) << "no English dictionary installed";
    EXPECT_TRUE(dialog.SpellButton->isEnabled());
    dialog.DBMemo1->setPlainText("The roof leeked into the kitchen");
    const auto miss = spell::NextMisspelling(*checker, dialog.DBMemo1->toPlainText(), 0);
    ASSERT_TRUE(miss.has_value());
    EXPECT_EQ(dialog.DBMemo1->toPlainText().mid(miss->start, miss->length), "leeked");
}

// The screen on a scroll box, refreshed on the test form.
struct Screen {
    FormFolder folder;
    QScrollArea box;
    std::unique_ptr<TFormProcessForm> form;
    Screen()
    {
        box.resize(600, 500);
        box.show();
        form = std::make_unique<TFormProcessForm>(nullptr, &box);
        form->SetDatabasePath(folder.path());
        form->SelectForm(kForm);
        form->RefreshForm();
    }
    // The pixel of a point in inches at the current zoom.
    QPoint pixel(double x, double y) const
    {
        const double k = ScreenPixelsPerInch() * form->Zoom() / 100.0;
        return QPoint(int(std::lround(x * k)), int(std::lround(y * k)));
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const report::Recorded &r : report::recordedTexts(form->Document().pages.at(0)))
            out.push_back(r.text);
        return out;
    }
};

TEST(FormProcess, TheFirstRefreshFitsThePageWidthAndTheZoomMenuScalesThePage)
{
    Screen s;
    EXPECT_DOUBLE_EQ(s.form->Zoom(), s.form->PageWidthZoom());
    EXPECT_FALSE(TFormProcessForm::FirstRefresh);
    // At the page width the page follows the box's width.
    const double narrow = s.form->Zoom();
    s.box.resize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(s.form->Zoom(), s.form->PageWidthZoom());
    EXPECT_GT(s.form->Zoom(), narrow);
    for (QAction *a : s.form->FormViewPopupMenu->actions())
        if (a->text() == "200 %")
            a->trigger();
    EXPECT_DOUBLE_EQ(s.form->Zoom(), 200);
    EXPECT_EQ(s.form->PageImage().width(), int(std::lround(8.5 * ScreenPixelsPerInch() * 2)));
    // Later refreshes keep the zoom.
    s.form->RefreshForm();
    EXPECT_DOUBLE_EQ(s.form->Zoom(), 200);
    QStringList captions;
    for (QAction *a : s.form->FormViewPopupMenu->actions())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"Full Page", "Page Width", "200 %", "150 %", "100 %", "75 %", "50 %"}));
    for (QAction *a : s.form->FormViewPopupMenu->actions())
        if (a->text() == "Full Page")
            a->trigger();
    EXPECT_LE(s.form->PageImage().height(), s.box.viewport()->height() + 1);
}

TEST(FormProcess, AClickSelectsTheDynamicTextUnderItAtAnyZoom)
{
    ui::RecordingDialogs dialogs;
    Screen s;
    for (double zoom : {50.0, 100.0, 200.0}) {
        SCOPED_TRACE(zoom);
        s.form->SetZoom(zoom);
        // Inside "Name" (absolute 1.5..4.5, 1.5..1.9): the item; the page margin: no dynamic text.
        auto *hit = dynamic_cast<TDrawRoot *>(s.form->ItemAtPixel(s.pixel(2.5, 1.7).x(), s.pixel(2.5, 1.7).y()));
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->ItemName, "Name");
        hit = dynamic_cast<TDrawRoot *>(s.form->ItemAtPixel(s.pixel(0.2, 0.2).x(), s.pixel(0.2, 0.2).y()));
        EXPECT_TRUE(!hit || hit->ItemType != itDynamicText);
    }

    // A click on a dynamic text opens the editor, whose change is shown after the refresh.
    int opened = 0;
    TFormFieldEditDlg::ModalHook = [&](TFormFieldEditDlg &d) {
        ++opened;
        d.DBMemo1->setPlainText("Chris Okafor");
        return QDialog::Accepted;
    };
    const QPoint name = s.pixel(2.5, 1.7);
    s.form->PreviewMouseDown(Qt::LeftButton, name.x(), name.y());
    EXPECT_EQ(opened, 1);
    auto texts = s.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Chris Okafor"), texts.end());
    // The caption, the protected item and a handle box at a dynamic text's corner open nothing.
    for (QPoint p : {s.pixel(2.5, 5.7), s.pixel(2.5, 4.7), s.pixel(1.5, 1.5)})
        s.form->PreviewMouseDown(Qt::LeftButton, p.x(), p.y());
    EXPECT_EQ(opened, 1);
    TFormFieldEditDlg::ModalHook = nullptr;
}

// At a device pixel ratio of 2 the page is drawn at twice the pixels and marked so; the input
// frames and the clicks keep working in the view's own pixels.
TEST(FormProcess, ThePageIsDrawnAtTheDevicePixelRatio)
{
    if (testsupport::rerunAtScaleFactor("2"))
        return;
    ui::RecordingDialogs dialogs;
    Screen s;
    s.form->SetZoom(100);
    const QImage &image = s.form->PageImage();
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(image.width(), int(std::lround(8.5 * ScreenPixelsPerInch() * 2)));
    // The blue input frame of "Name" (left edge at 1.5 in) lies at twice its view position.
    const QPoint edge = s.pixel(1.5, 1.7) * 2;
    int blue = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -6; dy <= 6; ++dy) {
            const QColor c = image.pixelColor(edge.x() + dx, edge.y() + dy);
            blue += c.blue() > 200 && c.red() < 80;
        }
    EXPECT_GT(blue, 0);
    auto *hit = dynamic_cast<TDrawRoot *>(s.form->ItemAtPixel(s.pixel(2.5, 1.7).x(), s.pixel(2.5, 1.7).y()));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->ItemName, "Name");
}

TEST(FormProcess, NamesAreTheOtherItemsTextsAndACycleStopsInItsItem)
{
    ui::RecordingDialogs dialogs;
    Screen s;
    const auto texts = s.texts();
    auto has = [&](const std::string &t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("$251.00"));        // CURRENCY over the item named Amount
    EXPECT_TRUE(has("Dana Harmon"));
    // Loop1 and Loop2 name each other: each ends in the error; the rest prints.
    int errors = 0;
    for (const std::string &t : texts)
        errors += t.find("SyntaxError 5") != std::string::npos;
    EXPECT_EQ(errors, 2);
    EXPECT_TRUE(has("A caption"));
    // Only dynamic texts are names.
    std::string value = "Caption";
    bool found = true;
    s.form->GetFieldValue(value, found, "Caption");
    EXPECT_FALSE(found);
}

// A click whose editing fails (the editor's scratch table cannot be opened; the editor itself
// raises) ends in the failure's box: the click returns, the item is as it was and the screen
// goes on working.
TEST(FormProcess, AFailureBehindAClickIsShownAndLeavesTheItemAsItWas)
{
    struct Case {
        const char *name;
        bool removeScratchTable;
        std::function<int(TFormFieldEditDlg &)> editor;
        const char *box;   // the failure's own text, when it has one
    };
    const std::vector<Case> cases = {
        {"scratch table missing", true, [](TFormFieldEditDlg &) { return int(QDialog::Accepted); }, nullptr},
        {"editor raises", false,
         [](TFormFieldEditDlg &d) -> int {
             d.DBMemo1->setPlainText("Chris Okafor");
             throw std::runtime_error("The field editor failed.");
         },
         "The field editor failed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui::RecordingDialogs dialogs;
        Screen s;
        const auto before = s.folder.item(3);
        if (c.removeScratchTable)
            for (const auto &f : std::filesystem::directory_iterator(s.folder.dir.path()))
                if (QString::fromStdString(f.path().stem().string()).compare("FormEdit", Qt::CaseInsensitive) == 0)
                    std::filesystem::remove(f.path());
        TFormFieldEditDlg::ModalHook = c.editor;

        QWidget *view = s.box.widget();
        ASSERT_NE(view, nullptr);
        const QPointF at = s.pixel(2.5, 1.7);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        EXPECT_NO_THROW(QCoreApplication::sendEvent(view, &press));
        TFormFieldEditDlg::ModalHook = nullptr;

        EXPECT_FALSE(dialogs.messages.empty());
        if (c.box) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, c.box);
        }
        EXPECT_EQ(s.folder.item(3), before);
        const auto texts = s.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Dana Harmon"), texts.end());
        // The screen still answers: a refresh and the zoom menu.
        EXPECT_NO_THROW(s.form->RefreshForm());
        s.form->SetZoom(150);
        EXPECT_DOUBLE_EQ(s.form->Zoom(), 150);
    }
}

}  // namespace
