/*
 * Tests the comment dialog that edits a diagram row's comment field through a memo bound by
 * DS_Diagram. The fixture keeps the comment as loaded, converted from the stored bytes, and each
 * test compares it with the row read back from disk through storedRow. Done posts the typed text,
 * while Cancel or Escape leaves the stored comment unchanged; both close the dialog and leave the
 * caller's row in edit state. The spell-check test answers the modal spell dialog from a
 * zero-delay timer.
 */
#include "measure/MTCom1.h"

#include "DemoDiagram.h"

#include "platform/spell/SpellDialog.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace measure;

class CommentDialog : public DemoDiagram {
protected:
    // The demo diagram's comment as the claim holds it.
    QString original;

    void SetUp() override
    {
        // The base opens the diagrams table on the demo row before its comment is read.
        DemoDiagram::SetUp();
        original = text::toQString(diagrams.FieldByName("comment").AsBytes().toStdString());
        // A non-empty comment lets the checks tell an appended or discarded entry from an empty
        // field.
        ASSERT_FALSE(original.isEmpty());
    }

    // As the diagram form opens it: its row in edit state.
    std::unique_ptr<TMTCom1> open()
    {
        // Edit is called on every open; the Cancel test puts the row back in browse after each
        // pass so that it can be called again.
        diagrams.Edit();
        auto d = std::make_unique<TMTCom1>();
        d->DS_Diagram->SetDataSet(&diagrams);
        d->show();
        return d;
    }
    void typeAtEnd(TMTCom1 &d, const char *text)
    {
        // The cursor is moved to the end, so the typed text is appended to the comment.
        d.DBMemo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(d.DBMemo1, text);
    }
    // Reads through a separate table so the result is what was posted, not the edit buffer.
    std::string stored()
    {
        db::TTable t;
        return storedRow(t).FieldByName("comment").AsBytes().toStdString();
    }
};

TEST_F(CommentDialog, DonePostsAndLeavesTheRowInEditState)
{
    auto d = open();
    EXPECT_EQ(d->DBMemo1->toPlainText(), original);
    typeAtEnd(*d, " Stain 2 ft wide.");
    d->OKBtn->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(stored(), text::fromQString(original) + " Stain 2 ft wide.");
    EXPECT_EQ(diagrams.State(), db::TDataSetState::dsEdit);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CommentDialog, CancelDiscardsTheTypingAndLeavesTheRowInEditState)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "button");
        auto d = open();
        typeAtEnd(*d, " Discard me.");
        if (escape)
            QTest::keyClick(d.get(), Qt::Key_Escape);
        else
            d->CancelBtn->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(stored(), text::fromQString(original));
        // The in-memory field is also back to the original, not only the stored row.
        EXPECT_EQ(diagrams.FieldByName("comment").AsBytes().toStdString(), text::fromQString(original));
        EXPECT_EQ(diagrams.State(), db::TDataSetState::dsEdit);
        EXPECT_EQ(d->DBMemo1->toPlainText(), original);
        // Returns the row to browse, so the next pass's open() can call Edit again.
        diagrams.Cancel();
    }
}

TEST_F(CommentDialog, HasNoCloseButtonAndLaysOutItsButtons)
{
    auto d = open();
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(d->width(), 330);
    // The buttons sit 5 pixels below the memo; geometry().bottom() is the memo's last pixel row,
    // hence the + 1.
    const int top = d->DBMemo1->geometry().bottom() + 1 + 5;
    for (QPushButton *b : {d->Btn_SpellNotes, d->OKBtn, d->CancelBtn})
        EXPECT_EQ(b->y(), top);
    // OK is centred across the 330-pixel width.
    EXPECT_EQ(d->OKBtn->x() + d->OKBtn->width() / 2, 330 / 2);
    EXPECT_LT(d->Btn_SpellNotes->x(), d->OKBtn->x());
    EXPECT_LT(d->OKBtn->x(), d->CancelBtn->x());
    EXPECT_EQ(d->height(), d->DBMemo1->y() + d->DBMemo1->height() + d->OKBtn->height() + 20);
    // Focus is checked only when some window is active, since with no active window nothing has
    // focus.
    EXPECT_TRUE(d->DBMemo1->hasFocus() || !QApplication::activeWindow());
    EXPECT_EQ(d->DBMemo1->textCursor().position(), 0);
    d->CancelBtn->click();
}

TEST_F(CommentDialog, SpellCheckCorrectsTheMemoWithTheUsersWords)
{
    auto d = open();
    typeAtEnd(*d, " The cieling per Okafor.");
    QString asked;
    // Runs inside the spell dialog's modal loop: it records the first word not found, sets the
    // replacement and presses Change.
    QTimer::singleShot(0, [&] {
        auto *spell = qobject_cast<spell::TSpellDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(spell, nullptr);
        asked = spell->NotFound->text();
        spell->ChangeTo->setText(QStringLiteral("ceiling"));
        spell->ChangeBtn->click();
    });
    d->Btn_SpellNotes->click();
    EXPECT_EQ(asked, "cieling") << "Okafor is in the user dictionary of the editor folder";
    // One information box reports the end of the check.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    d->OKBtn->click();
    // The correction reaches the stored comment only after Done posts it; the surname after "per"
    // is left as typed.
    EXPECT_EQ(stored(), text::fromQString(original) + " The ceiling per Okafor.");
}

