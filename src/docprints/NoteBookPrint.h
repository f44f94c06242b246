// The notebook print item: one of the claim's notebooks ("Books.DB", the row whose key is Id)
// under "CLAIM NOTEBOOK" and its title, over as many pages as its text needs. No options.
// UI thread only.
#pragma once

#include "platform/db/Table.h"
#include "printbase/QUEPrint.h"

class QLabel;

class TForm_NoteBookPrint : public TForm_QUEPrint {
    Q_OBJECT

public:
    explicit TForm_NoteBookPrint(QWidget* parent = nullptr);
    ~TForm_NoteBookPrint() override;

    // Opens "Books.DB" on the notebook Id. A key the table does not hold prints no other
    // notebook: a warning names the key and the pages carry the header without a title.
    void BeginItem() override;
    void EndItem() override;
    void PrintHeader(report::TBaseReport& Report) override;
    void PrintFooter(report::TBaseReport& Report) override;
    void PrintBody(report::TBaseReport& Report) override;

    QLabel* Label1 = nullptr;
    db::TTable TblNotebooks;
    bool Found = false;   // the table stands on notebook Id
};
