// Print group templates ("PGT.db" with its items in "PGTI.db", in the claims database folder)
// and the last print list ("PrintTempl.dat" in the claim folder). Both keep, per item, its
// caption, its print kind and its options as INI text, and rebuild a list by finding each
// item's record again in the mounted claim. UI thread only.
#pragma once

#include "driver/PrintListHost.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The record id a stored item of Kind captioned Description stands for in the mounted claim
// whose folder is ClaimFolder, or nullopt when it cannot be found again.
std::optional<std::int32_t> FindPrintItemRecord(const ClaimPrintScan& Scan,
                                                const std::string& ClaimFolder,
                                                std::int32_t Kind,
                                                const std::string& Description);

// Write the print list to the claim folder's "PrintTempl.dat" (replacing it) and select the
// first node.
void SaveLastPrintList(TPrintListHost& Host);
// Read "PrintTempl.dat" back into the print list. A missing file, or one in any other format,
// shows the error box and leaves the list as it was.
void RestoreLastPrintList(TPrintListHost& Host);

// The "Print Group Templates" area of the print screen: the label, the grid of templates
// (DBGrid1 on Table_PGT, column Description) and the New, Store, Recall and Delete buttons.
class TPrintTemplates : public QWidget {
    Q_OBJECT

public:
    TPrintTemplates(TPrintListHost& Host, QWidget* Parent = nullptr);
    ~TPrintTemplates() override;

    // Open / close Table_PGT guarded (the screen's FormShow and FormClose).
    void OpenTemplates();
    void CloseTemplates();

    void BitBtn_NewClick();
    void BitBtn_StoreClick();
    void BitBtn_RecallClick();
    void BitBtn_DeleteClick();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
