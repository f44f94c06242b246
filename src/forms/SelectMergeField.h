// The "Select Merge Field" dialog: the merge-field groups of RFGROUPS.DB on the left, the
// fields of the current group that this product offers on the right (kind 4 rows never); a
// double click on a field accepts it half a second later. UI thread only.
#pragma once

#include "platform/db/Table.h"

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <string>

class QPushButton;
class QTableWidget;

class TSelectFieldDlg : public QDialog {
    Q_OBJECT

public:
    // Opens both tables (guarded; a failure raises the silent database error).
    explicit TSelectFieldDlg(QWidget* parent = nullptr);
    ~TSelectFieldDlg() override;

    // Shows the fields of group row Row of the group grid.
    void SelectGroup(int Row);
    // The field row of the field grid's current row; false when there is none.
    bool CurrentField(std::int16_t& UniqueIndex, std::string& FieldCode, std::string& FieldName);

    QPushButton* HelpBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QTableWidget* GroupGrid = nullptr;
    QTableWidget* FieldGrid = nullptr;
    QTimer Timer1;
    db::TTable FieldTable;
    db::TTable GroupTable;
    int HelpTopic = 0;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FieldGridDblClick();
    void TimerTick();
};

// True when the user accepted a field, with its row's UniqueIndex, FieldCode and FieldName.
bool SelectMergeField(std::int16_t& UniqueIndex, std::string& FieldCode, std::string& FieldName);
