// The trade exclusion trees of the contractor work order and material list: the trades and
// subtrades of the estimate ("All Trades and Subtrades"), the ones the user left out
// ("Excluded Trades and Subtrades") and the list of excluded (trade, subtrade) pairs that the
// item stores with its options.
//
// TTradeTrees is the model, free of widgets; TTradeExclusionPanel shows it in two tree views
// with the two move buttons. UI thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QIcon;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ini {
class TMemIniFile;
}

namespace docprints {

// Tree images: closed trade, opened trade, subtrade.
enum : int { kImageTradeClosed = 0, kImageTradeOpened = 1, kImageSubtrade = 2 };

struct TradeNode {
    int trade = 0;
    int subtrade = 0;   // 0 on a trade node
    std::string caption;
    int image = kImageTradeClosed;
    bool expanded = false;
    std::vector<TradeNode> children;   // trade nodes only
};

using TradePair = std::pair<int, int>;

// A node of a tree: its root index and, for a subtrade node, its child index (-1 on a trade).
struct NodeRef {
    int root = -1;
    int child = -1;
    bool valid() const { return root >= 0; }
    bool isTrade() const { return root >= 0 && child < 0; }
    bool operator==(const NodeRef&) const = default;
};

// The names the pricing database gives: Trades.db by trade, Subtrade.db by pair.
struct TradeNames {
    std::map<int, std::string> trades;
    std::map<TradePair, std::string> subtrades;
};

inline constexpr const char* kUnknownTrade = "Unknown Trade";
inline constexpr const char* kUnknownSubtrade = "Unknown Subtrade";

class TTradeTrees {
public:
    using Tree = std::vector<TradeNode>;

    Tree InEst;      // "All Trades and Subtrades"
    Tree Excluded;   // "Excluded Trades and Subtrades"
    std::vector<TradePair> ExclusionList;
    NodeRef SelectedInEst, SelectedExcluded;

    // Replaces InEst by the trades and subtrades of Pairs, in ascending trade and subtrade,
    // captioned from Names. A pair the pricing database lacks still gets its node, captioned
    // "Unknown Trade" or "Unknown Subtrade", so that it can be left out like any other.
    void Fill(const std::vector<TradePair>& Pairs, const TradeNames& Names);

    // The last node of Tree, searching from its end, with that trade and subtrade.
    static NodeRef FindNode(const Tree& T, int Trade, int Subtrade);
    static const TradeNode* NodeAt(const Tree& T, NodeRef Ref);

    // A node of InEst to Excluded: a subtrade under its trade (made when missing), a trade
    // with all its subtrades (replacing the excluded trade's children when their number
    // differs). InEst is never changed.
    void MoveToExcluded(NodeRef Node);
    // A subtrade node of Excluded (its trade too when it was the last), or a trade node with
    // its children.
    void RemoveFromExcluded(NodeRef Node);
    // One pair per subtrade node of Excluded, in tree order.
    void RebuildExclusionList();

    // The buttons and the space key: move or remove the selected node, then rebuild the list.
    void MoveSelected();
    void RemoveSelected();

    // Lines of this pair print nothing: it is a node of Excluded.
    bool IsExcluded(int Trade, int Subtrade) const;

    // The stored pairs: "Excl" i "t" / "Excl" i "s" in Section. Loading replaces the excluded
    // tree and list: each pair is listed and its node of InEst, when there is one, moved;
    // reading stops at the first missing key (a trade 0 is a pair like any other), after at
    // most 10000 pairs. Then Excluded is expanded and its first node selected.
    void WriteStored(ini::TMemIniFile& Ini, const std::string& Section) const;
    void ReadStored(const ini::TMemIniFile& Ini, const std::string& Section);

    // Expands every trade node of Excluded.
    void ExpandExcluded();
    // A trade node opened or closed by the user: its state and image (opened or closed trade).
    // Nothing for a subtrade or a node the tree does not hold.
    static void SetExpanded(Tree& T, NodeRef Node, bool Expanded);
    int NodeCount(const Tree& T) const;
};

// The two trees, their captions and the move buttons over one TTradeTrees.
class TTradeExclusionPanel : public QWidget {
public:
    explicit TTradeExclusionPanel(QWidget* Parent = nullptr);

    TTradeTrees Model;
    QLabel* LabelInEst;
    QLabel* LabelExcluded;
    QTreeWidget* TradesInEst;
    QTreeWidget* TradesExcluded;
    QToolButton* SpeedButton1;   // "Move Selected Item to Excluded List"
    QToolButton* SpeedButton2;   // "Unselect Item from the Excluded List"
    // Runs after a button or the space key changed the exclusions.
    std::function<void()> OnChanged;

    void SpeedButton1Click();
    void SpeedButton2Click();
    // The space key on a tree: move (all trades) or remove (excluded) its selected node.
    void TradesEstKeyPress(QTreeWidget* Sender);
    // A node of either tree opened or closed (a double click): its image follows.
    void TradesEstExpanded(QTreeWidget* Sender, QTreeWidgetItem* Node);
    void TradesEstCollapsed(QTreeWidget* Sender, QTreeWidgetItem* Node);
    // The tree images by index: closed trade, opened trade, subtrade.
    static QIcon TreeImage(int Index);
    // Shows the model in the two trees.
    void Refresh();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void fillTree(QTreeWidget* Tree, const TTradeTrees::Tree& Nodes, NodeRef Selected);
    void expandedChanged(QTreeWidget* Sender, QTreeWidgetItem* Node, bool Expanded);
    NodeRef refOf(QTreeWidget* Tree, QTreeWidgetItem* Item) const;
    bool m_refreshing = false;
};

}  // namespace docprints
