// The forms of the diagram, photo sheet, scanned document and PDF attachment prints, made for
// the print-kind factory.
#pragma once

#include "printbase/QUEPrint.h"

#include <cstdint>
#include <memory>

namespace docprints {

// The form of print kind 2, 4, 17 or 21; nullptr for any other kind.
std::unique_ptr<TForm_QUEPrint> CreateMediaPrintForm(std::int32_t Kind);

}  // namespace docprints
