// The maker of print forms that recall and restore use, replaceable so that tests can rebuild
// lists with recording forms of their own.
#pragma once

#include "driver/PrintFormFactory.h"

#include <functional>
#include <memory>

using PrintFormMaker = std::function<std::unique_ptr<TForm_QUEPrint>(const TSourceIdent*)>;

// Installs Maker (empty: CreatePrintForm again) and returns the one it replaces.
PrintFormMaker SetPrintFormMaker(PrintFormMaker Maker);
