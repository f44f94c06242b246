// Scanned documents (print kind 17): the claim's multi-page scans from SCNDOC.DB in the order
// the user picks; every page of a document on a report page of its own under a one-line header,
// fitted into 7.5 x 10 in by its physical size. UI thread only.
#pragma once

#include "docprints/DualList.h"
#include "printbase/QUEPrint.h"

#include "platform/db/Table.h"

#include <QImage>
#include <QRectF>

class QLabel;

namespace docprints {

// The picture converted by the bits per sample of its page: 1 a 1-bit picture, 2 to 8 an
// 8-bit one (grey or palette), more a 24-bit one.
QImage ScanPageForPrint(const QImage& Page, int BitsPerSample);

// Where a page goes: fitted into (Left, 0.65) - (7.5, 10.0) in, aspect kept, top-left aligned;
// when its x and y resolutions differ, by its physical size.
QRectF ScanPageRect(const QImage& Page, double Left);

}  // namespace docprints

class TForm_ScanDocPrint : public TForm_QUEPrint {
public:
    // Opens ScnDoc.db of the claim folder and offers its documents; a failed open shows its box
    // and throws the silent database error.
    explicit TForm_ScanDocPrint(QWidget* parent = nullptr);
    ~TForm_ScanDocPrint() override;

    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void PrintBody(report::TBaseReport& Report) override;

    docprints::TDualList List;
    docprints::TDualListPanel* Panel = nullptr;
    QLabel* Label2 = nullptr;
    db::TTable ScanDocTable;

private:
    void PrintPageHeader(report::TBaseReport& Report, const std::string& Description);
    void PrintDocument(report::TBaseReport& Report, const docprints::TListEntry& Entry, bool Found);
    void PrintScanFooter(report::TBaseReport& Report);
    void StartPage(report::TBaseReport& Report);
    void PrintNote(report::TBaseReport& Report, const std::string& Note);

    int m_pageCounter = 1;
};
