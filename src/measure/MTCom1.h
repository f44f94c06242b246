// The comment dialog of a diagram row: a memo on the row's comment, "Done" posts it,
// "Cancel" discards it, and either way the row is in edit state again afterwards, as the
// diagram form keeps it. "Spell Check" runs the shared spell-check dialog over the memo with
// the dictionaries of the "editor" folder below the claims database folder. UI thread only.
#pragma once

#include "measure/DataControls.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace measure {

class TMTCom1 : public QDialog {
    Q_OBJECT
public:
    explicit TMTCom1(QWidget *parent = nullptr);

    TDataSource *DS_Diagram = nullptr;   // the diagram table; connected by the caller
    TDBMemo *DBMemo1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;     // hidden; used instead of DBMemo1 when shown
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *Btn_SpellNotes = nullptr;
    QPushButton *SB_Calc = nullptr;      // hidden
    QCheckBox *CB1 = nullptr;            // hidden
    QLabel *Label1 = nullptr;            // hidden

    void FormShow();
    void Btn_SpellNotesClick();

protected:
    void showEvent(QShowEvent *Event) override;
    void done(int Result) override;

private:
    void FormClose(int Result);
};

}  // namespace measure
