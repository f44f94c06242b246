/*
 * Implements the tree of form rectangles, with coordinates kept relative to the parent.
 * TDrawRectList sets each added item's Parent and passes Draw, Print and VisitChildren on to every
 * child. TDrawRoot adds highlight, selection and depth-first lookups by index or name, and climbs
 * parent links to reach the root's dataset and form id. THandleRect gives an item eight THandleBox
 * children as grab handles, moves them after every bound change and skips them when drawing or
 * printing. The setters ask CanSetBounds before assigning, so a refused change leaves the
 * rectangle as it was.
 */
#include "forms/DrawRect.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace forms {

// TDrawRect --------------------------------------------------------------------------------------

TDrawRect::TDrawRect() : Children(std::make_unique<TDrawRectList>(this)) {}

// Only the coordinates are copied; the copy gets a new empty child list of its own, so no children
// come across.
TDrawRect::TDrawRect(const TDrawRect &Other)
    : X1(Other.X1), Y1(Other.Y1), X2(Other.X2), Y2(Other.Y2), Children(std::make_unique<TDrawRectList>(this))
{
}

TDrawRect::~TDrawRect() = default;

// CanSetBounds takes its arguments as Y1, X1, Y2, X2; each setter puts the new value in its own
// slot and the current values in the others.
void TDrawRect::SetY1(float Value)
{
    if (CanSetBounds(Value, GetX1(), GetY2(), GetX2()))
        AssignY1(Value);
}

void TDrawRect::SetX1(float Value)
{
    if (CanSetBounds(GetY1(), Value, GetY2(), GetX2()))
        AssignX1(Value);
}

void TDrawRect::SetY2(float Value)
{
    if (CanSetBounds(GetY1(), GetX1(), Value, GetX2()))
        AssignY2(Value);
}

void TDrawRect::SetX2(float Value)
{
    if (CanSetBounds(GetY1(), GetX1(), GetY2(), Value))
        AssignX2(Value);
}

// Both values of a corner are checked together and assigned only if the pair passes, so a corner
// move is all or nothing.
void TDrawRect::SetTopLeft(TPointS P)
{
    if (CanSetBounds(P.Y, P.X, GetY2(), GetX2())) {
        AssignY1(P.Y);
        AssignX1(P.X);
    }
}

void TDrawRect::SetTopRight(TPointS P)
{
    if (CanSetBounds(P.Y, GetX1(), GetY2(), P.X)) {
        AssignY1(P.Y);
        AssignX2(P.X);
    }
}

void TDrawRect::SetBottomRight(TPointS P)
{
    if (CanSetBounds(GetY1(), GetX1(), P.Y, P.X)) {
        AssignY2(P.Y);
        AssignX2(P.X);
    }
}

void TDrawRect::SetBottomLeft(TPointS P)
{
    if (CanSetBounds(GetY1(), P.X, P.Y, GetX2())) {
        AssignY2(P.Y);
        AssignX1(P.X);
    }
}

// The test uses the absolute origin and inclusive edges, e.g. X1 = 1 under a parent at X 2 (itself
// under the root) spans 3 to 3 + width.
bool TDrawRect::ContainsXY(float X, float Y)
{
    const TPointS o = AbsOrigin(*this);
    return o.X <= X && X <= o.X + GetWidth() && o.Y <= Y && Y <= o.Y + GetHeight();
}

void TDrawRect::Draw() { Children->DrawAll(); }
void TDrawRect::VisitChildren() { Children->VisitAll(); }
void TDrawRect::Print() { Children->PrintAll(); }

// TDrawRectList ----------------------------------------------------------------------------------

TDrawRoot *TDrawRectList::Items(int Index) const { return dynamic_cast<TDrawRoot *>(Item(Index)); }

// Setting Parent here is what AbsOrigin, Root and the bound checks rely on.
void TDrawRectList::Add(TDrawRect *Item)
{
    Item->Parent = Owner;
    m_items.emplace_back(Item);
}

void TDrawRectList::Delete(int Index) { m_items.erase(m_items.begin() + Index); }

// Each copy is a plain TDrawRect made by the copy constructor, so it has no derived kind and no
// grandchildren.
void TDrawRectList::Assign(const TDrawRectList &Other)
{
    m_items.clear();
    for (const auto &item : Other.m_items)
        Add(new TDrawRect(*item));
}

void TDrawRectList::DrawAll()
{
    for (const auto &item : m_items)
        item->Draw();
}

void TDrawRectList::VisitAll()
{
    for (const auto &item : m_items)
        item->VisitChildren();
}

void TDrawRectList::PrintAll()
{
    for (const auto &item : m_items)
        item->Print();
}

// TDrawRoot --------------------------------------------------------------------------------------

void TDrawRoot::SetHighlight(bool Value)
{
    Highlight = Value;
    // Draw runs only when the value differs from what is shown, with Highlight already updated;
    // repeating the same value draws nothing.
    if (HighlightShown != Value)
        Draw();
    HighlightShown = Value;
}

void TDrawRoot::SetSelected(bool Value)
{
    Selected = Value;
    // Children that are not TDrawRoot come back null from Items and are skipped. Handle boxes are
    // selected too.
    for (int i = 0; i < Children->Count(); ++i)
        if (TDrawRoot *child = Children->Items(i))
            child->SetSelected(Value);
}

TDrawRoot *TDrawRoot::FindItemByIndex(std::int32_t Index)
{
    if (ItemIndex == Index)
        return this;
    // Preorder, depth first: with duplicate indexes the first in child order wins, and handle
    // boxes are searched as well.
    for (int i = 0; i < Children->Count(); ++i)
        if (TDrawRoot *child = Children->Items(i))
            if (TDrawRoot *hit = child->FindItemByIndex(Index))
                return hit;
    return nullptr;
}

TDrawRoot *TDrawRoot::FindItemByName(const std::string &Name)
{
    if (ItemName == Name)
        return this;
    for (int i = 0; i < Children->Count(); ++i)
        if (TDrawRoot *child = Children->Items(i))
            if (TDrawRoot *hit = child->FindItemByName(Name))
                return hit;
    return nullptr;
}

const TDrawRoot *TDrawRoot::Root() const
{
    const TDrawRoot *node = this;
    // Climbing stops at the first parent that is not a TDrawRoot, which then counts as the root.
    while (auto *up = dynamic_cast<const TDrawRoot *>(node->Parent))
        node = up;
    return node;
}

db::TTable *TDrawRoot::RootDataset() const { return Root()->Dataset; }
int TDrawRoot::RootFormId() const { return Root()->FormId; }

std::int32_t TDrawRoot::ParentIndex() const
{
    const auto *parent = dynamic_cast<const TDrawRoot *>(Parent);
    return parent ? parent->ItemIndex : 0;
}

// THandleBox -------------------------------------------------------------------------------------

THandleBox::THandleBox(int Index) : HandleIndex(Index)
{
    // This is the starting size only. PlaceHandles later makes each box 0.05 square around its
    // handle point.
    X2 = 0.025f;
    Y2 = 0.025f;
    ItemType = kHandleItemType;
}

// THandleRect ------------------------------------------------------------------------------------

THandleRect::THandleRect() { addHandles(); }

THandleRect::THandleRect(db::TTable *Dataset, int FormId) : TDrawRoot(Dataset, FormId) { addHandles(); }

void THandleRect::addHandles()
{
    // Handles get indexes 0 to 7 in order, and HandleCentre and HandleCursor read these indexes.
    for (int i = 0; i < 8; ++i)
        Children->Add(new THandleBox(i));
    ItemType = kHandleItemType;
}

void THandleRect::AssignY1(float Value)
{
    TDrawRoot::AssignY1(Value);
    PlaceHandles();
}

void THandleRect::SetY1(float Value)
{
    // The handles are placed again even when the base setter refused the value; their positions
    // then come out the same.
    TDrawRoot::SetY1(Value);
    PlaceHandles();
}

void THandleRect::AssignX1(float Value)
{
    TDrawRoot::AssignX1(Value);
    PlaceHandles();
}

void THandleRect::SetX1(float Value)
{
    TDrawRoot::SetX1(Value);
    PlaceHandles();
}

void THandleRect::AssignY2(float Value)
{
    TDrawRoot::AssignY2(Value);
    PlaceHandles();
}

void THandleRect::SetY2(float Value)
{
    TDrawRoot::SetY2(Value);
    PlaceHandles();
}

void THandleRect::AssignX2(float Value)
{
    TDrawRoot::AssignX2(Value);
    PlaceHandles();
}

void THandleRect::SetX2(float Value)
{
    TDrawRoot::SetX2(Value);
    PlaceHandles();
}

void THandleRect::SetTopLeft(TPointS P)
{
    TDrawRoot::SetTopLeft(P);
    PlaceHandles();
}

void THandleRect::SetTopRight(TPointS P)
{
    TDrawRoot::SetTopRight(P);
    PlaceHandles();
}

void THandleRect::SetBottomRight(TPointS P)
{
    TDrawRoot::SetBottomRight(P);
    PlaceHandles();
}

void THandleRect::SetBottomLeft(TPointS P)
{
    TDrawRoot::SetBottomLeft(P);
    PlaceHandles();
}

TPointS THandleRect::HandleCentre(int Index) const
{
    const float w = GetWidth(), h = GetHeight();
    // Fractions of width and height, going clockwise from top-left: even indexes are corners, odd
    // ones are edge midpoints. For a 2 × 1 rectangle, index 3 gives (2, 0.5), relative to the
    // rectangle.
    static constexpr std::array<std::array<float, 2>, 8> kAt{
        {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0.5f}}};
    const auto &f = kAt[std::size_t(Index & 7)];
    return {f[0] * w, f[1] * h};
}

void THandleRect::PlaceHandles()
{
    for (int i = 0; i < Children->Count(); ++i) {
        auto *handle = dynamic_cast<THandleBox *>(Children->Item(i));
        if (!handle)
            continue;
        const TPointS c = HandleCentre(handle->HandleIndex);
        handle->AssignX1(c.X - 0.025f);
        handle->AssignX2(c.X + 0.025f);
        handle->AssignY1(c.Y - 0.025f);
        handle->AssignY2(c.Y + 0.025f);
    }
}

int THandleRect::HandleCursor(int Index) const
{
    // Opposite handles share a cursor, e.g. 0 (top-left) and 4 (bottom-right) both resize along
    // NW–SE.
    static constexpr std::array<int, 8> kCursors{crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE,
                                                 crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE};
    return kCursors[std::size_t(Index & 7)];
}

bool THandleRect::CanMove(TPointS P)
{
    if (!Parent)
        return true;
    // P is the proposed top-left in parent coordinates, and the whole rectangle must stay inside
    // the parent.
    return P.X >= 0 && P.Y >= 0 && P.X + GetWidth() <= Parent->GetWidth() && P.Y + GetHeight() <= Parent->GetHeight();
}

bool THandleRect::CanSetBounds(float NewY1, float NewX1, float NewY2, float NewX2)
{
    if (!Parent)
        return true;
    // The comparisons are negated so that a NaN value fails them.
    if (!(NewX1 >= 0 && NewY1 >= 0))
        return false;
    if (!(NewY1 < NewY2 && NewY2 <= Parent->GetHeight()))
        return false;
    if (!(NewX1 < NewX2 && NewX2 <= Parent->GetWidth()))
        return false;
    // The new size must still hold the farthest non-handle child: a child spanning X 0.2 to 1.5
    // gives maxX 1.5, so the width must be at least 1.5.
    float maxX = 0, maxY = 0;
    for (int i = 0; i < Children->Count(); ++i) {
        const TDrawRoot *child = Children->Items(i);
        // Children that are not TDrawRoot come back null and so count toward the extent.
        if (child && child->ItemType == kHandleItemType)
            continue;
        const TDrawRect *c = Children->Item(i);
        maxX = std::max({maxX, c->GetX1(), c->GetX2()});
        maxY = std::max({maxY, c->GetY1(), c->GetY2()});
    }
    return std::abs(NewX2 - NewX1) >= maxX && std::abs(NewY2 - NewY1) >= maxY;
}

void THandleRect::Draw()
{
    for (int i = 0; i < Children->Count(); ++i) {
        const TDrawRoot *child = Children->Items(i);
        // Handles are left out here and drawn only through DrawHandles.
        if (!child || child->ItemType != kHandleItemType)
            Children->Item(i)->Draw();
    }
}

void THandleRect::Print()
{
    for (int i = 0; i < Children->Count(); ++i) {
        const TDrawRoot *child = Children->Items(i);
        if (!child || child->ItemType != kHandleItemType)
            Children->Item(i)->Print();
    }
}

void THandleRect::DrawHandles()
{
    for (int i = 0; i < Children->Count(); ++i) {
        TDrawRoot *child = Children->Items(i);
        if (child && child->ItemType == kHandleItemType)
            child->Draw();
    }
}

// Geometry ---------------------------------------------------------------------------------------

TPointS AbsOrigin(const TDrawRect &Item)
{
    // A parentless item counts as being at 0,0, so the root's own X1 and Y1 never add to the
    // origin.
    if (!Item.Parent)
        return {0, 0};
    const TPointS up = AbsOrigin(*Item.Parent);
    return {Item.GetX1() + up.X, Item.GetY1() + up.Y};
}

float DistanceToLineSq(const TDrawRect &Item, TPointS P)
{
    const TPointS s = AbsOrigin(Item);
    const float dx = Item.GetWidth(), dy = Item.GetHeight();
    // The segment runs from the origin to origin plus (width, height), and min/max let it point in
    // any direction.
    const TPointS e{s.X + dx, s.Y + dy};
    const float xmin = std::min(s.X, e.X), xmax = std::max(s.X, e.X);
    const float ymin = std::min(s.Y, e.Y), ymax = std::max(s.Y, e.Y);
    float bx = P.X < xmin ? xmin - P.X : P.X > xmax ? xmax - P.X : 0.0f;
    float by = P.Y < ymin ? ymin - P.Y : P.Y > ymax ? ymax - P.Y : 0.0f;
    bx *= bx;
    by *= by;
    float d;
    // Vertical and horizontal segments are handled separately because the general case divides by
    // dx and by dy.
    if (dx == 0) {
        d = (P.X - s.X) * (P.X - s.X);
    } else if (dy == 0) {
        d = (P.Y - s.Y) * (P.Y - s.Y);
    } else {
        // The perpendicular foot: for segment (0,0)–(2,2) and P (1,0), b1 = 0, b2 = 1, xi = 0.5
        // and yi = 0.5, so d = 0.5.
        const float b1 = s.Y - dy * s.X / dx;
        const float b2 = P.Y + dx * P.X / dy;
        const float xi = (b2 - b1) / (dy / dx + dx / dy);
        const float yi = dy * xi / dx + b1;
        d = (xi - P.X) * (xi - P.X) + (yi - P.Y) * (yi - P.Y);
    }
    // The line distance alone would accept points beyond the ends, so the distance outside the
    // segment's bounding box on each axis also bounds the result.
    return std::max({d, bx, by});
}

TDrawRect *FindItemAt(TDrawRect *Root, TPointS P)
{
    if (!Root)
        return nullptr;
    // Children are tried first and the deepest hit wins, so a handle box is found before its
    // rectangle and the root comes back only if no child matches.
    TDrawRect *candidate = Root->ContainsPoint(P) ? Root : nullptr;
    for (int i = 0; i < Root->Children->Count(); ++i)
        if (TDrawRect *hit = FindItemAt(Root->Children->Item(i), P))
            return hit;
    return candidate;
}

TDrawRect *FindItemAtXY(TDrawRect *Root, float X, float Y) { return FindItemAt(Root, {X, Y}); }

}  // namespace forms
