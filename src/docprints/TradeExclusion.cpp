/*
 * Keeps the estimate's trades and subtrades in one tree and the ones the user leaves out in a
 * second, and shows both in a two-tree panel. Fill builds the first tree from (trade, subtrade)
 * pairs. MoveToExcluded copies nodes into the excluded tree and RemoveFromExcluded drops them,
 * which leaves the first tree as it was. After each change, RebuildExclusionList flattens the
 * excluded tree into the pair list that WriteStored and ReadStored keep in an ini section. The
 * panel holds one model and rebuilds both widgets from it in Refresh, while m_refreshing stops the
 * widgets' selection and expand signals from writing back into the model. A NodeRef is a pair of
 * (root, child) indexes, so it is only meaningful for the tree it was taken from, and only until
 * that tree changes.
 */
#include "docprints/TradeExclusion.h"

#include "platform/ini/IniFiles.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Guard.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <set>

namespace docprints {

namespace {

// ReadStored reads at most this many pairs, even when more keys follow in the section.
constexpr int kMaxStoredPairs = 10000;
// Item data roles under which fillTree stores each widget item's trade and subtrade numbers.
constexpr int kRoleTrade = Qt::UserRole;
constexpr int kRoleSubtrade = Qt::UserRole + 1;

// Builds the ini key of pair i, for example key(3, 't') gives "Excl3t" and key(3, 's') gives
// "Excl3s".
std::string key(int i, char part)
{
    return "Excl" + std::to_string(i) + part;
}

}  // namespace

// --- The model -----------------------------------------------------------------------------

void TTradeTrees::Fill(const std::vector<TradePair>& Pairs, const TradeNames& Names)
{
    InEst.clear();
    // Any old selection indexes the tree being replaced, so it is dropped. The Excluded tree is
    // not touched here.
    SelectedInEst = {};
    // The set sorts the pairs and drops duplicates, so pairs with the same trade come next to each
    // other: {(5,2), (3,1), (5,1), (5,2)} becomes (3,1), (5,1), (5,2).
    const std::set<TradePair> pairs(Pairs.begin(), Pairs.end());
    for (const auto& [trade, subtrade] : pairs) {
        // Because the pairs are sorted, comparing with the last root is enough to know when a new
        // trade begins. Every pair, including (t, 0), becomes a child under its trade's root.
        if (InEst.empty() || InEst.back().trade != trade) {
            TradeNode t;
            t.trade = trade;
            const auto name = Names.trades.find(trade);
            t.caption = name != Names.trades.end() ? name->second : kUnknownTrade;
            InEst.push_back(std::move(t));
        }
        TradeNode s;
        s.trade = trade;
        s.subtrade = subtrade;
        const auto name = Names.subtrades.find({trade, subtrade});
        s.caption = name != Names.subtrades.end() ? name->second : kUnknownSubtrade;
        s.image = kImageSubtrade;
        InEst.back().children.push_back(std::move(s));
    }
}

// A root's children are checked before the root itself, so a child carrying the same pair as its
// root is returned instead of the root.
NodeRef TTradeTrees::FindNode(const Tree& T, int Trade, int Subtrade)
{
    // Tree order is a root, then its children; the search runs from the end.
    for (int r = int(T.size()) - 1; r >= 0; --r) {
        const TradeNode& root = T[std::size_t(r)];
        for (int c = int(root.children.size()) - 1; c >= 0; --c) {
            const TradeNode& n = root.children[std::size_t(c)];
            if (n.trade == Trade && n.subtrade == Subtrade)
                return {r, c};
        }
        if (root.trade == Trade && root.subtrade == Subtrade)
            return {r, -1};
    }
    // No match gives the default {-1, -1}, which valid() rejects.
    return {};
}

// Returns nullptr for a root or child index outside the tree, so callers can pass a stale or
// invalid NodeRef.
const TradeNode* TTradeTrees::NodeAt(const Tree& T, NodeRef Ref)
{
    if (Ref.root < 0 || Ref.root >= int(T.size()))
        return nullptr;
    const TradeNode& root = T[std::size_t(Ref.root)];
    if (Ref.child < 0)
        return &root;
    if (Ref.child >= int(root.children.size()))
        return nullptr;
    return &root.children[std::size_t(Ref.child)];
}

void TTradeTrees::MoveToExcluded(NodeRef Node)
{
    const TradeNode* node = NodeAt(InEst, Node);
    if (!node)
        return;
    const int trade = node->trade, subtrade = node->subtrade;
    // Looks the node's own pair up in Excluded. A subtrade that is already there, either by itself
    // or under an excluded trade, does nothing.
    if (!FindNode(Excluded, trade, subtrade).valid()) {
        if (!Node.isTrade()) {
            // The subtrade joins its trade's excluded root. When there is no such root, an empty
            // root is made with the caption of the trade in InEst.
            NodeRef parent = FindNode(Excluded, trade, 0);
            if (!parent.valid()) {
                TradeNode t;
                t.trade = trade;
                t.caption = InEst[std::size_t(Node.root)].caption;
                Excluded.push_back(std::move(t));
                parent = {int(Excluded.size()) - 1, -1};
            }
            TradeNode& t = Excluded[std::size_t(parent.root)];
            t.expanded = true;
            t.image = kImageTradeOpened;
            TradeNode s = *node;
            s.image = kImageSubtrade;
            t.children.push_back(std::move(s));
            // Selects the new child, which is the last child of its root.
            SelectedExcluded = {parent.root, int(t.children.size()) - 1};
        } else {
            // A whole trade is copied with all its children, and the children are given the
            // subtrade image.
            TradeNode t = *node;
            t.expanded = true;
            t.image = kImageTradeOpened;
            for (TradeNode& c : t.children)
                c.image = kImageSubtrade;
            Excluded.push_back(std::move(t));
            SelectedExcluded = {int(Excluded.size()) - 1, -1};
        }
        return;
    }
    // The trade is already excluded, for example because one of its subtrades was moved earlier.
    // If it holds 1 of its 3 subtrades, its children are replaced by all 3. When the counts
    // already match, nothing changes.
    if (Node.isTrade()) {
        const NodeRef at = FindNode(Excluded, trade, 0);
        TradeNode& t = Excluded[std::size_t(at.root)];
        if (t.children.size() != node->children.size()) {
            t.children = node->children;
            t.expanded = true;
            t.image = kImageTradeOpened;
            SelectedExcluded = at;
        }
    }
}

void TTradeTrees::RemoveFromExcluded(NodeRef Node)
{
    // The bounds check comes before any erase, so a stale selection cannot erase out of range.
    if (!NodeAt(Excluded, Node))
        return;
    if (Node.isTrade()) {
        Excluded.erase(Excluded.begin() + Node.root);
    } else {
        TradeNode& t = Excluded[std::size_t(Node.root)];
        t.children.erase(t.children.begin() + Node.child);
        // A trade whose last excluded subtrade is removed is removed too, so Excluded holds no
        // empty trade left over from a subtrade move.
        if (t.children.empty())
            Excluded.erase(Excluded.begin() + Node.root);
    }
    // The erase shifts the indexes, so the selection is cleared.
    SelectedExcluded = {};
}

// Only child nodes become pairs, so a trade root with no children adds nothing to the list.
void TTradeTrees::RebuildExclusionList()
{
    ExclusionList.clear();
    for (const TradeNode& t : Excluded)
        for (const TradeNode& s : t.children)
            ExclusionList.emplace_back(s.trade, s.subtrade);
}

void TTradeTrees::MoveSelected()
{
    if (SelectedInEst.valid())
        MoveToExcluded(SelectedInEst);
    // The list is rebuilt even when nothing was selected or moved.
    RebuildExclusionList();
}

void TTradeTrees::RemoveSelected()
{
    if (SelectedExcluded.valid())
        RemoveFromExcluded(SelectedExcluded);
    RebuildExclusionList();
}

bool TTradeTrees::IsExcluded(int Trade, int Subtrade) const
{
    // Checks the tree, not ExclusionList. A stored pair that had no node in InEst when it was
    // loaded is never in Excluded, so it reports false here.
    return FindNode(Excluded, Trade, Subtrade).valid();
}

void TTradeTrees::WriteStored(ini::TMemIniFile& Ini, const std::string& Section) const
{
    // Writes indexes 0 to n-1 with no gap, which ReadStored's stop at the first missing key relies
    // on.
    for (std::size_t i = 0; i < ExclusionList.size(); ++i) {
        Ini.WriteInteger(Section, key(int(i), 't'), ExclusionList[i].first);
        Ini.WriteInteger(Section, key(int(i), 's'), ExclusionList[i].second);
    }
}

// InEst must already be filled, because only pairs found there are moved into Excluded. A pair
// with no node stays in ExclusionList until the next rebuild, which lists Excluded alone.
void TTradeTrees::ReadStored(const ini::TMemIniFile& Ini, const std::string& Section)
{
    Excluded.clear();
    ExclusionList.clear();
    SelectedExcluded = {};
    for (int i = 0; i < kMaxStoredPairs; ++i) {
        // Only a missing key ends the list: trade 0 is a trade that can be left out.
        if (!Ini.ValueExists(Section, key(i, 't')))
            break;
        const int trade = Ini.ReadInteger(Section, key(i, 't'), 0);
        const int subtrade = Ini.ReadInteger(Section, key(i, 's'), 0);
        ExclusionList.emplace_back(trade, subtrade);
        const NodeRef node = FindNode(InEst, trade, subtrade);
        if (node.valid())
            MoveToExcluded(node);
    }
    ExpandExcluded();
    // Selects the first excluded trade, if there is one.
    SelectedExcluded = Excluded.empty() ? NodeRef{} : NodeRef{0, -1};
}

void TTradeTrees::ExpandExcluded()
{
    for (TradeNode& t : Excluded) {
        t.expanded = true;
        t.image = kImageTradeOpened;
    }
}

void TTradeTrees::SetExpanded(Tree& T, NodeRef Node, bool Expanded)
{
    // isTrade already means root >= 0, so only the upper bound needs checking. Subtrade refs are
    // ignored.
    if (!Node.isTrade() || Node.root >= int(T.size()))
        return;
    TradeNode& t = T[std::size_t(Node.root)];
    t.expanded = Expanded;
    t.image = Expanded ? kImageTradeOpened : kImageTradeClosed;
}

int TTradeTrees::NodeCount(const Tree& T) const
{
    // Each root counts itself plus its children: two trades with 3 and 1 subtrades give 2 + 3 + 1
    // = 6.
    int n = 0;
    for (const TradeNode& t : T)
        n += 1 + int(t.children.size());
    return n;
}

// --- The panel -----------------------------------------------------------------------------

TTradeExclusionPanel::TTradeExclusionPanel(QWidget* Parent) : QWidget(Parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    LabelInEst = new QLabel(QStringLiteral("All Trades and Subtrades"), this);
    LabelExcluded = new QLabel(QStringLiteral("Excluded Trades and Subtrades"), this);
    TradesInEst = new QTreeWidget(this);
    TradesExcluded = new QTreeWidget(this);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral(">"));
    SpeedButton1->setToolTip(QStringLiteral("Move Selected Item to Excluded List"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setText(QStringLiteral("<"));
    SpeedButton2->setToolTip(QStringLiteral("Unselect Item from the Excluded List"));
    // Both trees get the same settings. The event filter catches the space key, and selection
    // changes are turned into model NodeRefs.
    for (QTreeWidget* t : {TradesInEst, TradesExcluded}) {
        t->setHeaderHidden(true);
        t->setRootIsDecorated(false);
        // No buttons: a double click opens or closes a trade.
        t->setItemsExpandable(true);
        t->setExpandsOnDoubleClick(true);
        t->setIndentation(10);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setFont(QFont(QStringLiteral("Arial")));
        t->installEventFilter(this);
        connect(t, &QTreeWidget::currentItemChanged, this, ui::guard([this, t](QTreeWidgetItem* item) {
            // clear() and setCurrentItem inside Refresh emit this signal, and the flag keeps those
            // calls from overwriting the model's selection.
            if (m_refreshing)
                return;
            (t == TradesInEst ? Model.SelectedInEst : Model.SelectedExcluded) = refOf(t, item);
        }));
    }
    // The two trees side by side fit the narrow options panel only with their captions wrapped
    // and the move buttons no wider than their arrows.
    for (QLabel* l : {LabelInEst, LabelExcluded}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    }
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch(1);
    grid->addWidget(LabelInEst, 0, 0);
    grid->addWidget(LabelExcluded, 0, 2);
    grid->addWidget(TradesInEst, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(TradesExcluded, 1, 2);
    for (QTreeWidget* t : {TradesInEst, TradesExcluded}) {
        // Expanding or collapsing by double click only updates the model node's state and the
        // item's icon. It does not trigger a Refresh.
        connect(t, &QTreeWidget::itemExpanded, this,
                ui::guard([this, t](QTreeWidgetItem* item) { TradesEstExpanded(t, item); }));
        connect(t, &QTreeWidget::itemCollapsed, this,
                ui::guard([this, t](QTreeWidgetItem* item) { TradesEstCollapsed(t, item); }));
    }
    connect(SpeedButton1, &QToolButton::clicked, this, ui::guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, ui::guard([this] { SpeedButton2Click(); }));
}

// The model changes first, then both trees are rebuilt from it, and OnChanged runs only after the
// widgets show the new state.
void TTradeExclusionPanel::SpeedButton1Click()
{
    Model.MoveSelected();
    Refresh();
    if (OnChanged)
        OnChanged();
}

void TTradeExclusionPanel::SpeedButton2Click()
{
    Model.RemoveSelected();
    Refresh();
    if (OnChanged)
        OnChanged();
}

void TTradeExclusionPanel::TradesEstKeyPress(QTreeWidget* Sender)
{
    // Space on the all-trades tree moves its selection, and on the excluded tree removes its
    // selection. Either way it needs a valid selected node in the model.
    if (Sender == TradesInEst && Model.SelectedInEst.valid()) {
        SpeedButton1Click();
    } else if (Sender == TradesExcluded && Model.SelectedExcluded.valid()) {
        SpeedButton2Click();
        // Focus is given back to the excluded tree so that further presses of space can keep
        // removing items.
        TradesExcluded->setFocus();
    }
}

void TTradeExclusionPanel::TradesEstExpanded(QTreeWidget* Sender, QTreeWidgetItem* Node)
{
    expandedChanged(Sender, Node, true);
}

void TTradeExclusionPanel::TradesEstCollapsed(QTreeWidget* Sender, QTreeWidgetItem* Node)
{
    expandedChanged(Sender, Node, false);
}

void TTradeExclusionPanel::expandedChanged(QTreeWidget* Sender, QTreeWidgetItem* Node, bool Expanded)
{
    // fillTree's setExpanded emits itemExpanded and itemCollapsed, so during a Refresh these are
    // ignored. A child item is ignored because only trades open.
    if (m_refreshing || !Node || Node->parent())
        return;   // the trees being filled, or a subtrade, which has nothing to open
    TTradeTrees::SetExpanded(Sender == TradesInEst ? Model.InEst : Model.Excluded, refOf(Sender, Node), Expanded);
    // The icon is set on the widget item directly, because no Refresh follows.
    Node->setIcon(0, TreeImage(Expanded ? kImageTradeOpened : kImageTradeClosed));
}

QIcon TTradeExclusionPanel::TreeImage(int Index)
{
    // Drawn rather than loaded: a folder closed or open for a trade, a leaf page for a subtrade.
    QImage image(16, 16, QImage::Format_ARGB32);
    // Each call paints a new 16×16 image. Any index other than the two trade images draws the
    // subtrade page.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(128, 96, 0));
    const QColor folder(240, 200, 80), inside(255, 230, 150);
    switch (Index) {
    case kImageTradeClosed:
        p.setBrush(folder);
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        break;
    case kImageTradeOpened:
        p.setBrush(folder);
        p.drawRect(1, 4, 12, 9);
        p.drawRect(1, 2, 5, 2);
        p.setBrush(inside);
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
        break;
    default:
        p.setPen(QColor(64, 64, 64));
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 9, 13);
        p.drawLine(5, 5, 10, 5);
        p.drawLine(5, 8, 10, 8);
        p.drawLine(5, 11, 10, 11);
        break;
    }
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

bool TTradeExclusionPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    // Space is taken only on the two trees. It is consumed even when nothing is selected, so the
    // tree never gets it.
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space &&
        (Watched == TradesInEst || Watched == TradesExcluded)) {
        ui::guarded([&] { TradesEstKeyPress(static_cast<QTreeWidget*>(Watched)); });
        return true;   // the key is used up
    }
    return QWidget::eventFilter(Watched, Event);
}

void TTradeExclusionPanel::fillTree(QTreeWidget* Tree, const TTradeTrees::Tree& Nodes, NodeRef Selected)
{
    // Items are added in model order, root then children, so the indexes that refOf reads off the
    // widget match the model's NodeRefs.
    Tree->clear();
    QTreeWidgetItem* current = nullptr;
    for (std::size_t r = 0; r < Nodes.size(); ++r) {
        const TradeNode& t = Nodes[r];
        auto* item = new QTreeWidgetItem(Tree, {text::toQString(t.caption)});
        item->setIcon(0, TreeImage(t.image));
        item->setData(0, kRoleTrade, t.trade);
        item->setData(0, kRoleSubtrade, t.subtrade);
        if (Selected == NodeRef{int(r), -1})
            current = item;
        for (std::size_t c = 0; c < t.children.size(); ++c) {
            auto* child = new QTreeWidgetItem(item, {text::toQString(t.children[c].caption)});
            child->setIcon(0, TreeImage(kImageSubtrade));
            child->setData(0, kRoleTrade, t.children[c].trade);
            child->setData(0, kRoleSubtrade, t.children[c].subtrade);
            if (Selected == NodeRef{int(r), int(c)})
                current = child;
        }
        // Expansion is applied after the children exist, because an item with no children has
        // nothing to show as expanded.
        item->setExpanded(t.expanded);
    }
    if (current) {
        // setCurrentItem emits currentItemChanged, which Refresh's flag keeps from writing back
        // into the model.
        Tree->setCurrentItem(current);
        Tree->scrollToItem(current, QAbstractItemView::PositionAtTop);
    }
}

void TTradeExclusionPanel::Refresh()
{
    // Set across both fills so that no signal from either tree changes the model while it is being
    // shown.
    m_refreshing = true;
    fillTree(TradesInEst, Model.InEst, Model.SelectedInEst);
    fillTree(TradesExcluded, Model.Excluded, Model.SelectedExcluded);
    m_refreshing = false;
}

NodeRef TTradeExclusionPanel::refOf(QTreeWidget* Tree, QTreeWidgetItem* Item) const
{
    if (!Item)
        return {};
    // A child maps to its parent's top-level index and its own index under that parent, and a
    // top-level item maps to (index, -1).
    if (QTreeWidgetItem* parent = Item->parent())
        return {Tree->indexOfTopLevelItem(parent), parent->indexOfChild(Item)};
    return {Tree->indexOfTopLevelItem(Item), -1};
}

}  // namespace docprints
