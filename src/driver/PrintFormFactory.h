// The print-kind factory: the print form of an available item. It is the one place that knows
// every print folder, so the print screen reaches the prints only through it.
#pragma once

#include "printbase/QUEPrint.h"

#include <cstdint>
#include <memory>

// How the factory makes the form of one print kind.
enum class PrintFormConstruction { Plain, Create, CreateForPrint };
enum class PrintFormSetup { None, SetupOptions, SetupEstimate };

struct PrintFormEntry {
    std::int32_t Kind;
    const char* FormClass;            // the class of the form the kind makes
    PrintFormConstruction Construction;
    PrintFormSetup Setup;
};

// The entry of Kind; nullptr for a kind that makes no form (0, 18 to 20, above 27, negative).
const PrintFormEntry* FindPrintFormEntry(std::int32_t Kind);

// The print form of Ident, its option set-up run, stamped with Ident's Id and Kind; nullptr
// for a null Ident or a kind without a form. The forms of the plain kinds, the work order and
// the material list are named (objectName) after their class without its leading "T".
// Whatever a form's constructor or set-up throws reaches the caller.
std::unique_ptr<TForm_QUEPrint> CreatePrintForm(const TSourceIdent* Ident);
