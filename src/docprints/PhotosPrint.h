// Photo sheets (print kind 4): the claim's photos from IMAGE.DB in the order the user picks,
// 2, 4, 8 or 16 to a page, each with its caption block, then any number of blank photo sheets.
// Pictures may be reduced before printing to keep PDF output small. UI thread only.
#pragma once

#include "docprints/DualList.h"
#include "printbase/QUEPrint.h"

#include "platform/db/Table.h"

#include <QImage>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace docprints {

// One photo as printed: its caption values and its picture (or why there is none).
struct TPhotoToPrint {
    std::string Description;
    std::string Date;      // "3/7/09", empty without a date
    std::string TakenBy;
    std::string Comment;   // cut at the first zero character
    bool ScalePicture = false;
    bool AnnotationsLeftOut = false;   // Print_Anno set and annotation data stored
    QImage Picture;                    // null when it cannot be printed
    QString Problem;                   // why, when Picture is null
};

}  // namespace docprints

class TForm_PhotosPrint : public TForm_QUEPrint {
public:
    // Opens Image.db of the claim folder and offers its photos; a failed open shows its box
    // and throws the silent database error.
    explicit TForm_PhotosPrint(QWidget* parent = nullptr);
    ~TForm_PhotosPrint() override;

    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void PrintBody(report::TBaseReport& Report) override;

    int ImagesPerPage() const;

    docprints::TDualList List;
    docprints::TDualListPanel* Panel = nullptr;
    QSpinBox* SE_BlkPhtoSht = nullptr;
    QSpinBox* SE_PhotoStart = nullptr;
    QSpinBox* SE_PageStart = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;   // downsample
    QCheckBox* CheckBox2 = nullptr;   // file name in blank comments
    QLabel* Label2 = nullptr;
    db::TTable PrtImgTable;

    // The photo of one print-list entry, its picture reduced when CheckBox1 is checked. A row
    // that is gone prints the entry's own name and a note instead of the picture.
    docprints::TPhotoToPrint ReadPhoto(const docprints::TListEntry& Entry);

private:
    void PrintPicture(report::TBaseReport& Report, int PhotoNo, const docprints::TListEntry& Entry, int Layout,
                      double X, double Y);
    void PrintBlank(report::TBaseReport& Report);
    // WithHeader: the page carries the claim page header (an empty list prints none).
    void PrintPhotoFooter(report::TBaseReport& Report, bool WithHeader);
    static void Boxes(report::TBaseReport& Report, double Left, double Top, double Width, double Height, double Arm);
    void PrintComment(report::TBaseReport& Report, const docprints::TPhotoToPrint& Photo, int Layout, double X,
                      double FrameWidth);

    int m_pageCounter = 1;
};
