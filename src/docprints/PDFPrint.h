// A PDF attached to the claim (print kind 21): every page rendered at 96 dots per inch, turned
// upright when it is a landscape page, and stretched over the whole Letter page. No options.
// UI thread only.
#pragma once

#include "printbase/QUEPrint.h"

#include "platform/db/Table.h"

#include <QByteArray>
#include <QImage>

#include <vector>

class QLabel;

namespace docprints {

// The pages of a PDF as pictures, rendered one at a time.
class TPdfPages {
public:
    // False for data poppler cannot open or that needs a password.
    bool Load(const QByteArray& Data);
    int PageCount() const;
    // Page n (1-based) at 96 dpi, or at the highest resolution within the image caps when it
    // is bigger; an unrotated landscape page turned by 90 degrees. A null image with Error set
    // when it cannot be rendered.
    QImage Render(int n, QString& Error) const;

    ~TPdfPages();

private:
    struct Impl;
    Impl* m_impl = nullptr;
};

}  // namespace docprints

class TForm_PDFPrint : public TForm_QUEPrint {
public:
    explicit TForm_PDFPrint(QWidget* parent = nullptr);
    ~TForm_PDFPrint() override;

    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    db::TTable PDFAttachTable;

private:
    bool m_found = false;
};
