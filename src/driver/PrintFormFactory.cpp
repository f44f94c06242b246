#include "driver/PrintFormFactory.h"

#include "contractorprint/ContEstPrint.h"
#include "contractorprint/ContWastePrint.h"
#include "docprints/ActLogPrint.h"
#include "docprints/FormsPrint.h"
#include "docprints/InvoicePrint.h"
#include "docprints/LossControlPrint.h"
#include "docprints/MaterialListPrint.h"
#include "docprints/MediaPrintForms.h"
#include "docprints/NoteBookPrint.h"
#include "docprints/ReportPrint.h"
#include "docprints/SOLPrint.h"
#include "docprints/ValPrint.h"
#include "docprints/WorkOrderPrint.h"
#include "estimateprint/ALEPrint.h"
#include "estimateprint/EstimatePrint.h"

#include <array>

namespace {

using C = PrintFormConstruction;
using S = PrintFormSetup;

constexpr std::array<PrintFormEntry, 24> kPrintForms{{
    {1, "TForm_NoteBookPrint", C::Plain, S::None},
    {2, "TForm_DiagramPrint", C::Plain, S::None},
    {3, "TForm_LossControlPrint", C::Plain, S::None},
    {4, "TForm_PhotosPrint", C::Plain, S::None},
    {5, "TForm_FormsPrint", C::Plain, S::None},
    {6, "TForm_ReportPrint", C::Plain, S::None},
    {7, "TForm_EstimatePrint", C::Create, S::SetupOptions},
    {8, "TForm_EstimatePrint", C::Create, S::SetupOptions},
    {9, "TForm_EstimatePrint", C::Create, S::SetupOptions},
    {10, "TForm_ALEPrint", C::Plain, S::None},
    {11, "TForm_ValPrint", C::Plain, S::None},
    {12, "TForm_ActLogPrint", C::Plain, S::None},
    {13, "TForm_InvoicePrint", C::Plain, S::None},
    {14, "TForm_SOLPrint", C::Plain, S::None},
    {15, "TForm_ContWrkOrdPrint", C::CreateForPrint, S::SetupEstimate},
    {16, "TForm_ContMatListPrint", C::CreateForPrint, S::SetupEstimate},
    {17, "TForm_ScanDocPrint", C::Plain, S::None},
    {21, "TForm_PDFPrint", C::Plain, S::None},
    {22, "TForm_ContEstPrint", C::Create, S::SetupOptions},
    {23, "TForm_ContEstPrint", C::Create, S::SetupOptions},
    {24, "TForm_ContEstPrint", C::Create, S::SetupOptions},
    {25, "TForm_ContWastePrint", C::Create, S::SetupOptions},
    {26, "TForm_ContWastePrint", C::Create, S::SetupOptions},
    {27, "TForm_ContWastePrint", C::Create, S::SetupOptions},
}};

// The form of a plain print kind; null for a kind no print serves.
std::unique_ptr<TForm_QUEPrint> makeForm(const PrintFormEntry& entry)
{
    switch (entry.Kind) {
    case 1: return std::make_unique<TForm_NoteBookPrint>();
    case 3: return std::make_unique<TForm_LossControlPrint>();
    case 5: return std::make_unique<TForm_FormsPrint>();
    case 6: return std::make_unique<TForm_ReportPrint>();
    case 10: return std::make_unique<TForm_ALEPrint>();
    case 11: return std::make_unique<TForm_ValPrint>();
    case 12: return std::make_unique<TForm_ActLogPrint>();
    case 13: return std::make_unique<TForm_InvoicePrint>();
    case 14: return std::make_unique<TForm_SOLPrint>();
    default: return docprints::CreateMediaPrintForm(entry.Kind);
    }
}

}  // namespace

const PrintFormEntry* FindPrintFormEntry(std::int32_t Kind)
{
    for (const PrintFormEntry& e : kPrintForms)
        if (e.Kind == Kind)
            return &e;
    return nullptr;
}

std::unique_ptr<TForm_QUEPrint> CreatePrintForm(const TSourceIdent* Ident)
{
    if (!Ident)
        return nullptr;
    const PrintFormEntry* entry = FindPrintFormEntry(Ident->Kind);
    if (!entry)
        return nullptr;
    // The estimate-style constructors take (SingleArea, Extra); their set-up reads Id, so Id
    // is stamped first and Kind last.
    if (Ident->Kind >= 7 && Ident->Kind <= 9) {
        auto estimate = std::make_unique<TForm_EstimatePrint>(nullptr, Ident->SingleArea, Ident->Extra);
        estimate->Id = Ident->Id;
        estimate->SetupOptions();
        estimate->Kind = Ident->Kind;
        return estimate;
    }
    if (Ident->Kind >= 22 && Ident->Kind <= 24) {
        auto estimate = std::make_unique<TForm_ContEstPrint>(nullptr, Ident->SingleArea, Ident->Extra);
        estimate->Id = Ident->Id;
        estimate->SetupOptions();
        estimate->Kind = Ident->Kind;
        return estimate;
    }
    if (Ident->Kind >= 25 && Ident->Kind <= 27) {
        auto letterhead = std::make_unique<TForm_ContWastePrint>(nullptr, Ident->SingleArea, Ident->Extra);
        letterhead->Id = Ident->Id;
        letterhead->SetupOptions();
        letterhead->Kind = Ident->Kind;
        return letterhead;
    }
    if (Ident->Kind == 15 || Ident->Kind == 16) {
        std::unique_ptr<TForm_QUEPrint> form;
        if (Ident->Kind == 15) {
            auto order = std::make_unique<TForm_ContWrkOrdPrint>(nullptr, Ident->SingleArea, Ident->Extra);
            order->Id = Ident->Id;
            order->SetupEstimate();
            form = std::move(order);
        } else {
            auto list = std::make_unique<TForm_ContMatListPrint>(nullptr, Ident->SingleArea, Ident->Extra);
            list->Id = Ident->Id;
            list->SetupEstimate();
            form = std::move(list);
        }
        form->setObjectName(QString::fromLatin1(entry->FormClass + 1));
        form->Kind = Ident->Kind;
        return form;
    }
    std::unique_ptr<TForm_QUEPrint> form = makeForm(*entry);
    if (!form)
        return nullptr;
    form->setObjectName(QString::fromLatin1(entry->FormClass + 1));
    form->Id = Ident->Id;
    form->Kind = Ident->Kind;
    return form;
}
