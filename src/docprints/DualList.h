// The pick lists of the photo sheet and scanned document prints: what can be printed on the
// left, the print order on the right, moved between them by buttons, double clicks or drags.
// TDualList is the model (no widgets, so it is tested on its own); TDualListPanel shows one
// and forwards the user's actions to it. UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace db {
class TField;
class TTable;
}
namespace ini {
class TMemIniFile;
}

namespace docprints {

struct TListEntry {
    std::string Text;      // cp1252, as stored in the table
    std::int32_t Id = 0;   // UniqueTransaction of the row
};

// One multi-select list: its entries, which of them are selected, and the item index.
struct TPickList {
    std::vector<TListEntry> Entries;
    std::vector<bool> Selected;
    int ItemIndex = -1;

    bool Empty() const { return Entries.empty(); }
    void Add(TListEntry Entry);
    void Clear();
    void Select(int Index, bool On = true);
    std::vector<std::string> Texts() const;
};

class TDualList {
public:
    TPickList Src;   // available
    TPickList Dst;   // print order
    bool NothingAvailable = false;   // Fill found no entry

    // Every row of Table (open, any position) whose UniqueTransaction is not negative, in table
    // order, as the available entries; the print order is emptied.
    void Fill(db::TTable& Table);

    static void MoveSelected(TPickList& From, TPickList& To);
    static int GetFirstSelection(const TPickList& List);
    // Index -1 becomes 0 and an index past the end the last one; that entry is selected.
    static void SetItem(TPickList& List, int Index);

    void Include();
    void Exclude();
    void IncludeAll();
    void ExcludeAll();
    // Only when something is selected.
    void SrcDoubleClick();
    void DstDoubleClick();
    void MoveUp();
    void MoveDown();

    bool IncludeEnabled() const { return !Src.Empty(); }
    bool ExcludeEnabled() const { return !Dst.Empty(); }

    // Keys Prefix + "0", ... in Section: the print order's texts.
    void SaveOrder(ini::TMemIniFile& Ini, const std::string& Section) const;
    // At most 201 keys, up to the first missing one; each name moves the first available entry
    // of exactly that text to the end of the print order; a name without one is skipped.
    void LoadOrder(const ini::TMemIniFile& Ini, const std::string& Section);
};

// The wording of one panel.
struct TDualListWording {
    const char* SrcLabel;
    const char* DstLabel;
    const char* Include;
    const char* IncludeAll;
    const char* Exclude;
    const char* ExcludeAll;
    const char* MoveDown;
    const char* MoveUp;
    const char* None;
};

class TDualListPanel : public QWidget {
public:
    // AcceptDrops: entries may also be dragged from one list to the other.
    TDualListPanel(TDualList& Model, const TDualListWording& Wording, bool AcceptDrops, QWidget* Parent = nullptr);

    // Shows the model: entries, selections, buttons, and the note when nothing is available.
    void Refresh();

    QLabel* SrcLabel = nullptr;
    QLabel* DstLabel = nullptr;
    QLabel* noneLabel = nullptr;
    QListWidget* SrcList = nullptr;
    QListWidget* DstList = nullptr;
    QPushButton* IncludeBtn = nullptr;
    QPushButton* IncAllBtn = nullptr;
    QPushButton* ExcludeBtn = nullptr;
    QPushButton* ExAllBtn = nullptr;
    QPushButton* MoveDown = nullptr;
    QPushButton* MoveUp = nullptr;

private:
    void takeSelections();
    template <typename Action>
    void run(Action action);

    TDualList& m_model;
    bool m_anyAvailable = false;
};

// The claim table a list print offers, opened in the claim folder, its rows in List and shown
// by Panel. A failed open shows its box and throws the silent database error.
void OpenListTable(db::TTable& Table, const char* TableName, TDualList& List, TDualListPanel& Panel);

// The print order under Section of the item's options blob, with what More adds to the same
// INI; and back, the panel refreshed before More reads the rest.
void SaveListOptions(db::TField& Field, const TDualList& List, const std::string& Section,
                     const std::function<void(ini::TMemIniFile&)>& More = {});
void LoadListOptions(const db::TField& Field, TDualList& List, TDualListPanel& Panel, const std::string& Section,
                     const std::function<void(const ini::TMemIniFile&)>& More = {});

}  // namespace docprints
