// A claim diagram (print kind 2): one page with the claim header, the diagram's title, the
// sketch (or its picture) in a square filling the page width, a comment box and the orientation
// with the north arrow; then, when the diagram has measurements, its area calculation pages.
// The row is opened, converted once and given the sketch defaults by the diagram form itself
// (sketch::TForm_Diag32), so the print and the editor treat a row alike. UI thread only.
#pragma once

#include "printbase/QUEPrint.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QImage;
class QLabel;

namespace sketch {
class TForm_Diag32;
}

class TForm_DiagramPrint : public TForm_QUEPrint {
public:
    explicit TForm_DiagramPrint(QWidget* parent = nullptr);
    ~TForm_DiagramPrint() override;

    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    // Opens the row Id through the diagram form; a key that is not found shows the diagram
    // form's error box and the item prints nothing.
    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;
    // On the first show: a diagram stored as a picture always prints stretched.
    void FormShow();

    QLabel* Label1 = nullptr;
    QCheckBox* CB_Stretch = nullptr;

    // The diagram form of the item between BeginItem and EndItem.
    sketch::TForm_Diag32* Diagram() const { return m_diagram.get(); }

    // "Kitchen" -> "K I T C H E N ": each character followed by one space.
    static std::string LetterSpaced(const std::string& Title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PrintCalculations(report::TBaseReport& Report);
    void PrintCalculationsHeader(report::TBaseReport& Report, int PageNo);

    std::unique_ptr<sketch::TForm_Diag32> m_diagram;
    double m_savedZoom = 0;
    bool m_savedStretch = false;
    double S = 0;   // text width of the page
    bool m_firstShow = true;
};
