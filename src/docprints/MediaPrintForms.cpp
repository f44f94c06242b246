/*
 * Maps a print kind to a new form that the caller owns: 2 gives the diagram print, 4 the photo
 * sheets, 17 the scanned document and 21 the PDF attachment; any other kind gives nullptr.
 */
#include "docprints/MediaPrintForms.h"

#include "docprints/DiagramPrint.h"
#include "docprints/PDFPrint.h"
#include "docprints/PhotosPrint.h"
#include "docprints/ScanDocPrint.h"

namespace docprints {

std::unique_ptr<TForm_QUEPrint> CreateMediaPrintForm(std::int32_t Kind)
{
    switch (Kind) {
    case 2:
        return std::make_unique<TForm_DiagramPrint>();
    case 4:
        return std::make_unique<TForm_PhotosPrint>();
    case 17:
        return std::make_unique<TForm_ScanDocPrint>();
    case 21:
        return std::make_unique<TForm_PDFPrint>();
    default:
        return nullptr;
    }
}

}  // namespace docprints
