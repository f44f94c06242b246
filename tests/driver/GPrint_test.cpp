/*
 * Exercises the global print screen under Google Test: which items of a mounted demo claim it
 * offers, how the print list is built and reordered by buttons, keys, mouse and drag, how the
 * selected item's options panel is hosted and laid out, the claim logo, and the print, upload and
 * WQPN runs with their output names. ScreenClaim mounts the claim and sets the process-wide
 * globals the screen reads, so every test declares it before any TForm_GPrint and lets it outlive
 * the screen. RecordingDialogs records messages and supplies queued answers in place of real
 * dialogs. RecordingForm and OptionsForm replace real print forms so a run's calls and its loaded
 * options can be read back. Tests that depend on keyboard focus first make the screen active with
 * showActive and focus, because Include and the popup pick their source tree by focus.
 */
#include "driver/GPrint.h"

#include "DemoPrintRun.h"
#include "Fixture.h"
#include "MountedClaim.h"
#include "ReportFakes.h"
#include "TestSupport.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "driver/ClaimMount.h"
#include "driver/CmdLineQJTPrinter.h"
#include "driver/EnclosureTree.h"
#include "driver/FloodAudit.h"
#include "driver/MTSetupForm.h"
#include "driver/csFormPanel.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ini/IniFiles.h"
#include "platform/plugin/Library.h"
#include "platform/report/TBaseReport.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/RecordingDialogs.h"
#include "printbase/Common.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>
#include <QDir>
#include <QTreeWidget>
#include <QAbstractButton>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <typeinfo>

namespace fs = std::filesystem;

namespace {

// A mounted demo claim with its database folder (help topics, templates, preferences), the
// enclosure tree built and the program folder in the scratch folder.
class ScreenClaim : public mounttest::MountedClaim {
public:
    // Sets the globals in a fixed order: the database folder, the program folder (the scratch
    // folder), then user preferences freed and rebuilt for the MANAGER section, with the
    // preferences folder pointed at the database folder both before and after SetClaimUser. The
    // estimate table is opened and put on its first row, while the repairs table is only named and
    // left closed. The default argument mounts the standard demo claim; tests that need other rows
    // pass an edited copy.
    explicit ScreenClaim(const fixture::ClaimDescription& claim = fixture::demoClaim())
        : MountedClaim(claim, true)
    {
        DatabaseFolderPath = databaseFolder.string();
        winfs::SetProgramFolder(dir.path());
        FreeUserPrefs();
        CurrentUserSection = "MANAGER";
        SetUserPrefsFolder(databaseFolder);
        SetClaimUser();
        SetUserPrefsFolder(databaseFolder);
        // The estimate and line-item tables as the program leaves them for the estimate prints.
        estimate.SetDatabaseName(claimFolder.string());
        estimate.SetTableName("estimate.db");
        estimate.Open();
        estimate.First();
        EstimateTable = &estimate;
        repairs.SetDatabaseName(claimFolder.string());
        repairs.SetTableName("repairs.db");
        RepairsTable = &repairs;
        // BuildEnclosureTree fills the member odet; the destructor clears it and nulls
        // EnclosureTree, so no global points at this widget once the claim is gone.
        BuildEnclosureTree(odet);
    }
    // Undoes each global the constructor or the screen may have set (table pointers, enclosure
    // tree, claim logo and its flag, claim access, preferences, program folder), so the next test
    // in the same process starts without this claim's state. The tables and odet are members
    // destroyed after this body, which is why the pointers to them are cleared first.
    ~ScreenClaim()
    {
        EstimateTable = nullptr;
        RepairsTable = nullptr;
        ClearEnclosureTree(odet);
        EnclosureTree = nullptr;
        ClaimLogo.reset();
        ClaimLogoPresent = false;
        common::SetClaimAccess({});
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
        winfs::SetProgramFolder({});
        DatabaseFolderPath.clear();
    }

    // Owned here and published through EstimateTable and RepairsTable for as long as the claim
    // lives.
    db::TTable estimate;
    db::TTable repairs;
    // Holds the enclosure tree; it is a bare widget that is never shown.
    QTreeWidget odet;
};

// Flattens a tree into captions for comparing with a literal list: each top item, then each of its
// children prefixed by two spaces. Only two levels are read, so a grandchild would not appear; a
// group Reports with one record yields "Reports" and "  First report".
QStringList captions(const QTreeWidget& tree)
{
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = tree.topLevelItem(i);
        out << node->text(0);
        for (int c = 0; c < node->childCount(); ++c)
            out << "  " + node->child(c)->text(0);
    }
    return out;
}

using demoprint::findTop;

// The screen shown and active, so keyboard focus can decide the source tree.
void showActive(TForm_GPrint& screen)
{
    // Shows the screen and asks for activation, then spins the event loop at least once and until
    // the window is active or five seconds pass. On timeout it returns without failing, so later
    // focus assertions report the problem.
    screen.show();
    QApplication::setActiveWindow(&screen);
    screen.activateWindow();
    // Activation arrives through the event queue; on a loaded machine it can take a while.
    QDeadlineTimer deadline(5000);
    do
        QApplication::processEvents();
    while (!screen.isActiveWindow() && !deadline.hasExpired());
}

// Gives w keyboard focus and spins the event loop until it has it, for at most five seconds; it
// does not fail on timeout, so callers that need the focus assert it themselves.
void focus(QWidget* w)
{
    w->setFocus(Qt::OtherFocusReason);
    QDeadlineTimer deadline(5000);
    do
        QApplication::processEvents();
    while (!w->hasFocus() && !deadline.hasExpired());
}

// A print form that writes every call of the run into a shared log and prints Pages pages.
class RecordingForm : public TForm_QUEPrint {
public:
    // Log is held by reference, so the vector must stay alive for every call the form logs.
    RecordingForm(std::string Name, int Pages, std::vector<std::string>& Log)
        : name(std::move(Name)), pages(Pages), log(Log)
    {
    }
    void BeginItem() override { log.push_back(name + ".BeginItem"); }
    void EndItem() override { log.push_back(name + ".EndItem"); }
    // Logs the call with the page number the run has reached, then throws failBody if set, before
    // anything is printed, so a failing item adds no page. Otherwise it prints all its pages in
    // this one call, asking the report for a new page before each page after the first; with Pages
    // 3 the run sees one body call on page 1 and header, footer and NewPage calls for pages 2 and
    // 3.
    void PrintBody(report::TBaseReport& Report) override
    {
        log.push_back(name + ".PrintBody " + std::to_string(PageNo));
        if (failBody)
            throw std::runtime_error(failBody);
        for (int p = 1; p <= pages; ++p) {
            if (p > 1)
                Report.NewPage();
            Report.Print(name + " page " + std::to_string(p));
        }
    }
    // These only record the page number, which shows how the run numbers each item's pages.
    void PrintHeader(report::TBaseReport&) override { log.push_back(name + ".PrintHeader " + std::to_string(PageNo)); }
    void PrintFooter(report::TBaseReport&) override { log.push_back(name + ".PrintFooter " + std::to_string(PageNo)); }
    void NewPage(report::TBaseReport&) override { log.push_back(name + ".NewPage " + std::to_string(PageNo)); }

    std::string name;
    int pages;
    std::vector<std::string>& log;
    // When not null, PrintBody throws a std::runtime_error with this text, which the tests expect
    // as the run's message.
    const char* failBody = nullptr;
};

// The screen's report system without the setup dialog, its jobs captured as previews.
void capturePreviews(TForm_GPrint& screen, std::vector<report::Document>& docs)
{
    // Clearing the ssAllowSetup bit keeps the setup dialog from opening, and the Preview
    // destination routes each job to PreviewHandler, which copies the finished document into docs.
    // docs is captured by reference and must outlive the handler or its next reassignment.
    screen.ReportSystem1.SystemSetups &= ~ssAllowSetup;
    screen.ReportSystem1.DefaultDest = ReportDest::Preview;
    screen.ReportSystem1.PreviewHandler = [&docs](const report::Document& doc, const std::string&) {
        docs.push_back(doc);
    };
}

std::string outFileName()
{
    // Reads the proposed output name from the MANAGER section of the print defaults file;
    // "<missing>" tells a key never written apart from one written empty.
    const ini::TIniFile defaults(PrintDefaultsFile());
    return defaults.ReadString("MANAGER", "PrintDefault_OutFileName", "<missing>");
}

void writeBmp(const fs::path& path, int width, int height)
{
    // Writes a solid blue bitmap of the given size. ASSERT_TRUE in a void helper returns only from
    // the helper, so the calling test goes on after a failed save and fails later on the missing
    // file.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
}

}  // namespace

// --- The available items -------------------------------------------------------------------

TEST(GPrintScreen, ShowingListsTheClaimsItemsAndOnlyTheButtonsItQualifiesFor)
{
    // Shows the screen through show() rather than FormShow, so showing itself must fill the trees
    // without any message.
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    screen.show();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(screen.windowTitle(), "Global Print Screen");

    // Top items and indented records in the order the screen builds them; the contractor tree
    // below holds four flat items.
    EXPECT_EQ(captions(*screen.TV_Source),
              (QStringList{"Invoice", "Activity Log Summary", "Statement Of Loss", "Forms", "  Proof of Loss",
                           "  Advance Payment Request", "Reports", "  First report", "  Closing letter (locked)", "Square Foot Valuations", "  Dwelling valuation",
                           "Diagrams", "  Kitchen floor plan", "  Garage plan (picture)", "Building Estimate", "A.P.S Estimate",
                           "Contents Estimate", "A.L.E Estimate", "Photo Sheets", "Scanned Document", "NoteBooks", "  Field notes",
                           "  Site diary", "Attachments", "  Contractor bid.PDF", "Loss Control Sheet"}));
    EXPECT_EQ(captions(*screen.TV_Contractor),
              (QStringList{"Bldg Single column (RCV) Estimate", "Contractor Materials Listing",
                           "Contractor Work Order", "Contents Single column (RCV) Estimate"}));

    // The contractor items print the building estimate the building item prints.
    const TSourceIdent* building = TForm_GPrint::SourceIdentOf(findTop(*screen.TV_Source, "Building Estimate"));
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->Kind, 7);
    // Both building items point at the building estimate found by Scan, so the contractor work
    // order prints the same estimate under its own kind.
    EXPECT_EQ(building->Id, screen.Scan().BuildingId);
    const TSourceIdent* workOrder =
        TForm_GPrint::SourceIdentOf(findTop(*screen.TV_Contractor, "Contractor Work Order"));
    EXPECT_EQ(workOrder->Kind, 15);
    EXPECT_EQ(workOrder->Id, building->Id);
    EXPECT_EQ(TForm_GPrint::SourceIdentOf(findTop(*screen.TV_Source, "Reports")), nullptr);   // a group
    EXPECT_EQ(TForm_GPrint::SourceIdentOf(findTop(*screen.TV_Source, "Reports")->child(0))->Kind, 6);

    // Not a flood claim, no task id: no optional button; the logo cannot be deleted yet.
    EXPECT_TRUE(screen.Btn_Flood->isHidden());
    EXPECT_TRUE(screen.BTN_EDS->isHidden());
    EXPECT_TRUE(screen.BitBtn1->isHidden());
    EXPECT_TRUE(screen.BitBtn3->isHidden());
    EXPECT_FALSE(screen.BitBtn5->isEnabled());
    EXPECT_FALSE(screen.ExcludeBtn->isEnabled());
    EXPECT_TRUE(screen.PdfExport.ShowSetupDialog);
}

TEST(GPrintScreen, ProbesDecideInvoiceStatementAndAttachments)
{
    // Edits a copy of the demo claim so both probes find nothing: the statement table loses its
    // last row and the invoice table keeps a single row with both costs zero.
    fixture::ClaimDescription demo = fixture::demoClaim();
    for (auto& [name, rows] : demo.tables) {
        if (name == "SOL.DB")   // no statement row of type 100
            rows.pop_back();
        if (name == "MTINV.DB")   // nothing charged: no invoice
            rows = {{{"Time and Expense Cost", fixture::number(0)}, {"Schedule Cost", fixture::number(0)}}};
    }
    // Three attachment rows: a .doc file the group must skip, a PDF row with id 0 and one with a
    // mixed-case ".Pdf" extension, so the filter goes by extension without regard to case.
    demo.tables.push_back(
        {"AttachDoc.db",
         {{{"UniqueTransaction", fixture::integer(1)}, {"Description", fixture::text("letter.doc")}},
          {{"UniqueTransaction", fixture::integer(0)}, {"Description", fixture::text("Zero row.pdf")}},
          {{"UniqueTransaction", fixture::integer(2)}, {"Description", fixture::text("Proof signed.Pdf")}}}});
    ScreenClaim claim(demo);
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    // FormShow fills the trees without showing the window, which is enough where neither focus nor
    // geometry matters.
    screen.FormShow();

    const QStringList items = captions(*screen.TV_Source);
    EXPECT_FALSE(items.contains("Invoice"));
    EXPECT_FALSE(items.contains("Statement Of Loss"));
    // The group lists every PDF row, the one with id 0 included.
    const int at = int(items.indexOf("Attachments"));
    ASSERT_GE(at, 0);
    // Taking three captions from the group proves both PDFs follow it directly and in table order,
    // with the .doc row left out.
    EXPECT_EQ(items.mid(at, 3), (QStringList{"Attachments", "  Zero row.pdf", "  Proof signed.Pdf"}));
}

TEST(GPrintScreen, AFloodClaimWithATaskShowsItsButtonsSideBySideAfterPrint)
{
    fixture::ClaimDescription demo = fixture::demoClaim();
    // The flood policy type, the Wirelink task id in the claim's extra INI and an empty
    // libWirelink.so in the plugin folder together make BTN_EDS and BitBtn1 show; which of them
    // each button needs is not separated here.
    for (auto& [name, value] : demo.claim)
        if (name == "TypeOfPolicy")
            value = fixture::text("Flood - NFIP");
    demo.extraClm = "[Wirelink]\r\nClaimuid=0\r\nClaimTask_TaskID=4711\r\n";
    ScreenClaim claim(demo);
    plugin::setProgramFolder(QString::fromStdString(claim.dir.path().string()));
    testsupport::writeFile(claim.dir / "libWirelink.so", "");
    ui::RecordingDialogs dialogs;
    {
        TForm_GPrint screen;
        screen.show();
        EXPECT_TRUE(screen.IsFlood);
        EXPECT_FALSE(screen.BTN_EDS->isHidden());
        EXPECT_FALSE(screen.BitBtn1->isHidden());
        EXPECT_TRUE(screen.BitBtn3->isHidden());
        // Each shown button starts 3 pixels right of the one before: with Print at x 10 and 80
        // wide, the first shown button is at 93, the next at 93 plus its width plus 3. A hidden
        // button takes no slot.
        int x = screen.BitBtn_Print->x() + screen.BitBtn_Print->width() + 3;
        for (QPushButton* b : {screen.Btn_Flood, screen.BTN_EDS, screen.BitBtn1}) {
            if (b->isHidden())
                continue;
            EXPECT_EQ(b->x(), x) << b->objectName().toStdString();
            x += b->width() + 3;
        }
    }
    // The user's preference turns the export off.
    WriteUserPrefBool("Disable_EDS", true);
    {
        TForm_GPrint screen;
        screen.show();
        EXPECT_TRUE(screen.BTN_EDS->isHidden());
        // geometry().right() is x plus width minus 1, so adding 4 gives the same 3-pixel gap,
        // measured from Flood when shown, otherwise from Print.
        EXPECT_EQ(screen.BitBtn1->x(),
                  (screen.Btn_Flood->isHidden() ? screen.BitBtn_Print : screen.Btn_Flood)->geometry().right() + 4);
    }
    // Resetting the plugin folder keeps later tests from finding this claim's library file.
    plugin::setProgramFolder({});
}

// --- Composing the list --------------------------------------------------------------------

TEST(GPrintScreen, AddingByPopupDragAndIncludeFollowsTheFocusedTree)
{
    ScreenClaim claim;   // the demo has two notebooks
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    // The screen must be active because Include and the popup take their source from the focused
    // tree.
    showActive(screen);

    // Include with neither source tree focused.
    focus(screen.TV_Dest);
    screen.IncludeBtn->click();
    // With the print list focused Include has no source, so it only warns and adds nothing.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Please select an item to print");
    EXPECT_EQ(screen.PrintListCount(), 0);

    // Include from the focused source tree, which then moves on to the next item.
    focus(screen.TV_Source);
    ASSERT_TRUE(screen.TV_Source->hasFocus());
    screen.TV_Source->setCurrentItem(findTop(*screen.TV_Source, "Invoice"));
    screen.IncludeBtn->click();
    // After Include the source tree moves to the next sibling, here from Invoice to Activity Log
    // Summary.
    EXPECT_EQ(screen.TV_Source->currentItem()->text(0), "Activity Log Summary");
    // The last record of a group moves on to the group's next sibling.
    QTreeWidgetItem* reports = findTop(*screen.TV_Source, "Reports");
    screen.TV_Source->setCurrentItem(reports->child(reports->childCount() - 1));
    screen.IncludeBtn->click();
    EXPECT_EQ(screen.TV_Source->currentItem()->text(0), "Square Foot Valuations");

    // The popup takes the contractor tree when the available tree has no focus.
    focus(screen.TV_Contractor);
    screen.TV_Contractor->setCurrentItem(findTop(*screen.TV_Contractor, "Contractor Work Order"));
    screen.TV_Source->setCurrentItem(findTop(*screen.TV_Source, "Photo Sheets"));
    // Photo Sheets is made current in the available tree only to show the popup ignores it: the
    // contractor tree has focus, so Contractor Work Order is added and Photo Sheets is not.
    screen.AddPrintItem1->trigger();

    // A group dropped onto an item lands before it, in table order.
    screen.TV_Source->setCurrentItem(findTop(*screen.TV_Source, "NoteBooks"));
    // The list is now Invoice, Closing letter, Contractor Work Order; dropping the NoteBooks group
    // on item 1 puts Field notes and Site diary before Closing letter.
    screen.TV_DestDragDrop(screen.TV_Source, screen.TV_Dest->topLevelItem(1));
    // Dropped on empty space: at the end.
    screen.TV_Source->setCurrentItem(findTop(*screen.TV_Source, "Loss Control Sheet"));
    screen.TV_DestDragDrop(screen.TV_Source, nullptr);

    // Six entries: two from Include, one from the popup, the two notebook records and Loss Control
    // Sheet; each pair is the caption and the kind of the created form.
    ASSERT_EQ(screen.PrintListCount(), 6);
    std::vector<std::pair<std::string, int>> list;
    for (int i = 0; i < screen.PrintListCount(); ++i)
        list.emplace_back(screen.PrintListCaption(i), screen.PrintListForm(i)->Kind);
    EXPECT_EQ(list, (std::vector<std::pair<std::string, int>>{{"Invoice", 13},
                                                             {"Field notes", 1},
                                                             {"Site diary", 1},
                                                             {"Closing letter (locked)", 6},
                                                             {"Contractor Work Order", 15},
                                                             {"Loss Control Sheet", 3}}));
    // Ids come from the source rows: index 2 is Site diary, index 3 is Closing letter, and the
    // work order carries the building estimate's id.
    EXPECT_EQ(screen.PrintListForm(2)->Id, 2);
    EXPECT_EQ(screen.PrintListForm(3)->Id, 3);
    EXPECT_EQ(screen.PrintListForm(4)->Id, screen.Scan().BuildingId);
    // The last item inserted is selected and hosted.
    EXPECT_EQ(screen.TV_Dest->currentItem()->text(0), "Loss Control Sheet");
    EXPECT_EQ(screen.OptionFP->Form(), screen.PrintListForm(5));
    EXPECT_TRUE(screen.ExcludeBtn->isEnabled());

    // Only the print list's own rows may be dropped onto a source tree, and any tree onto it.
    EXPECT_TRUE(screen.TV_SourceDragOver(screen.TV_Dest));
    EXPECT_FALSE(screen.TV_SourceDragOver(screen.TV_Source));
    EXPECT_TRUE(screen.TV_DestDragOver(screen.TV_Contractor));
    EXPECT_FALSE(screen.TV_DestDragOver(&screen));
}

TEST(GPrintScreen, BothTreesShowWholeCaptions)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    screen.FormShow();
    screen.show();
    // The longest contractor caption, added to the list so both trees are measured with it.
    const QString caption = "Contents Single column (RCV) Estimate";
    QTreeWidgetItem* item = findTop(*screen.TV_Contractor, caption);
    ASSERT_NE(item, nullptr);
    screen.AddToPrintList(item, nullptr);
    for (QTreeWidget* tree : {static_cast<QTreeWidget*>(screen.TV_Contractor), static_cast<QTreeWidget*>(screen.TV_Dest)}) {
        const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        // The width the caption needs is the item's left edge, which includes indentation, plus
        // the text's advance; column 0 must be at least that wide.
        const int needed = tree->visualItemRect(found[0]).left() + tree->fontMetrics().horizontalAdvance(caption);
        EXPECT_GE(tree->columnWidth(0), needed) << tree->objectName().toStdString();
    }
}

TEST(GPrintScreen, RemovingAsksExceptForExcludeAndAnEmptyListLeavesNothingHosted)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    screen.FormShow();
    for (const char* caption : {"Invoice", "Photo Sheets", "Loss Control Sheet"})
        screen.AddToPrintList(findTop(*screen.TV_Source, caption), nullptr);
    // QPointer turns null when the form is deleted, which is how the test sees that removal frees
    // the form.
    QPointer<TForm_QUEPrint> photos = screen.PrintListForm(1);

    screen.TV_Dest->setCurrentItem(screen.TV_Dest->topLevelItem(1));
    // One queued No: the removal asks with Yes and No buttons and keeps all three items.
    dialogs.answers = {ui::Answer::No};
    screen.RemovePrintItem1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Remove Photo Sheets from Print List");
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(screen.PrintListCount(), 3);

    // Dragged back onto a source tree: the same question; yes frees the form and hosts the first.
    dialogs.answers = {ui::Answer::Yes};
    // TV_SourceDragDrop removes the print list's current item, still Photo Sheets, with the same
    // question; the queued Yes removes it, leaving Invoice and Loss Control Sheet.
    screen.TV_SourceDragDrop(screen.TV_Dest);
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(screen.PrintListCount(), 2);
    EXPECT_TRUE(photos.isNull());
    EXPECT_EQ(screen.TV_Dest->currentItem(), screen.TV_Dest->topLevelItem(0));
    EXPECT_EQ(screen.OptionFP->Form(), screen.PrintListForm(0));

    // Exclude asks nothing and hosts the previous item.
    screen.TV_Dest->setCurrentItem(screen.TV_Dest->topLevelItem(1));
    // Excluding Loss Control Sheet, the last item, selects Invoice before it; the options label
    // reads "Generating " plus the hosted caption.
    screen.ExcludeBtn->click();
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(screen.PrintListCaption(0), "Invoice");
    EXPECT_EQ(screen.OptionFP->Form(), screen.PrintListForm(0));
    EXPECT_EQ(screen.Label_Gen->text(), "Generating Invoice");

    // Excluding the only item empties the list: Exclude turns off, nothing is hosted and the label
    // falls back to "Generating...".
    screen.ExcludeBtn->click();
    EXPECT_EQ(screen.PrintListCount(), 0);
    EXPECT_FALSE(screen.ExcludeBtn->isEnabled());
    EXPECT_EQ(screen.OptionFP->Form(), nullptr);
    EXPECT_EQ(screen.Label_Gen->text(), "Generating...");
}

TEST(GPrintScreen, ReorderingStopsAtTheEndsAndCtrlArrowsMoveToo)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    screen.FormShow();
    for (const char* caption : {"Invoice", "Photo Sheets", "Loss Control Sheet"})
        screen.AddToPrintList(findTop(*screen.TV_Source, caption), nullptr);
    // The list as the first letters of its captions, so Invoice, Photo Sheets, Loss Control Sheet
    // reads "IPL".
    auto order = [&] {
        std::string s;
        for (int i = 0; i < screen.PrintListCount(); ++i)
            s += screen.PrintListCaption(i).substr(0, 1);
        return s;
    };

    // The moved item stays current, so each move below moves Invoice: down twice to the end, where
    // a further move does nothing, and the hosted form follows it to index 2.
    screen.TV_Dest->setCurrentItem(screen.TV_Dest->topLevelItem(0));
    screen.MoveUp->click();   // at the top already
    EXPECT_EQ(order(), "IPL");
    screen.MoveDown->click();
    EXPECT_EQ(order(), "PIL");
    screen.MoveItemDown1->trigger();
    EXPECT_EQ(order(), "PLI");
    screen.MoveDown->click();   // at the bottom already
    EXPECT_EQ(order(), "PLI");
    EXPECT_EQ(screen.TV_Dest->currentItem()->text(0), "Invoice");
    EXPECT_EQ(screen.OptionFP->Form(), screen.PrintListForm(2));

    // Ctrl with an arrow key, sent straight to the list, moves the current item as the buttons do.
    QKeyEvent ctrlUp(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    QApplication::sendEvent(screen.TV_Dest, &ctrlUp);
    EXPECT_EQ(order(), "PIL");
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    QApplication::sendEvent(screen.TV_Dest, &ctrlDown);
    EXPECT_EQ(order(), "PLI");

    // Dragging within the list puts the dragged item before the one dropped on.
    screen.TV_DestDragDrop(screen.TV_Dest, screen.TV_Dest->topLevelItem(0));
    EXPECT_EQ(order(), "IPL");
}

TEST(GPrintScreen, TheSelectedItemsFormIsHostedAndMouseUpHidesGenerating)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    screen.FormShow();
    // Adding the Reports group adds its records, so item 0 is First report and item 1 Closing
    // letter.
    screen.AddToPrintList(findTop(*screen.TV_Source, "Reports"), nullptr);
    screen.AddToPrintList(findTop(*screen.TV_Source, "Building Estimate"), nullptr);

    screen.TV_Dest->setCurrentItem(screen.TV_Dest->topLevelItem(0));
    EXPECT_EQ(screen.OptionFP->Form(), screen.PrintListForm(0));
    EXPECT_EQ(screen.Label_Gen->text(), "Generating First report");

    // While busy a change of selection does not re-host.
    screen.Busy = true;
    screen.TV_Dest->setCurrentItem(screen.TV_Dest->topLevelItem(1));
    EXPECT_EQ(screen.OptionFP->Form(), screen.PrintListForm(0));
    screen.Busy = false;
    screen.TV_DestChange(screen.TV_Dest->topLevelItem(1));
    EXPECT_EQ(screen.OptionFP->Form(), screen.PrintListForm(1));
    EXPECT_EQ(screen.PrintListForm(1)->parentWidget() != nullptr, true);

    screen.Panel_Hide->show();
    // The point lies outside every item, so the mouse-up clears the source's current item and
    // hides Panel_Hide.
    screen.TV_SourceMouseUp(screen.TV_Source, QPoint(-50, -50));   // empty space
    EXPECT_FALSE(screen.Panel_Hide->isVisible());
    EXPECT_EQ(screen.TV_Source->currentItem(), nullptr);
}

// --- The keyboard --------------------------------------------------------------------------

TEST(GPrintScreen, EnterAddsDeleteRemovesAndNoButtonIsDefault)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    showActive(screen);

    // Applied in order; each row names the list after its key.
    struct Case {
        const char* what;
        TGPrintTree* tree;
        const char* current;   // top item made current first; nullptr: the list's first item
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* listAfter;
    };
    const Case cases[] = {
        {"Enter in the available items", screen.TV_Source, "Invoice", Qt::Key_Return, Qt::NoModifier, "I"},
        {"keypad Enter", screen.TV_Source, "Photo Sheets", Qt::Key_Enter, Qt::KeypadModifier, "IP"},
        {"Enter in the additional items", screen.TV_Contractor, "Contractor Work Order", Qt::Key_Return,
         Qt::NoModifier, "IPC"},
        {"Enter in the print list presses nothing", screen.TV_Dest, nullptr, Qt::Key_Return, Qt::NoModifier, "IPC"},
        {"Delete in the print list", screen.TV_Dest, nullptr, Qt::Key_Delete, Qt::NoModifier, "PC"},
        {"Shift+Delete is not Delete", screen.TV_Dest, nullptr, Qt::Key_Delete, Qt::ShiftModifier, "PC"},
    };
    // First letters of the print list's captions, as in the reordering test.
    auto list = [&] {
        std::string s;
        for (int i = 0; i < screen.PrintListCount(); ++i)
            s += screen.PrintListCaption(i).substr(0, 1);
        return s;
    };
    // Delete removes the list's first item, Invoice, without a question, since no message is
    // recorded by the end; Shift+Delete leaves the list as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        focus(c.tree);
        c.tree->setCurrentItem(c.current ? findTop(*c.tree, c.current) : c.tree->topLevelItem(0));
        QTest::keyClick(c.tree, c.key, c.modifiers);
        EXPECT_EQ(list(), c.listAfter);
    }
    // Enter in a control of the hosted options presses no button either.
    ASSERT_NE(screen.OptionFP->Form(), nullptr);
    const QList<QWidget*> inForm = screen.OptionFP->Form()->findChildren<QWidget*>();
    // The first child that takes focus by Tab serves as a field of the hosted options.
    auto field = std::find_if(inForm.begin(), inForm.end(), [](QWidget* w) { return w->focusPolicy() & Qt::TabFocus; });
    ASSERT_NE(field, inForm.end());
    focus(*field);
    QTest::keyClick(*field, Qt::Key_Return);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.inputs.empty());
    // No push button of the screen is a default button, which is why Return in these controls
    // pressed nothing.
    for (QPushButton* b : screen.findChildren<QPushButton*>())
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
}

TEST(GPrintScreen, DoubleClickAddsAnItemAndOpensAGroup)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    showActive(screen);
    // Through the window, as the window system delivers a user's double click: press, release,
    // press, double click, release. (QTest's double click on a widget sends the last two alone.)
    auto doubleClick = [&](QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        screen.TV_Source->scrollToItem(item);
        QWidget* viewport = screen.TV_Source->viewport();
        // The item's centre in viewport coordinates is mapped into the screen's, since mouseDClick
        // on the window handle takes window positions; scrollToItem first brings the item into
        // view.
        const QPoint at = viewport->mapTo(&screen, screen.TV_Source->visualItemRect(item).center());
        QTest::mouseDClick(screen.windowHandle(), Qt::LeftButton, {}, at);
    };
    QTreeWidgetItem* reports = findTop(*screen.TV_Source, "Reports");
    // A group double-clicked toggles closed and adds nothing; a single item double-clicked is
    // added.
    ASSERT_TRUE(reports->isExpanded());
    doubleClick(reports);
    EXPECT_EQ(screen.PrintListCount(), 0);
    EXPECT_FALSE(reports->isExpanded());
    doubleClick(findTop(*screen.TV_Source, "Loss Control Sheet"));
    ASSERT_EQ(screen.PrintListCount(), 1);
    EXPECT_EQ(screen.PrintListCaption(0), "Loss Control Sheet");
}

TEST(GPrintScreen, TabGoesThroughTheArrowsAndTheHostedOptions)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    showActive(screen);
    // Presses Tab, or Shift+Tab, on whichever widget has focus and returns the widget that has it
    // afterwards.
    auto tab = [](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        return QApplication::focusWidget();
    };

    focus(screen.TV_Source);
    screen.TV_Source->setCurrentItem(findTop(*screen.TV_Source, "Photo Sheets"));
    EXPECT_EQ(tab(), screen.IncludeBtn);
    // Include reached by Tab adds from the list it came from.
    QTest::keyClick(screen.IncludeBtn, Qt::Key_Space);
    ASSERT_EQ(screen.PrintListCount(), 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(tab(), screen.ExcludeBtn);
    EXPECT_EQ(tab(), screen.MoveUp);
    EXPECT_EQ(tab(), screen.MoveDown);
    EXPECT_EQ(tab(), screen.TV_Dest);
    // Then the selected item's options, all of them, before anything else of the screen.
    QWidget* form = screen.OptionFP->Form();
    ASSERT_NE(form, nullptr);
    QWidget* w = tab();
    EXPECT_TRUE(form->isAncestorOf(w)) << w->metaObject()->className();
    // At most 50 more Tabs, so a focus cycle kept inside the form still ends the loop; leaving the
    // form must land on the contractor tree.
    for (int i = 0; i < 50 && form->isAncestorOf(w); ++i)
        w = tab();
    EXPECT_EQ(w, screen.TV_Contractor);
    // And back again.
    EXPECT_TRUE(form->isAncestorOf(tab(Qt::ShiftModifier)));

    // A click on an arrow leaves the focus in the list, so Include still knows where to add from.
    focus(screen.TV_Source);
    screen.TV_Source->setCurrentItem(findTop(*screen.TV_Source, "Invoice"));
    // A mouse click on Include keeps focus in the available tree, so this Include adds Invoice.
    QTest::mouseClick(screen.IncludeBtn, Qt::LeftButton);
    EXPECT_TRUE(screen.TV_Source->hasFocus());
    EXPECT_EQ(screen.PrintListCount(), 2);
}

// --- The options panels ----------------------------------------------------------------------

// Where a caption is cut in a control of a hosted form, or the control runs past the panel's
// visible width (the options area scrolls only up and down); empty when it fits.
std::string captionCut(QWidget* w, const QWidget* viewport)
{
    QString text;
    int room = 0;
    int needed = 0;
    // Labels with no text, rich text or a picture are skipped; a nonzero pixmap cache key means a
    // picture is set. A wrapping label needs the height its width gives, any other label the width
    // of its text.
    if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText || label->pixmap().cacheKey())
            return {};
        if (label->wordWrap()) {
            room = label->height();
            needed = label->heightForWidth(label->width());
        } else {
            room = label->contentsRect().width();
            needed = label->fontMetrics().horizontalAdvance(text);
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = button->text();
        if (text.isEmpty())
            return {};
        // A button with height-for-width wraps its caption; a word wider than the button is
        // reported at once, before the height check.
        if (button->hasHeightForWidth()) {
            // A caption that wraps: its longest word beside the box, and all its lines below.
            if (button->minimumSizeHint().width() > button->width())
                return "\"" + text.toStdString() + "\" has a word wider than " + std::to_string(button->width());
            room = button->height();
            needed = button->heightForWidth(button->width());
        } else {
            room = button->width();
            // The text by the font's metrics plus the box, indicator and margins the style adds.
            needed = button->sizeHint().width();
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        text = group->title();
        room = group->width();
        // A group box needs at least its minimum size hint's width, which covers its title.
        needed = group->minimumSizeHint().width();
    } else {
        return {};
    }
    // Size is checked first; a control that fits its own box is then checked against the viewport
    // by its right edge mapped into viewport coordinates, so a 100-wide box at x 250 in a 300-wide
    // viewport ends at 350 and is reported.
    if (needed > room)
        return "\"" + text.toStdString() + "\" needs " + std::to_string(needed) + ", has " + std::to_string(room);
    const int right = w->mapTo(viewport, QPoint(w->width(), 0)).x();
    if (right > viewport->width())
        return "\"" + text.toStdString() + "\" ends at " + std::to_string(right) + " of " +
               std::to_string(viewport->width());
    return {};
}

TEST(GPrintScreen, EveryOptionsPanelOfTheDemoHoldsItsCaptions)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    showActive(screen);
    // Every top item of both trees is added, groups bringing their records, so each form class of
    // the demo gets hosted.
    for (QTreeWidget* tree : {static_cast<QTreeWidget*>(screen.TV_Source), static_cast<QTreeWidget*>(screen.TV_Contractor)})
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            screen.AddToPrintList(tree->topLevelItem(i), nullptr);
    ASSERT_GT(screen.PrintListCount(), 10);

    // Every item's panel: forms of one class differ by the item (a building or a contents
    // estimate), and not every form class has a meta-object of its own.
    std::set<std::string> kinds;
    std::set<const TForm_QUEPrint*> seen;
    for (int i = 0; i < screen.PrintListCount(); ++i) {
        TForm_QUEPrint* form = screen.PrintListForm(i);
        // Items can share a form, so seen checks each form once; typeid names the dynamic class,
        // counting classes even where several share one meta-object.
        if (!seen.insert(form).second)
            continue;
        kinds.insert(typeid(*form).name());
        SCOPED_TRACE(screen.PrintListCaption(i));
        screen.TV_Dest->setCurrentItem(screen.TV_Dest->topLevelItem(i));
        ASSERT_EQ(screen.OptionFP->Form(), form);
        // Processing events lets the hosted form's layout settle before sizes are read.
        QApplication::processEvents();
        const QWidget* viewport = form->parentWidget();
        // The form's parent is the viewport of a QScrollArea; the form may be no wider than that
        // viewport, since the panel scrolls only vertically.
        ASSERT_NE(qobject_cast<const QScrollArea*>(viewport->parentWidget()), nullptr);
        EXPECT_LE(form->width(), viewport->width()) << "the panel scrolls sideways";
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(form))
                continue;
            const std::string cut = captionCut(w, viewport);
            EXPECT_EQ(cut, "") << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    EXPECT_GE(kinds.size(), 10u);
    // The same panels at the laptop's fractional ratio and at twice the pixels.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        testsupport::rerunAtScaleFactor("1.5");
        testsupport::rerunAtScaleFactor("2");
    }
}

// The estimates' panels: the line-item check lists have a gap between one box and the next and
// show all their rows; the tabbed contractor estimates scroll only as far as the shown page.
TEST(GPrintScreen, EstimatePanelsFitTheirCheckListRowsAndTheShownPage)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    showActive(screen);
    // Three estimates from the available tree and two from the contractor tree; each caption is
    // looked up in the available tree first.
    for (const char* caption : {"Building Estimate", "A.P.S Estimate", "Contents Estimate",
                                "Bldg Single column (RCV) Estimate", "Contents Single column (RCV) Estimate"}) {
        SCOPED_TRACE(caption);
        QTreeWidgetItem* source = findTop(*screen.TV_Source, caption);
        if (!source)
            source = findTop(*screen.TV_Contractor, caption);
        ASSERT_NE(source, nullptr);
        screen.AddToPrintList(source, nullptr);
        QWidget* form = screen.OptionFP->Form();
        ASSERT_NE(form, nullptr);
        QApplication::processEvents();
        const auto* scroll = qobject_cast<const QScrollArea*>(form->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr);

        // The check list shows every row without scrolling, and each row's check box, placed by
        // the style as it would draw it, starts below the row's top and ends above its bottom,
        // leaving a gap between neighbouring boxes.
        if (auto* list = form->findChild<QListWidget*>()) {
            ASSERT_GE(list->count(), 8);
            EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "the list scrolls";
            for (int i = 0; i < list->count(); ++i) {
                SCOPED_TRACE(list->item(i)->text().toStdString());
                const QRect row = list->visualItemRect(list->item(i));
                QStyleOptionViewItem option;
                option.initFrom(list->viewport());
                option.features |= QStyleOptionViewItem::HasCheckIndicator;
                option.rect = row;
                const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
                EXPECT_GT(box.top(), row.top());
                EXPECT_LT(box.bottom(), row.bottom());
                EXPECT_LE(row.bottom(), list->viewport()->height());
            }
        }
        // A tabbed estimate scrolls on its first page, stops scrolling when the Audit page is
        // shown and scrolls again back on page 0; each change is awaited for at most two seconds.
        if (auto* tabs = form->findChild<QTabWidget*>()) {
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);   // the Estimate page is long
            int audit = 0;
            // Finds the Audit tab by its text; the assertion below fails if there is none.
            while (audit < tabs->count() && tabs->tabText(audit) != "Audit")
                ++audit;
            ASSERT_LT(audit, tabs->count());
            tabs->setCurrentIndex(audit);
            // The new height travels up through posted layout requests, one widget at a time.
            QDeadlineTimer deadline(2000);
            do
                QApplication::processEvents();
            while (scroll->verticalScrollBar()->maximum() > 0 && !deadline.hasExpired());
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the Audit page scrolls";
            tabs->setCurrentIndex(0);
            deadline.setRemainingTime(2000);
            do
                QApplication::processEvents();
            while (scroll->verticalScrollBar()->maximum() == 0 && !deadline.hasExpired());
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        testsupport::rerunAtScaleFactor("1.5");
        testsupport::rerunAtScaleFactor("2");
    }
}

// --- The claim logo ------------------------------------------------------------------------

TEST(GPrintScreen, ALogoAbove300PixelsIsRefusedAnd300By300IsAttached)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    screen.FormShow();
    // One bitmap a pixel too wide and one exactly at the limit; OpenDialog1 is replaced so each
    // click of BitBtn4 picks the path in pick and records the folder it was offered.
    const fs::path wide = claim.dir / "pictures" / "wide.bmp";
    const fs::path square = claim.dir / "pictures" / "square.bmp";
    fs::create_directories(wide.parent_path());
    writeBmp(wide, 301, 200);
    writeBmp(square, 300, 300);
    QString startFolder;
    QString pick;
    screen.OpenDialog1 = [&](QWidget*, const QString& Folder) {
        startFolder = Folder;
        return pick;
    };

    pick = QString::fromStdString(wide.string());
    screen.BitBtn4->click();
    EXPECT_EQ(startFolder, QDir::homePath());   // the kept "C:\\" is no folder here
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The image you selected is to large, the image size \r\nmust be less than 300 x 300 pixels."
              "\r\n\r\nPlease edit your logo to fit in these dimensions.");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
    // A refused image leaves no CL.dat in the claim folder, no ClaimLogo and the delete button
    // off.
    EXPECT_FALSE(fs::exists(claim.claimFolder / "CL.dat"));
    EXPECT_EQ(ClaimLogo, nullptr);
    EXPECT_FALSE(screen.BitBtn5->isEnabled());

    pick = QString::fromStdString(square.string());
    screen.BitBtn4->click();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // An accepted image is written as CL.dat, loaded into ClaimLogo at full size, and its folder
    // with a trailing slash is kept in the LogoPrint-Dir preference.
    EXPECT_TRUE(fs::exists(claim.claimFolder / "CL.dat"));
    ASSERT_NE(ClaimLogo, nullptr);
    EXPECT_EQ(ClaimLogo->size(), QSize(300, 300));
    EXPECT_TRUE(ClaimLogoPresent);
    EXPECT_TRUE(screen.BitBtn5->isEnabled());
    EXPECT_EQ(ReadUserPref("LogoPrint-Dir", ""), square.parent_path().string() + "/");

    // Not a bitmap: the error and the advice; the attached logo stays.
    const fs::path text = claim.dir / "pictures" / "notes.bmp";
    testsupport::writeFile(text, "not a picture");
    pick = QString::fromStdString(text.string());
    screen.BitBtn4->click();
    // The next pick starts in the kept folder, offered without its trailing slash.
    EXPECT_EQ(startFolder, QString::fromStdString(square.parent_path().string()));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[1].text.find("\r\nPlease select another image."), std::string::npos);
    EXPECT_EQ(ClaimLogo->size(), QSize(300, 300));

    // Deleting asks, removes the file and the logo.
    dialogs.answers = {ui::Answer::Yes};
    // BitBtn5 asks before deleting; the queued Yes removes CL.dat and clears ClaimLogo and its
    // flag.
    screen.BitBtn5->click();
    EXPECT_EQ(dialogs.messages[2].text, "Are you sure you want to delete the logo\r\nassociated with this claim file?");
    EXPECT_FALSE(fs::exists(claim.claimFolder / "CL.dat"));
    EXPECT_EQ(ClaimLogo, nullptr);
    EXPECT_FALSE(ClaimLogoPresent);
    EXPECT_FALSE(screen.BitBtn5->isEnabled());
}

// --- The print run -------------------------------------------------------------------------

class PrintRun : public ::testing::Test {
protected:
    // FormShow fills the trees and capturePreviews sends each job to docs, so each test starts
    // with an empty list and no setup dialog.
    void SetUp() override
    {
        screen.FormShow();
        capturePreviews(screen, docs);
    }
    // Appends a RecordingForm with its name as caption; the screen takes ownership, and the
    // returned pointer is valid while the item stays in the list.
    RecordingForm* add(const std::string& name, int pages)
    {
        auto form = std::make_unique<RecordingForm>(name, pages, log);
        RecordingForm* raw = form.get();
        screen.AppendPrintListItem(name, std::move(form));
        return raw;
    }

    // Declared before the screen, so the claim's globals exist when the screen is built and
    // outlive it, members being destroyed in reverse order.
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    std::vector<std::string> log;
    std::vector<report::Document> docs;
};

TEST_F(PrintRun, EachItemSeesItsCallsInOrderWithItsOwnPageNumbers)
{
    // A prints three pages and B one; each item's page numbers start at 1, and one document of
    // four pages comes out.
    add("A", 3);
    add("B", 1);
    const std::vector<std::string> expected = {
        "A.BeginItem",
        "A.NewPage 1", "A.PrintHeader 1", "A.PrintBody 1", "A.PrintFooter 1",
        "A.NewPage 2", "A.PrintHeader 2", "A.PrintFooter 2",
        "A.NewPage 3", "A.PrintHeader 3", "A.PrintFooter 3",
        "A.EndItem", "B.BeginItem",
        "B.NewPage 1", "B.PrintHeader 1", "B.PrintBody 1", "B.PrintFooter 1",
        "B.EndItem"};

    screen.BitBtn_Print->click();
    EXPECT_EQ(log, expected);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].pages.size(), 4u);
    // After the run Panel_Hide is hidden and the first item is current again.
    EXPECT_FALSE(screen.Panel_Hide->isVisible());
    EXPECT_EQ(screen.TV_Dest->currentItem(), screen.TV_Dest->topLevelItem(0));

    // Again: the first item numbers from 1 as before.
    log.clear();
    screen.BitBtn_Print->click();
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PrintRun, OneItemHasNoExplicitNewPageAndAnEmptyListPrintsNothing)
{
    // An empty list gives an information message and no document.
    screen.BitBtn_Print->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Nothing to print");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_TRUE(docs.empty());

    add("A", 1);
    screen.BitBtn_Print->click();
    EXPECT_EQ(log, (std::vector<std::string>{"A.BeginItem", "A.NewPage 1", "A.PrintHeader 1", "A.PrintBody 1",
                                             "A.PrintFooter 1", "A.EndItem"}));
    // AutoCreateFN off: the proposed report file name is written empty.
    EXPECT_EQ(outFileName(), "");
}

TEST_F(PrintRun, AFailingItemEndsTheRunWithItsMessage)
{
    // The body throws, so the run shows the exception text and produces no document.
    add("A", 1)->failBody = "Estimate table is locked";
    screen.BitBtn_Print->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Estimate table is locked");
    EXPECT_TRUE(docs.empty());
}

TEST_F(PrintRun, AProgramFolderThatCannotBeWrittenStillPrintsAndEndsEveryItem)
{
    // A folder where the defaults file goes: it cannot be written, not even by root.
    fs::create_directory(PrintDefaultsFile());
    add("A", 1);
    add("B", 1);
    // Writing the defaults fails, yet both items print into one two-page document and a single
    // warning beginning "Unable to write" is shown.
    screen.BitBtn_Print->click();
    EXPECT_EQ(log, (std::vector<std::string>{"A.BeginItem", "A.NewPage 1", "A.PrintHeader 1", "A.PrintBody 1",
                                             "A.PrintFooter 1", "A.EndItem", "B.BeginItem", "B.NewPage 1",
                                             "B.PrintHeader 1", "B.PrintBody 1", "B.PrintFooter 1",
                                             "B.EndItem"}));
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].pages.size(), 2u);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(dialogs.messages[0].text.rfind("Unable to write", 0), 0u) << dialogs.messages[0].text;

    // The upload road too; an item whose job fails is ended all the same.
    screen.ClearPrintList();
    log.clear();
    add("C", 1)->failBody = "Out of paper";
    // BitBtn1Click takes the upload path: message 1 is the same warning, message 2 the job's
    // failure, and C still ends exactly once.
    screen.BitBtn1Click(0);
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[1].icon, ui::Icon::Warning);
    EXPECT_EQ(dialogs.messages[2].text, "Out of paper");
    EXPECT_EQ(log.front(), "C.BeginItem");
    EXPECT_EQ(log.back(), "C.EndItem");
    EXPECT_EQ(std::count(log.begin(), log.end(), "C.EndItem"), 1);
}

TEST_F(PrintRun, TheOutputNameIsProposedWhenAutoCreateIsOn)
{
    // With AutoCreateFN on, the name joins the claim name, the insured's last and first names and
    // the fixed clock's timestamp, each part cleaned: "HO/2024 7" gives "HO_2024_7", the
    // apostrophe of the last name becomes an underscore, and the empty initial adds no part.
    WriteUserPrefBool("AutoCreateFN", true);
    claim.claims.FieldByName("UsersClaimName").SetAsString("HO/2024 7");
    claim.claims.FieldByName("Primary Ins First Name").SetAsString("Pat");
    claim.claims.FieldByName("Primary Ins Initial").SetAsString("");
    claim.claims.FieldByName("Primary Ins Last Name").SetAsString("O'Brien");
    screen.Now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
    add("A", 1);
    screen.BitBtn_Print->click();
    EXPECT_EQ(outFileName(), "HO_2024_7_O_Brien_Pat_20260304_050607");
}

TEST(GPrintOutputName, CleanFileNamePartReplacesPunctuationAndCollapsesUnderscores)
{
    // Each pair is an input and its expected cleaned part; the cases pin the punctuation replaced,
    // the " & " rule, how runs of underscores are cut, the leading underscore dropped and a
    // non-ASCII byte kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"ABC123", "ABC123"},
        {"HO/2024 7", "HO_2024_7"},
        {"Smith & Sons", "Smith_AND_Sons"},          // "_" + "_AND_" + "_" collapses
        {"a+b-c=d*e/f\\g(h)i[j]k`l\"m'n!o:p<q>r?s|t,u.v", "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p_q_r_s_t_u_v"},
        {"O'Brien, Pat", "O_Brien_Pat"},
        {"a    b", "a_b"},                            // four underscores become one
        {"a     b", "a__b"},                          // five do not
        {" lead", "lead"},                            // one leading "_" dropped
        {"..x", "x"},
        {"Caf\xe9", "Caf\xe9"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CleanFileNamePart(in), out) << in;
}

TEST(GPrintOutputName, MissingClaimNumberOrInsuredHaveTheirStandIns)
{
    // FakeClaim supplies the claim fields PrintOutputFileName reads; the first name in the second
    // case is not set here and comes from the fake.
    reporttest::FakeClaim claim;
    const QDateTime now(QDate(2026, 12, 1), QTime(23, 59, 58));
    claim.set("UsersClaimName", "");
    claim.set("Primary Ins Last Name", "");
    // An empty claim number and last name give their fixed words; with false the name is empty
    // whatever the claim holds.
    EXPECT_EQ(PrintOutputFileName(true, now), "NoUserClaimNumber_NoPrimIns_20261201_235958");
    claim.set("UsersClaimName", "CLM-1");
    claim.set("Primary Ins Last Name", "Insured");
    EXPECT_EQ(PrintOutputFileName(true, now), "CLM_1_Insured_Mary_20261201_235958");
    EXPECT_EQ(PrintOutputFileName(false, now), "");
}

TEST_F(PrintRun, TheFloodChecksGiveThePrintListItsEventsBackAfterAFailedJob)
{
    add("A", 1);
    // With nothing to audit, Btn_Flood reports no issues and prints nothing.
    screen.Btn_Flood->click();   // nothing found
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "No Flood Audit item issues found at this time");

    // Marking PDARequired gives the audit something to print, and the throwing preview handler
    // makes that job fail with its text.
    screen.FloodAudit()->MutableResults().PDARequired = true;
    screen.ReportSystem1.PreviewHandler = [](const report::Document&, const std::string&) {
        throw std::runtime_error("Preview failed");
    };
    screen.Btn_Flood->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Preview failed");

    // The log must hold exactly one run, from this print, so neither flood click called A and A's
    // events still reach it.
    capturePreviews(screen, docs);
    screen.BitBtn_Print->click();
    EXPECT_EQ(log, (std::vector<std::string>{"A.BeginItem", "A.NewPage 1", "A.PrintHeader 1", "A.PrintBody 1",
                                             "A.PrintFooter 1", "A.EndItem"}));
}

TEST_F(PrintRun, TheForcedPdfRoadPutsTheReportSettingsBackWhenTheJobFails)
{
    add("A", 1)->failBody = "Out of paper";
    // Report and PDF settings as a user might leave them; after the failed upload job each must
    // read back unchanged and the cursor must be the default again.
    TRenderer* before = nullptr;
    screen.ReportSystem1.RenderObject = before;
    screen.ReportSystem1.DefaultDest = ReportDest::Printer;
    screen.ReportSystem1.DoNativeOutput = true;
    screen.ReportSystem1.SystemSetups = ssAllowAll;
    screen.PdfExport.ShowSetupDialog = true;
    screen.PdfExport.OpenAfterCreate = true;

    screen.BitBtn1Click(0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Out of paper");
    EXPECT_EQ(screen.ReportSystem1.RenderObject, before);
    EXPECT_EQ(screen.ReportSystem1.DefaultDest, ReportDest::Printer);
    EXPECT_TRUE(screen.ReportSystem1.DoNativeOutput);
    EXPECT_EQ(screen.ReportSystem1.SystemSetups, unsigned(ssAllowAll));
    EXPECT_TRUE(screen.PdfExport.ShowSetupDialog);
    EXPECT_TRUE(screen.PdfExport.OpenAfterCreate);
    EXPECT_EQ(ui::dialogs().cursor(), ui::Cursor::Default);

    // An empty list: "Nothing to print", nothing changed.
    screen.ClearPrintList();
    // BitBtn1Click on an empty list reports "Nothing to print".
    screen.BitBtn1Click(1);
    EXPECT_EQ(dialogs.messages.back().text, "Nothing to print");
}

// --- The WQPN print ------------------------------------------------------------------------

namespace {

// A print form whose options are INI text it keeps, so what the screen loads into it shows.
class OptionsForm : public TForm_QUEPrint {
public:
    // Holds its options as INI text: SaveOptions writes that text into the field, LoadOptions
    // replaces it with the field's content and counts the loads, and value reads a key back or
    // "<missing>".
    explicit OptionsForm(std::string Text) : text(std::move(Text)) {}
    void SaveOptions(db::TField& Field) override
    {
        ini::TMemIniFile ini;
        ini.SetText(text);
        WriteOptionsBlob(Field, ini);
    }
    void LoadOptions(db::TField& Field) override
    {
        ini::TMemIniFile ini;
        ReadOptionsBlob(Field, ini);
        text = ini.GetText();
        ++loads;
    }
    std::string value(const char* Section, const char* Key) const
    {
        ini::TMemIniFile ini;
        ini.SetText(text);
        return ini.ReadString(Section, Key, "<missing>");
    }

    std::string text;
    int loads = 0;
};

// The Windows spelling of a native folder, as an installation's INI would hold it.
std::string windowsPath(const fs::path& Folder)
{
    // Turns each '/' into '\\', so a native folder reads as an INI written on Windows would hold
    // it.
    std::string s = Folder.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

std::vector<std::string> filesIn(const fs::path& Folder)
{
    // File names in Folder in directory order; the tests compare against one file, where order
    // does not matter.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The demo claim with scanned documents, one of them withdrawn (a negative id).
fixture::ClaimDescription claimWithDocuments()
{
    fixture::ClaimDescription demo = fixture::demoClaim();
    // Three scanned documents with ids 4, 2 and a negative one, which the WQPN print must leave
    // out.
    demo.tables.push_back(
        {"ScnDoc.db",
         {{{"UniqueTransaction", fixture::integer(4)}, {"Description", fixture::text("Roof bid")}},
          {{"UniqueTransaction", fixture::integer(-1)}, {"Description", fixture::text("Withdrawn")}},
          {{"UniqueTransaction", fixture::integer(2)}, {"Description", fixture::text("Policy")}}}});
    return demo;
}

class GPrintWqpn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creates the output folder and points OPath in QJTLP.ini at it, in Windows spelling with
        // a trailing backslash, before the screen is filled; the fixed clock makes the file name
        // predictable.
        fs::create_directories(outFolder);
        testsupport::writeFile(claim.dir / "QJTLP.ini", "[WQPN]\r\nOPath=" + windowsPath(outFolder) + "\\\r\n");
        screen.FormShow();
        screen.Now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        // What a user's last print left behind.
        screen.ReportSystem1.DefaultDest = ReportDest::Printer;
        screen.ReportSystem1.DoNativeOutput = true;
        screen.ReportSystem1.RenderObject = nullptr;
        screen.ReportSystem1.SystemSetups = ssAllowAll;
        screen.PdfExport.ShowSetupDialog = true;
        screen.PdfExport.OpenAfterCreate = true;
    }
    // Checks that every report and PDF setting from SetUp is back, and that the print list is left
    // filled with its first item current.
    void expectSettingsRestored()
    {
        EXPECT_EQ(screen.ReportSystem1.DefaultDest, ReportDest::Printer);
        EXPECT_TRUE(screen.ReportSystem1.DoNativeOutput);
        EXPECT_EQ(screen.ReportSystem1.RenderObject, nullptr);
        EXPECT_EQ(screen.ReportSystem1.SystemSetups, unsigned(ssAllowAll));
        EXPECT_TRUE(screen.PdfExport.ShowSetupDialog);
        EXPECT_TRUE(screen.PdfExport.OpenAfterCreate);
        ASSERT_GT(screen.PrintListCount(), 0);
        EXPECT_EQ(screen.TV_Dest->currentItem(), screen.TV_Dest->topLevelItem(0));
    }

    // claim comes first, so outFolder, which uses its scratch folder, and the screen are built
    // after it.
    ScreenClaim claim{claimWithDocuments()};
    fs::path outFolder = claim.dir / "WQPN Out";
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
};

}  // namespace

TEST_F(GPrintWqpn, PrintsEveryAvailableItemIntoOnePdfInTheConfiguredFolder)
{
    // click() works on the hidden button, so the WQPN run starts as the button would start it.
    screen.BitBtn3->click();   // bound, though never shown
    EXPECT_TRUE(screen.BitBtn3->isHidden());
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);

    // Every root item of the available tree, groups with their records; no contractor item.
    std::vector<std::string> list;
    for (int i = 0; i < screen.PrintListCount(); ++i)
        list.push_back(screen.PrintListCaption(i));
    // The list holds the available tree's single items and the records of its groups in tree
    // order, with no group captions and no contractor items.
    EXPECT_EQ(list, (std::vector<std::string>{"Invoice", "Activity Log Summary", "Statement Of Loss",
                                              "Proof of Loss", "Advance Payment Request", "First report",
                                              "Closing letter (locked)", "Dwelling valuation",
                                              "Kitchen floor plan", "Garage plan (picture)", "Building Estimate", "A.P.S Estimate",
                                              "Contents Estimate", "A.L.E Estimate", "Photo Sheets", "Scanned Document", "Field notes",
                                              "Site diary", "Contractor bid.PDF", "Loss Control Sheet"}));
    EXPECT_TRUE(fs::exists(claim.claimFolder / "PrintTempl.dat"));

    // One PDF named from the first six characters of the demo claim number, "_01_" and the fixed
    // clock's timestamp.
    const std::vector<std::string> expectedFiles = {"CL-202_01_20260304_050607.PDF"};
    ASSERT_EQ(filesIn(outFolder), expectedFiles);
    demoprint::expectQpdfAccepts(outFolder / expectedFiles[0]);

    expectSettingsRestored();
    EXPECT_FALSE(screen.Panel_Hide->isVisible());
}

TEST_F(GPrintWqpn, AClaimNumberWithPathPartsStaysInTheFolder)
{
    // The first six characters, "../x/.", become ".._x_." with the slashes replaced, so the file
    // lands in the output folder and no folder x is made.
    claim.claims.FieldByName("ClaimNumber").SetAsString("../x/..");
    screen.BitBtn3Click();
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    EXPECT_EQ(filesIn(outFolder), std::vector<std::string>{".._x_._01_20260304_050607.PDF"});
    EXPECT_FALSE(fs::exists(claim.dir / "x"));
}

TEST_F(GPrintWqpn, AFolderThatCannotBeWrittenIsAPrintingErrorAndEverythingIsPutBack)
{
    // OPath now names a folder that does not exist, so writing the PDF fails; the error names the
    // file and the settings still come back.
    testsupport::writeFile(claim.dir / "QJTLP.ini",
                           "[WQPN]\r\nOPath=" + windowsPath(claim.dir / "missing") + "\r\n");
    screen.BitBtn3Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.rfind("Printing Error: ", 0), 0u) << dialogs.messages[0].text;
    EXPECT_NE(dialogs.messages[0].text.find("CL-202_01_20260304_050607.PDF"), std::string::npos);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
    expectSettingsRestored();
}

TEST_F(GPrintWqpn, SetsTheFixedProfilesThroughTheFormsOptionsByCaption)
{
    // Adds an OptionsForm under a caption; the WQPN profile is chosen by that caption, not by the
    // form's class.
    auto add = [&](const char* Caption, const char* Options) {
        auto form = std::make_unique<OptionsForm>(Options);
        OptionsForm* raw = form.get();
        screen.AppendPrintListItem(Caption, std::move(form));
        return raw;
    };
    OptionsForm* building =
        add("Building Estimate", "[EstPrint]\r\nRGFormat=2\r\nCBSOff=1\r\nCBAddons=1\r\nCBAST=1\r\n");
    OptionsForm* aps = add("A.P.S Estimate", "");
    OptionsForm* contents = add("Contents Estimate", "[EstPrint]\r\nCBTrades=1\r\nRBDetailed=1\r\n");
    OptionsForm* photos = add("Photo Sheets", "[PhotoPrint]\r\nName0=Old\r\nNBlank=2\r\n");
    OptionsForm* documents = add("Scanned Document", "");
    OptionsForm* invoice = add("Invoice", "[QUEPrint]\r\nKeep=1\r\n");
    testsupport::writeFile(claim.dir / "QJTLP.ini", "");   // no folder set: the program folder

    screen.BitBtn3Click();
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    EXPECT_TRUE(fs::exists(claim.dir / "CL-202_01_20260304_050607.PDF"));

    // Estimates: the profile over the form's own options, then "Clear" takes the appendices off.
    for (OptionsForm* estimate : {building, aps, contents}) {
        EXPECT_EQ(estimate->loads, 1);
        // The building's own RGFormat 2 becomes 1, and the keys the profile sets read 1 in all
        // three estimates.
        EXPECT_EQ(estimate->value("EstPrint", "RGFormat"), "1");
        EXPECT_EQ(estimate->value("EstPrint", "CBCover"), "1");
        EXPECT_EQ(estimate->value("EstPrint", "CBUNotes"), "1");
        for (const char* cleared : {"CBAddons", "CBAST", "CBTrades", "RBDetailed", "CBAreaDimSum"})
            EXPECT_EQ(estimate->value("EstPrint", cleared), "0") << cleared;
    }
    // Keys set for one estimate only: CBSOff from the building's own options survives; CBInfo is
    // set for the building, CBWall for A.P.S, neither for contents.
    EXPECT_EQ(building->value("EstPrint", "CBSOff"), "1");
    EXPECT_EQ(building->value("EstPrint", "CBInfo"), "1");
    EXPECT_EQ(aps->value("EstPrint", "CBWall"), "1");
    EXPECT_EQ(contents->value("EstPrint", "CBInfo"), "<missing>");
    EXPECT_EQ(contents->value("EstPrint", "CBWall"), "<missing>");

    // Photos and documents: every picture or document of the claim, in the table's (key) order.
    EXPECT_EQ(photos->value("PhotoPrint", "Name0"), "Kitchen, north wall");
    EXPECT_EQ(photos->value("PhotoPrint", "Name1"), "Hallway, portrait");
    EXPECT_EQ(photos->value("PhotoPrint", "Name6"), "Cabinet detail, stretched");
    EXPECT_EQ(photos->value("PhotoPrint", "Name7"), "<missing>");
    EXPECT_EQ(photos->value("PhotoPrint", "NBlank"), "2");
    // Policy (id 2) comes before Roof bid (id 4) and two further documents follow; the withdrawn
    // row is absent, though its negative id would sort first by key.
    EXPECT_EQ(documents->value("ScanDocPrint", "Name0"), "Policy");
    EXPECT_EQ(documents->value("ScanDocPrint", "Name1"), "Roof bid");
    EXPECT_EQ(documents->value("ScanDocPrint", "Name2"), "Mitigation papers");
    EXPECT_EQ(documents->value("ScanDocPrint", "Name3"), "Signed estimate");
    EXPECT_EQ(documents->value("ScanDocPrint", "Name4"), "<missing>");

    // The invoice has no WQPN profile: its options are neither loaded nor changed.
    EXPECT_EQ(invoice->loads, 0);
    EXPECT_EQ(invoice->value("QUEPrint", "Keep"), "1");
}

TEST(GPrintWqpnName, TheFileNameTakesSixCharactersAndTheFolderFromTheProgramsIni)
{
    // Without a screen: WqpnPdfPath builds the path from the claim number, the time and QJTLP.ini
    // in the program folder.
    testsupport::ScratchDir dir;
    winfs::SetProgramFolder(dir.path());
    const QDateTime now(QDate(2026, 12, 1), QTime(23, 59, 58));
    const fs::path out = dir / "Out Folder";
    fs::create_directories(out);

    // The first six characters are taken before conversion: "A\B/C\D" gives "A\B/C\" and then
    // "A_B_C_", and the six cp1252 bytes of the last case become seven in UTF-8. Shorter and empty
    // numbers are used whole.
    const std::vector<std::pair<std::string, std::string>> numbers = {
        {"CL-2024-0117", "CL-202"},
        {"../x/..", ".._x_."},
        {"A\\B/C\\D", "A_B_C_"},
        {"AB", "AB"},
        {"", ""},
        {"Caf\xe9 2026", "Caf\xc3\xa9 2"},   // cp1252 into a UTF-8 file name
    };
    // No INI exists yet, so every path lies in the program folder.
    for (const auto& [number, part] : numbers) {
        const fs::path path = WqpnPdfPath(number, now);
        EXPECT_EQ(path, dir.path() / (part + "_01_20261201_235958.PDF")) << number;
    }

    // The folder: a Windows path found without regard to case; an empty value is no folder set.
    const std::vector<std::pair<std::string, fs::path>> folders = {
        {"[WQPN]\r\nOPath=" + windowsPath(dir / "out folder") + "\\\r\n", out},
        {"[WQPN]\r\nOPath=\r\n", dir.path()},
        {"[Other]\r\nOPath=/elsewhere\r\n", dir.path()},
    };
    // The INI is written as qjtlp.INI with its OPath in lower case, yet the existing "Out Folder"
    // is returned; an empty OPath or another section gives the program folder.
    for (const auto& [iniText, folder] : folders) {
        testsupport::writeFile(dir / "qjtlp.INI", iniText);
        EXPECT_EQ(WqpnPdfPath("CL-1", now), folder / "CL-1_01_20261201_235958.PDF") << iniText;
    }
    // Resets the program folder so later tests do not use this scratch folder.
    winfs::SetProgramFolder({});
}

// --- Leaving -------------------------------------------------------------------------------

TEST(GPrintScreen, OnlyDoneEndsTheModalScreenAndClosingFreesTheForms)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    TForm_GPrint screen;
    QPointer<TForm_QUEPrint> form;
    bool survived = false;
    // The checks run inside exec()'s event loop: Escape, reject and close are tried first, and a
    // second queued call checks that the screen is still shown with its form before Done ends it.
    QTimer::singleShot(0, &screen, [&] {
        screen.AddToPrintList(findTop(*screen.TV_Source, "Invoice"), nullptr);
        form = screen.PrintListForm(0);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&screen, &escape);
        screen.reject();
        screen.close();
        QTimer::singleShot(0, &screen, [&] {
            survived = screen.isVisible() && !form.isNull();
            screen.BB_Done->click();
        });
    });
    // Done accepts the dialog; leaving frees the hosted form and empties the available tree.
    EXPECT_EQ(screen.exec(), QDialog::Accepted);
    EXPECT_TRUE(survived);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(screen.TV_Source->topLevelItemCount(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Freeing a shown screen hides its controls one by one, and the focus moves with them while
// the screen and its options panel are half gone; the focus watchers must be off by then (the
// sanitizer build reports any that is not).
TEST(GPrintScreen, FreeingTheScreenWithTheFocusInsideIt)
{
    ScreenClaim claim;
    ui::RecordingDialogs dialogs;
    // Runs once with focus in the available tree and once in the first visible, enabled Tab stop
    // of the hosted options.
    for (const bool inOptions : {false, true}) {
        SCOPED_TRACE(inOptions ? "focus in the hosted options" : "focus in the available items");
        auto screen = std::make_unique<TForm_GPrint>();
        showActive(*screen);
        screen->AddToPrintList(findTop(*screen->TV_Source, "Invoice"), nullptr);
        QPointer<QWidget> options = screen->OptionFP->Form();
        ASSERT_FALSE(options.isNull());
        QWidget* target = screen->TV_Source;
        if (inOptions) {
            const QList<QWidget*> stops = options->findChildren<QWidget*>();
            const auto it = std::find_if(stops.begin(), stops.end(), [](QWidget* w) {
                return w->focusPolicy() & Qt::TabFocus && w->isVisible() && w->isEnabled();
            });
            ASSERT_NE(it, stops.end());
            target = *it;
        }
        focus(target);
        ASSERT_TRUE(target->hasFocus());

        int moves = 0;
        QObject watcher;
        // The watcher object is the connection's context, so the connection ends with this
        // iteration; moves counts the focus changes during teardown.
        QObject::connect(qApp, &QApplication::focusChanged, &watcher, [&moves] { ++moves; });
        // Destroying the screen must free the hosted options too, turning the QPointer null.
        screen.reset();
        EXPECT_GT(moves, 0) << "the teardown no longer moves the focus: this test shows nothing";
        EXPECT_TRUE(options.isNull());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// --- End to end ----------------------------------------------------------------------------

TEST(GPrintDemo, TheDemoArchivePrintsATwoItemListToAPdfThatQpdfAccepts)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo claim.PDF";
    // printDemo gets the output path and a callback that fills the list; the inner
    // ASSERT_NO_FATAL_FAILURE carries a failure in the callback out to this test, since an ASSERT
    // in a lambda returns only from the lambda.
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [](TForm_GPrint& screen) {
        ASSERT_NO_FATAL_FAILURE(demoprint::addItems(screen, {"Building Estimate", "Loss Control Sheet"}));
        ASSERT_EQ(screen.PrintListCount(), 2);
    }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    ASSERT_TRUE(fs::exists(pdf));
    // The file must exist and be accepted by qpdf.
    demoprint::expectQpdfAccepts(pdf);
}
