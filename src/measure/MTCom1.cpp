#include "measure/MTCom1.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/spell/SpellDialog.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>

namespace measure {

namespace {

// Centres the button's width on X.
void centreAt(QPushButton *Button, int X, int Top) { Button->move(X - Button->width() / 2, Top); }

}  // namespace

TMTCom1::TMTCom1(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Comments for Diagram"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    DisableCloseButton(this);
    setFixedSize(476, 222);
    DS_Diagram = new TDataSource(this);

    DBMemo1 = new TDBMemo(this);
    DBMemo1->setGeometry(8, 8, 460, 170);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->SetDataSource(DS_Diagram);
    DBMemo1->SetDataField("comment");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(DBMemo1->geometry());
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->hide();

    OKBtn = new QPushButton(QStringLiteral("Done"), this);
    OKBtn->setDefault(true);
    OKBtn->setToolTip(QStringLiteral("Accept Edit and Close Dialog"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setToolTip(QStringLiteral("Cancel Edit and Close Dialog"));
    Btn_SpellNotes = new QPushButton(QStringLiteral("Spell Check"), this);
    SB_Calc = new QPushButton(QStringLiteral("Recompute area"), this);
    SB_Calc->hide();
    CB1 = new QCheckBox(this);
    CB1->hide();
    Label1 = new QLabel(QStringLiteral("Please enter a detailed description of this item.  Details such as color, size, "
                                       "type of material, make, model and/or serial number are highly recommended."),
                        this);
    Label1->setWordWrap(true);
    Label1->hide();
    for (QPushButton *b : {OKBtn, CancelBtn, Btn_SpellNotes})
        b->resize(89, 25);
    OKBtn->move(120, 188);
    CancelBtn->move(220, 188);
    Btn_SpellNotes->move(20, 188);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_SpellNotes, &QPushButton::clicked, this, ui::guard(this, &TMTCom1::Btn_SpellNotesClick));
}

void TMTCom1::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (!Event->spontaneous())
        ui::guarded([&] { FormShow(); });
}

void TMTCom1::FormShow()
{
    DS_Diagram->DataChange();
    if (CB1->isHidden() && SB_Calc->isHidden()) {
        setFixedSize(330, 247);
        DBMemo1->setGeometry(8, 8, 330 - 16, 247 - 8 - 25 - 20);
        Memo1->setGeometry(DBMemo1->geometry());
        const int top = DBMemo1->y() + DBMemo1->height() + 5;
        const int w = width();
        if (!CancelBtn->isHidden()) {
            centreAt(Btn_SpellNotes, w / 4 - 10, top);
            centreAt(OKBtn, w / 2, top);
            centreAt(CancelBtn, w * 3 / 4 + 10, top);
            setFixedHeight(DBMemo1->height() + OKBtn->height() + 20 + DBMemo1->y());
        } else if (!Btn_SpellNotes->isHidden()) {
            centreAt(OKBtn, w * 2 / 3, top);
            centreAt(Btn_SpellNotes, w / 3, top);
            setFixedHeight(DBMemo1->height() + OKBtn->height() + 20 + DBMemo1->y());
        } else {
            centreAt(OKBtn, w / 2, top);
        }
    }
    if (!Memo1->isHidden()) {
        Memo1->setFocus();
    } else {
        DBMemo1->setFocus();
        DBMemo1->moveCursor(QTextCursor::Start);
    }
    QApplication::processEvents();
}

void TMTCom1::Btn_SpellNotesClick()
{
    spell::TSpellDialog dialog(this);
    const std::string folder = text::cp1252ToUtf8(GetAliasPath("QJVCLAIMSDB"));
    dialog.DictionaryFolder = winfs::PathNoCase(folder, "editor");
    dialog.Check(Memo1->isHidden() ? DBMemo1 : Memo1);
}

void TMTCom1::done(int Result)
{
    // A failed post, cancel or edit has shown its box; the dialog stays open.
    if (!ui::guarded([&] { FormClose(Result); }))
        return;
    QDialog::done(Result);
}

void TMTCom1::FormClose(int Result)
{
    db::TTable *table = DS_Diagram->DataSet();
    if (Result == QDialog::Rejected) {
        if (CancelTableGuarded(table, kMsgGeneralDatabaseException) ||
            EditTableGuarded(table, kMsgGeneralDatabaseException))
            RaiseSilentDatabaseError();
        Memo1->undo();
    } else if (Result == QDialog::Accepted) {
        if (PostTableGuarded(table, kMsgGeneralDatabaseException) ||
            EditTableGuarded(table, kMsgGeneralDatabaseException))
            RaiseSilentDatabaseError();
    }
    DS_Diagram->DataChange();
}

}  // namespace measure
