#include "docprints/MediaPrintForms.h"

#include "docprints/DiagramPrint.h"
#include "docprints/PhotosPrint.h"

namespace docprints {

std::unique_ptr<TForm_QUEPrint> CreateMediaPrintForm(std::int32_t Kind)
{
    switch (Kind) {
    case 2:
        return std::make_unique<TForm_DiagramPrint>();
    case 4:
        return std::make_unique<TForm_PhotosPrint>();
    default:
        return nullptr;
    }
}

}  // namespace docprints
