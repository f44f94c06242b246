// What the print list's keepers (print group templates, the last print list) need of the print
// screen: the list itself and the results of the screen's scan of the mounted claim, which
// decide whether a stored item can be found again. The print screen implements it.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TForm_QUEPrint;

// The scan the print screen makes when it is shown: which kinds the claim has, and the record
// id of the first estimate of each estimate kind (-1 when none).
struct ClaimPrintScan {
    bool HasBuilding = false;
    bool HasForms = false;
    bool HasReports = false;
    bool HasValuations = false;
    bool HasDiagrams = false;
    bool HasAPS = false;
    bool HasContents = false;
    bool HasALE = false;
    bool HasNotebooks = false;
    bool HasScannedDocs = false;
    bool HasAttachments = false;
    bool HasInvoice = false;
    bool HasActivityLog = false;
    bool HasSOL = false;
    std::int32_t BuildingId = -1;
    std::int32_t ContentsId = -1;
    std::int32_t APSId = -1;
    std::int32_t ALEId = -1;
};

class TPrintListHost {
public:
    virtual ~TPrintListHost() = default;

    // The print list's nodes, in order. Captions are cp1252. A node may carry no form.
    virtual int PrintListCount() const = 0;
    virtual std::string PrintListCaption(int Index) const = 0;
    virtual TForm_QUEPrint* PrintListForm(int Index) const = 0;

    // Empty the options panel, free every print-list form and clear the list.
    virtual void ClearPrintList() = 0;
    // Append a node captioned Caption carrying Form (the list owns it) and enable the
    // exclude button.
    virtual void AppendPrintListItem(const std::string& Caption,
                                     std::unique_ptr<TForm_QUEPrint> Form) = 0;
    // Select the first node when there is one (the options panel follows the selection).
    virtual void SelectFirstPrintListItem() = 0;
    // While busy, a change of the list's selection does not re-host the options panel.
    virtual void SetBusy(bool Busy) = 0;

    virtual const ClaimPrintScan& Scan() const = 0;
};
