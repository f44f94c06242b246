// The item tree of a fill-in form: rectangles in single-precision inches relative to their
// parent's absolute origin (X grows right, Y down), each owning its children. TDrawRect and its
// list give the geometry; TDrawRoot adds what every form item carries (name, colour, item index
// and kind, highlight and selection flags); THandleRect gives an item its eight sizing handles.
// The stored item kinds, their table records, printing and drawing are in DrawFormsObjects.h.
//
// Pure code: nothing here draws on a widget. Not thread-safe (UI thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace db {
class TTable;
}

namespace forms {

struct TPointS {
    float X = 0;
    float Y = 0;
    bool operator==(const TPointS &) const = default;
};

class TDrawRectList;
class TDrawRoot;

class TDrawRect {
public:
    TDrawRect();
    // Copies the four coordinates of Other, not its parent or children.
    explicit TDrawRect(const TDrawRect &Other);
    TDrawRect &operator=(const TDrawRect &) = delete;
    virtual ~TDrawRect();

    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TDrawRect *Parent = nullptr;
    std::unique_ptr<TDrawRectList> Children;

    // Get: the value; Assign: store unchecked; Set: store only when CanSetBounds accepts.
    virtual float GetY1() const { return Y1; }
    virtual void AssignY1(float Value) { Y1 = Value; }
    virtual void SetY1(float Value);
    virtual float GetX1() const { return X1; }
    virtual void AssignX1(float Value) { X1 = Value; }
    virtual void SetX1(float Value);
    virtual float GetY2() const { return Y2; }
    virtual void AssignY2(float Value) { Y2 = Value; }
    virtual void SetY2(float Value);
    virtual float GetX2() const { return X2; }
    virtual void AssignX2(float Value) { X2 = Value; }
    virtual void SetX2(float Value);
    virtual TPointS GetTopLeft() const { return {X1, Y1}; }
    virtual void SetTopLeft(TPointS P);
    virtual TPointS GetTopRight() const { return {X2, Y1}; }
    virtual void SetTopRight(TPointS P);
    virtual TPointS GetBottomRight() const { return {X2, Y2}; }
    virtual void SetBottomRight(TPointS P);
    virtual TPointS GetBottomLeft() const { return {X1, Y2}; }
    virtual void SetBottomLeft(TPointS P);
    virtual float GetHeight() const { return Y2 - Y1; }
    virtual void SetHeight(float Value) { AssignY2(Y1 + Value); }
    virtual float GetWidth() const { return X2 - X1; }
    virtual void SetWidth(float Value) { AssignX2(X1 + Value); }

    // A plain rectangle takes any place and bounds; items restrict them to their parent.
    virtual bool CanMove(TPointS) { return true; }
    virtual bool CanSetBounds(float, float, float, float) { return true; }

    bool ContainsPoint(TPointS P) { return ContainsXY(P.X, P.Y); }
    // The absolute rectangle, its edges included.
    virtual bool ContainsXY(float X, float Y);

    virtual void Draw();
    virtual void VisitChildren();
    virtual void Print();
};

// The children of one node; owns them.
class TDrawRectList {
public:
    explicit TDrawRectList(TDrawRect *Owner) : Owner(Owner) {}
    TDrawRectList(const TDrawRectList &) = delete;
    TDrawRectList &operator=(const TDrawRectList &) = delete;
    virtual ~TDrawRectList() = default;

    TDrawRect *const Owner;

    int Count() const { return int(m_items.size()); }
    TDrawRect *Item(int Index) const { return m_items[std::size_t(Index)].get(); }
    // Item i as a form item; nullptr when it is a plain rectangle.
    TDrawRoot *Items(int Index) const;

    // Takes ownership; the item's Parent becomes Owner.
    virtual void Add(TDrawRect *Item);
    virtual void Delete(int Index);
    // Frees every own item, then appends plain copies of the coordinates of Other's items.
    virtual void Assign(const TDrawRectList &Other);
    virtual void DrawAll();
    virtual void VisitAll();
    virtual void PrintAll();

private:
    std::vector<std::unique_ptr<TDrawRect>> m_items;
};

// The base of every form item.
class TDrawRoot : public TDrawRect {
public:
    TDrawRoot() = default;
    // CreateFromRecord: the defaults, then the table and form id; the item is not read yet.
    TDrawRoot(db::TTable *Dataset, int FormId) : Dataset(Dataset), FormId(FormId) {}

    db::TTable *Dataset = nullptr;   // root only
    int FormId = 0;                  // root only
    bool Highlight = false;
    bool HighlightShown = false;
    bool Selected = false;
    std::string ItemName;            // cp1252
    std::int32_t Color = 0;          // Windows colour, 0x00BBGGRR
    bool Logical2 = false;
    std::int32_t ItemIndex = -1;
    std::uint8_t ItemType = 0;

    virtual void SetHighlight(bool Value);
    virtual void SetSelected(bool Value);
    virtual void LoadFromRecord() {}
    virtual void SaveToRecord() {}

    // Depth-first, this node first; nullptr when absent. Names compare exactly.
    TDrawRoot *FindItemByIndex(std::int32_t Index);
    TDrawRoot *FindItemByName(const std::string &Name);
    db::TTable *RootDataset() const;
    std::int32_t ParentIndex() const;   // 0 for the root
    int RootFormId() const;
    const TDrawRoot *Root() const;
};

inline constexpr std::uint8_t kHandleItemType = 8;

// A sizing handle: a square of side 0.05 around one of its item's corners or edge midpoints.
// Never drawn, never stored.
class THandleBox : public TDrawRoot {
public:
    explicit THandleBox(int Index);
    std::int32_t HandleIndex = 0;
    bool CanMove(TPointS) override { return true; }
    bool CanSetBounds(float, float, float, float) override { return true; }
    void Draw() override {}
    void SaveToRecord() override {}
};

// Cursor identifiers of the handles.
enum : int {
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
};

// An item with eight handles, the first eight children, kept in place on every coordinate
// change; it must stay inside its parent and around its own children.
class THandleRect : public TDrawRoot {
public:
    THandleRect();
    THandleRect(db::TTable *Dataset, int FormId);

    void AssignY1(float Value) override;
    void SetY1(float Value) override;
    void AssignX1(float Value) override;
    void SetX1(float Value) override;
    void AssignY2(float Value) override;
    void SetY2(float Value) override;
    void AssignX2(float Value) override;
    void SetX2(float Value) override;
    void SetTopLeft(TPointS P) override;
    void SetTopRight(TPointS P) override;
    void SetBottomRight(TPointS P) override;
    void SetBottomLeft(TPointS P) override;

    bool CanMove(TPointS P) override;
    bool CanSetBounds(float NewY1, float NewX1, float NewY2, float NewX2) override;
    void Draw() override;
    void Print() override;

    virtual int HandleCursor(int Index) const;
    virtual void DrawHandles();
    void PlaceHandles();

    // Handle i's centre relative to the item's own origin.
    TPointS HandleCentre(int Index) const;

private:
    void addHandles();
};

TPointS AbsOrigin(const TDrawRect &Item);
// The squared distance of P from the item seen as the segment from its origin to origin +
// (width, height); in single precision.
float DistanceToLineSq(const TDrawRect &Item, TPointS P);
// The deepest, earliest-listed node whose rectangle holds the point; nullptr when none.
TDrawRect *FindItemAt(TDrawRect *Root, TPointS P);
TDrawRect *FindItemAtXY(TDrawRect *Root, float X, float Y);

}  // namespace forms
