// Jobs the report tests share.
#pragma once

#include "platform/report/PageModel.h"

namespace reporttest {

// Two pages that use every drawing primitive, a header and a footer, and a page the body starts
// itself. Texts: "HEADER 1", "HEADER 2", "Left text", "Right text", "Centre text", "Second page",
// "Rotated", "Opaque", "FOOTER 1", "FOOTER 2".
report::Document everyPrimitiveDocument();

}  // namespace reporttest
