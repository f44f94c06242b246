#include "platform/ui/Dialogs.h"
#include "platform/ui/RecordingDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(RecordingDialogs, RecordsBoxesAndAnswersFromTheQueue)
{
    ui::RecordingDialogs rec;
    rec.answers = {ui::Answer::No};
    EXPECT_FALSE(ui::confirm("Delete the template?"));
    EXPECT_TRUE(ui::confirm("Again?"));                       // queue empty: first button, Yes
    ui::showError("General Database Exception\nOpen Table Name : claims.db");
    ui::showInformation("Table In Use On The Network, Try Again later: x", "Note");

    ASSERT_EQ(rec.messages.size(), 4u);
    EXPECT_EQ(rec.messages[0].caption, "Confirm");
    EXPECT_EQ(rec.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(rec.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(rec.messages[0].answer, ui::Answer::No);
    EXPECT_EQ(rec.messages[2].caption, "Error");
    EXPECT_EQ(rec.messages[2].icon, ui::Icon::Error);
    EXPECT_EQ(rec.messages[2].buttons, ui::Buttons::Ok);
    EXPECT_EQ(rec.messages[3].caption, "Note");
    EXPECT_EQ(rec.messages[3].icon, ui::Icon::Information);

    rec.answers = {ui::Answer::Ignore};
    EXPECT_EQ(ui::messageBox("Top Margin Is Too Small to Support Header.", "Warning", ui::Icon::Warning,
                             ui::Buttons::RetryIgnore),
              ui::Answer::Ignore);
    rec.answers = {ui::Answer::Yes};
    EXPECT_THROW(ui::messageBox("t", "c", ui::Icon::None, ui::Buttons::RetryCancel), std::logic_error);
}

TEST(RecordingDialogs, InputBoxesAndInstallation)
{
    ui::Dialogs* before = &ui::dialogs();
    {
        ui::RecordingDialogs rec;
        EXPECT_EQ(&ui::dialogs(), &rec);
        rec.inputAnswers = {std::string("typed"), std::nullopt};
        std::string value = "start";
        EXPECT_TRUE(ui::inputQuery("Name", "Enter a name", value));
        EXPECT_EQ(value, "typed");
        EXPECT_EQ(ui::inputBox("Name", "Enter a name", "kept"), "kept");   // cancelled
        ASSERT_EQ(rec.inputs.size(), 2u);
        EXPECT_EQ(rec.inputs[0].value, "start");
        EXPECT_EQ(rec.inputs[1].prompt, "Enter a name");
    }
    EXPECT_EQ(&ui::dialogs(), before);
}

TEST(WaitCursor, RestoresTheCursorItFoundAlsoWhenNested)
{
    ui::RecordingDialogs rec;
    {
        ui::WaitCursor outer;
        EXPECT_EQ(rec.cursor(), ui::Cursor::Hourglass);
        {
            ui::WaitCursor inner;
        }
        EXPECT_EQ(rec.cursor(), ui::Cursor::Hourglass);   // the inner one restores the hourglass
    }
    EXPECT_EQ(rec.cursor(), ui::Cursor::Default);
}

TEST(QtDialogs, ShowsTheBoxAndReturnsTheButtonPressed)
{
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QString seenTitle, seenText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenIcon = box->icon();
        seenTitle = box->windowTitle();
        seenText = box->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ui::messageBox("Caf\xE9?", "Question", ui::Icon::Warning, ui::Buttons::YesNoCancel),
              ui::Answer::No);
    EXPECT_EQ(seenIcon, QMessageBox::Warning);
    EXPECT_EQ(seenTitle, "Question");
    EXPECT_EQ(seenText, QString::fromUtf8("Caf\xC3\xA9?"));
}
