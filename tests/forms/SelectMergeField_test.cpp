/*
 * Tests the merge-field picker dialog against a demo claim whose database folder has a report
 * catalogue written into it. The first test builds the dialog directly and checks its group and
 * field grids. It then reads the selection through CurrentField, and fires a double click and
 * waits in a local event loop for the delayed acceptance. The second test goes through
 * SelectMergeField, which runs the dialog modally. There a zero-delay timer finds the active modal
 * widget and presses OK or Cancel from inside that loop. RecordingDialogs captures message boxes
 * so the tests can check that none appeared.
 */
#include "forms/SelectMergeField.h"

#include "DemoReports.h"
#include "MountedClaim.h"

#include "platform/ui/RecordingDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class CatalogueClaim : public mounttest::MountedClaim {
public:
    // The base constructor has finished before this body runs, so databaseFolder is already set
    // when the report catalogue is written into it.
    CatalogueClaim() : MountedClaim(fixture::demoClaim(), true) { fixture::writeReportCatalogue(databaseFolder); }
};

// Collects the column-0 text of every row in display order; every row must have an item in column
// 0 because each one is dereferenced.
QStringList column(const QTableWidget& grid)
{
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out << grid.item(r, 0)->text();
    return out;
}

TEST(SelectMergeField, OffersTheProductsGroupsAndFieldsAndADoubleClickAcceptsLater)
{
    CatalogueClaim claim;
    ui::RecordingDialogs dialogs;
    TSelectFieldDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Select Merge Field");
    EXPECT_EQ(dlg.size(), QSize(453, 419));
    EXPECT_TRUE(dlg.OKBtn->isDefault());
    // In key order; the other product's group is not offered.
    EXPECT_EQ(column(*dlg.GroupGrid), (QStringList{"Contacts", "Dates", "Estimate Totals", "Insured and Loss",
                                                   "Statement of Loss"}));
    // The field grid starts out filled for the first group, "Contacts", without any cell being
    // chosen.
    EXPECT_EQ(column(*dlg.FieldGrid), (QStringList{"Adjuster Name", "Adjuster Phone", "Carrier Company", "Carrier Name"}));
    // "Dates" without its hidden kind-4 row.
    dlg.GroupGrid->setCurrentCell(1, 0);
    EXPECT_EQ(column(*dlg.FieldGrid), (QStringList{"Current Time", "Date of Loss", "Today's Date"}));
    // Back to "Contacts" and its first field, so CurrentField reads that row: index 216, code
    // ADJNAME.
    dlg.GroupGrid->setCurrentCell(0, 0);
    dlg.FieldGrid->setCurrentCell(0, 0);
    std::int16_t index = 0;
    std::string code, name;
    // ASSERT stops the test here, so the checks below never read outputs from a failed call.
    ASSERT_TRUE(dlg.CurrentField(index, code, name));
    EXPECT_EQ(index, 216);
    EXPECT_EQ(code, "ADJNAME");
    EXPECT_EQ(name, "Adjuster Name");

    // A double click closes the dialog with OK on the timer's first tick, not at once.
    dlg.show();
    // Timed from before the double click, so the 450 ms lower bound below covers the whole delay
    // before acceptance.
    QElapsedTimer clock;
    clock.start();
    emit dlg.FieldGrid->cellDoubleClicked(0, 0);
    // One pass of pending events: the dialog still being visible shows the double click did not
    // accept synchronously.
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    QEventLoop loop;
    QObject::connect(&dlg, &QDialog::finished, &loop, &QEventLoop::quit);
    // The 3-second single shot ends the loop even if finished never comes, so a broken timer fails
    // the checks below instead of hanging the test.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_GE(clock.elapsed(), 450);
    // The timer is stopped once it has fired, so it cannot finish the dialog a second time.
    EXPECT_FALSE(dlg.Timer1.isActive());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(SelectMergeField, TheFunctionGivesTheAcceptedRowOrNothing)
{
    CatalogueClaim claim;
    ui::RecordingDialogs dialogs;
    // Runs once accepting and once cancelling, each time with a fresh modal dialog.
    for (bool accept : {true, false}) {
        // A zero-delay single shot is queued before the modal call and runs only once
        // SelectMergeField's modal loop processes events, so activeModalWidget is then the dialog.
        QTimer::singleShot(0, [accept] {
            auto* dlg = qobject_cast<TSelectFieldDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            // Choosing the fourth group, "Insured and Loss", refills the field grid; on OK the
            // outputs come from that group's current field, here Claim Name.
            dlg->GroupGrid->setCurrentCell(3, 0);
            (accept ? dlg->OKBtn : dlg->CancelBtn)->click();
        });
        // Starts at -1 so the cancel pass can show that nothing was written.
        std::int16_t index = -1;
        std::string code, name;
        EXPECT_EQ(SelectMergeField(index, code, name), accept);
        if (accept) {
            EXPECT_EQ(index, 269);
            EXPECT_EQ(code, "CLAIMNAME");
            EXPECT_EQ(name, "Claim Name");
        } else {
            EXPECT_EQ(index, -1);
        }
    }
}

}  // namespace
