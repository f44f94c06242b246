#include "docprints/DualList.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Guard.h"
#include "printbase/QUEPrint.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace docprints {

namespace {

constexpr int kMaxStoredNames = 201;
const char* const kNamePrefix = "Name";
const char* const kMissingName = "-1";

}  // namespace

void TPickList::Add(TListEntry Entry)
{
    Entries.push_back(std::move(Entry));
    Selected.push_back(false);
}

void TPickList::Clear()
{
    Entries.clear();
    Selected.clear();
    ItemIndex = -1;
}

void TPickList::Select(int Index, bool On)
{
    if (Index >= 0 && Index < int(Entries.size()))
        Selected[std::size_t(Index)] = On;
}

std::vector<std::string> TPickList::Texts() const
{
    std::vector<std::string> out;
    for (const TListEntry& e : Entries)
        out.push_back(e.Text);
    return out;
}

void TDualList::Fill(db::TTable& Table)
{
    Src.Clear();
    Dst.Clear();
    for (Table.First(); !Table.Eof(); Table.Next()) {
        const std::int32_t id = Table.FieldByName("UniqueTransaction").AsInteger();
        if (id >= 0)
            Src.Add({Table.FieldByName("Description").AsString(), id});
    }
    NothingAvailable = Src.Empty();
}

void TDualList::MoveSelected(TPickList& From, TPickList& To)
{
    for (std::size_t i = 0; i < From.Entries.size(); ++i)
        if (From.Selected[i])
            To.Add(From.Entries[i]);
    for (std::size_t i = From.Entries.size(); i-- > 0;)
        if (From.Selected[i]) {
            From.Entries.erase(From.Entries.begin() + std::ptrdiff_t(i));
            From.Selected.erase(From.Selected.begin() + std::ptrdiff_t(i));
        }
    From.ItemIndex = std::min(From.ItemIndex, int(From.Entries.size()) - 1);
}

int TDualList::GetFirstSelection(const TPickList& List)
{
    const auto it = std::find(List.Selected.begin(), List.Selected.end(), true);
    return it == List.Selected.end() ? -1 : int(it - List.Selected.begin());
}

void TDualList::SetItem(TPickList& List, int Index)
{
    if (List.Empty()) {
        List.ItemIndex = -1;
        return;
    }
    Index = std::clamp(Index, 0, int(List.Entries.size()) - 1);
    List.Select(Index);
    List.ItemIndex = Index;
}

void TDualList::Include()
{
    const int first = GetFirstSelection(Src);
    MoveSelected(Src, Dst);
    SetItem(Src, first);
}

void TDualList::Exclude()
{
    const int first = GetFirstSelection(Dst);
    MoveSelected(Dst, Src);
    SetItem(Dst, first);
}

void TDualList::IncludeAll()
{
    for (const TListEntry& e : Src.Entries)
        Dst.Add(e);
    Src.Clear();
    if (!Dst.Empty())
        SetItem(Dst, 0);
}

void TDualList::ExcludeAll()
{
    for (const TListEntry& e : Dst.Entries)
        Src.Add(e);
    Dst.Clear();
    if (!Src.Empty())
        SetItem(Src, 0);
}

void TDualList::SrcDoubleClick()
{
    if (GetFirstSelection(Src) >= 0)
        Include();
}

void TDualList::DstDoubleClick()
{
    if (GetFirstSelection(Dst) >= 0)
        Exclude();
}

namespace {

void moveEntry(TPickList& List, int From, int To)
{
    std::swap(List.Entries[std::size_t(From)], List.Entries[std::size_t(To)]);
    std::fill(List.Selected.begin(), List.Selected.end(), false);
    List.Select(To);
    List.ItemIndex = To;
}

}  // namespace

void TDualList::MoveUp()
{
    const int i = Dst.ItemIndex;
    if (i > 0 && i < int(Dst.Entries.size()))
        moveEntry(Dst, i, i - 1);
}

void TDualList::MoveDown()
{
    const int i = Dst.ItemIndex;
    if (i >= 0 && i + 1 < int(Dst.Entries.size()))
        moveEntry(Dst, i, i + 1);
}

void TDualList::SaveOrder(ini::TMemIniFile& Ini, const std::string& Section) const
{
    for (std::size_t i = 0; i < Dst.Entries.size(); ++i)
        Ini.WriteString(Section, kNamePrefix + std::to_string(i), Dst.Entries[i].Text);
}

void TDualList::LoadOrder(const ini::TMemIniFile& Ini, const std::string& Section)
{
    for (int i = 0; i < kMaxStoredNames; ++i) {
        const std::string name = Ini.ReadString(Section, kNamePrefix + std::to_string(i), kMissingName);
        if (name == kMissingName)
            break;
        const auto it = std::find_if(Src.Entries.begin(), Src.Entries.end(),
                                     [&](const TListEntry& e) { return e.Text == name; });
        if (it == Src.Entries.end())
            continue;
        const std::size_t at = std::size_t(it - Src.Entries.begin());
        Dst.Add(*it);
        Src.Entries.erase(it);
        Src.Selected.erase(Src.Selected.begin() + std::ptrdiff_t(at));
    }
    Src.ItemIndex = std::min(Src.ItemIndex, int(Src.Entries.size()) - 1);
}

// --- The panel ------------------------------------------------------------------------------

namespace {

// A list that accepts entries dragged from its partner only.
class TDropList : public QListWidget {
public:
    std::function<void()> OnDropFromPartner;
    QListWidget* Partner = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->source() == Partner)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->source() == Partner)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        if (event->source() != Partner || !OnDropFromPartner) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::IgnoreAction);   // the model moves the entries, not Qt
        event->accept();
        OnDropFromPartner();
    }
};

}  // namespace

TDualListPanel::TDualListPanel(TDualList& Model, const TDualListWording& Wording, bool AcceptDrops, QWidget* Parent)
    : QWidget(Parent), m_model(Model)
{
    auto* column = new QVBoxLayout(this);
    SrcLabel = new QLabel(QString::fromLatin1(Wording.SrcLabel), this);
    DstLabel = new QLabel(QString::fromLatin1(Wording.DstLabel), this);
    noneLabel = new QLabel(QString::fromLatin1(Wording.None), this);
    auto* src = new TDropList;
    auto* dst = new TDropList;
    SrcList = src;
    DstList = dst;
    auto button = [this](const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setToolTip(b->text());
        return b;
    };
    IncludeBtn = button(Wording.Include);
    IncAllBtn = button(Wording.IncludeAll);
    ExcludeBtn = button(Wording.Exclude);
    ExAllBtn = button(Wording.ExcludeAll);
    MoveDown = button(Wording.MoveDown);
    MoveUp = button(Wording.MoveUp);
    ExcludeBtn->setEnabled(false);
    ExAllBtn->setEnabled(false);
    for (QListWidget* list : {SrcList, DstList}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (AcceptDrops) {
            list->setDragEnabled(true);
            list->setAcceptDrops(true);
            list->setDragDropMode(QAbstractItemView::DragDrop);
        }
    }
    src->Partner = DstList;
    dst->Partner = SrcList;
    src->OnDropFromPartner = [this] { run([this] { m_model.Exclude(); }); };
    dst->OnDropFromPartner = [this] { run([this] { m_model.Include(); }); };

    // One column, lists above and below their buttons: the options panel is narrow and the
    // buttons' captions are long, so the panel grows downwards only.
    for (QWidget* w : std::initializer_list<QWidget*>{SrcLabel, SrcList, IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn,
                                                      MoveUp, MoveDown, DstLabel, DstList, noneLabel})
        column->addWidget(w);
    noneLabel->setWordWrap(true);
    noneLabel->hide();

    connect(IncludeBtn, &QPushButton::clicked, this, [this] { run([this] { m_model.Include(); }); });
    connect(ExcludeBtn, &QPushButton::clicked, this, [this] { run([this] { m_model.Exclude(); }); });
    connect(IncAllBtn, &QPushButton::clicked, this, [this] { run([this] { m_model.IncludeAll(); }); });
    connect(ExAllBtn, &QPushButton::clicked, this, [this] { run([this] { m_model.ExcludeAll(); }); });
    connect(MoveUp, &QPushButton::clicked, this, [this] { run([this] { m_model.MoveUp(); }); });
    connect(MoveDown, &QPushButton::clicked, this, [this] { run([this] { m_model.MoveDown(); }); });
    connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { run([this] { m_model.SrcDoubleClick(); }); });
    connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { run([this] { m_model.DstDoubleClick(); }); });
}

void TDualListPanel::takeSelections()
{
    const auto take = [](QListWidget* w, TPickList& list) {
        for (int i = 0; i < w->count() && i < int(list.Entries.size()); ++i)
            list.Selected[std::size_t(i)] = w->item(i)->isSelected();
        list.ItemIndex = w->currentRow();
    };
    take(SrcList, m_model.Src);
    take(DstList, m_model.Dst);
}

template <typename Action>
void TDualListPanel::run(Action action)
{
    // Buttons, double clicks and drops all come here from the event loop.
    ui::guarded([&] {
        takeSelections();
        action();
        Refresh();
    });
}

void TDualListPanel::Refresh()
{
    const auto show = [](QListWidget* w, const TPickList& list) {
        w->clear();
        for (std::size_t i = 0; i < list.Entries.size(); ++i) {
            auto* item = new QListWidgetItem(text::toQString(list.Entries[i].Text), w);
            item->setSelected(list.Selected[i]);
        }
        if (list.ItemIndex >= 0 && list.ItemIndex < w->count())
            w->setCurrentRow(list.ItemIndex, QItemSelectionModel::NoUpdate);
    };
    show(SrcList, m_model.Src);
    show(DstList, m_model.Dst);
    const bool none = m_model.NothingAvailable;
    IncludeBtn->setEnabled(!none && m_model.IncludeEnabled());
    IncAllBtn->setEnabled(!none && m_model.IncludeEnabled());
    ExcludeBtn->setEnabled(!none && m_model.ExcludeEnabled());
    ExAllBtn->setEnabled(!none && m_model.ExcludeEnabled());
    MoveUp->setEnabled(!none);
    MoveDown->setEnabled(!none);
    SrcLabel->setVisible(!none);
    DstLabel->setVisible(!none);
    noneLabel->setVisible(none);
}

void OpenListTable(db::TTable& Table, const char* TableName, TDualList& List, TDualListPanel& Panel)
{
    Table.SetDatabaseName(GetClaimFolder());
    Table.SetTableName(TableName);
    if (OpenTableGuarded(&Table, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    List.Fill(Table);
    Panel.Refresh();
}

void SaveListOptions(db::TField& Field, const TDualList& List, const std::string& Section,
                     const std::function<void(ini::TMemIniFile&)>& More)
{
    ini::TMemIniFile ini;
    List.SaveOrder(ini, Section);
    if (More)
        More(ini);
    WriteOptionsBlob(Field, ini);
}

void LoadListOptions(const db::TField& Field, TDualList& List, TDualListPanel& Panel, const std::string& Section,
                     const std::function<void(const ini::TMemIniFile&)>& More)
{
    ini::TMemIniFile ini;
    ReadOptionsBlob(Field, ini);
    List.LoadOrder(ini, Section);
    Panel.Refresh();
    if (More)
        More(ini);
}

}  // namespace docprints
