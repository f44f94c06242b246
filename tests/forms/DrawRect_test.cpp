#include "forms/Base64.h"
#include "forms/DrawRect.h"

#include <gtest/gtest.h>

#include <string>

using namespace forms;

namespace {

// A field box with a child, under a root 8.5 by 11.
struct Tree {
    TDrawRoot root;
    THandleRect *outer = new THandleRect;
    THandleRect *inner = new THandleRect;
    Tree()
    {
        root.X1 = 3;   // a root's own corner moves nothing
        root.Y1 = 3;
        root.X2 = 11.5f;   // 8.5 by 11
        root.Y2 = 14;
        root.Children->Add(outer);
        outer->AssignX1(0.5f);
        outer->AssignY1(0.5f);
        outer->AssignX2(6);
        outer->AssignY2(6);
        outer->Children->Add(inner);
        inner->AssignX1(1);
        inner->AssignY1(2);
        inner->AssignX2(3);
        inner->AssignY2(3);
        inner->ItemIndex = 7;
        inner->ItemType = 2;   // a bare THandleRect counts as a handle
        inner->ItemName = "Insured";
        outer->ItemIndex = 3;
    }
};

}  // namespace

TEST(DrawRect, Geometry)
{
    Tree t;
    EXPECT_EQ(AbsOrigin(t.root), (TPointS{0, 0}));
    EXPECT_EQ(AbsOrigin(*t.inner), (TPointS{1.5f, 2.5f}));
    EXPECT_EQ(t.inner->GetBottomLeft(), (TPointS{1, 3}));
    EXPECT_EQ(t.inner->GetTopRight(), (TPointS{3, 2}));

    // Hit tests on the absolute rectangle (1.5, 2.5)-(3.5, 3.5): edges inside, no tolerance.
    struct Hit {
        float x, y;
        bool inside;
    };
    for (const Hit &h : {Hit{3.5f, 3.5f, true}, Hit{1.5f, 2.5f, true}, Hit{2, 3, true}, Hit{3.51f, 3, false},
                         Hit{2, 2.49f, false}})
        EXPECT_EQ(t.inner->ContainsXY(h.x, h.y), h.inside) << h.x << "," << h.y;

    // Handles: squares of 0.05 around the corners and edge midpoints, relative to the item.
    struct HandleCase {
        int index;
        float cx, cy;
        int cursor;
    };
    for (const HandleCase &c : {HandleCase{0, 0, 0, crSizeNWSE}, HandleCase{1, 1, 0, crSizeNS},
                                HandleCase{2, 2, 0, crSizeNESW}, HandleCase{3, 2, 0.5f, crSizeWE},
                                HandleCase{4, 2, 1, crSizeNWSE}, HandleCase{5, 1, 1, crSizeNS},
                                HandleCase{6, 0, 1, crSizeNESW}, HandleCase{7, 0, 0.5f, crSizeWE}}) {
        auto *h = dynamic_cast<THandleBox *>(t.inner->Children->Item(c.index));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->HandleIndex, c.index);
        EXPECT_FLOAT_EQ(h->X1, c.cx - 0.025f) << c.index;
        EXPECT_FLOAT_EQ(h->X2, c.cx + 0.025f) << c.index;
        EXPECT_FLOAT_EQ(h->Y1, c.cy - 0.025f) << c.index;
        EXPECT_FLOAT_EQ(h->Y2, c.cy + 0.025f) << c.index;
        EXPECT_EQ(t.inner->HandleCursor(c.index), c.cursor);
    }

    // Search by position: the deepest hit; near a corner the handle wins over its item.
    EXPECT_EQ(FindItemAtXY(&t.root, 2.5f, 3), t.inner);
    EXPECT_EQ(FindItemAtXY(&t.root, 1.52f, 2.52f), t.inner->Children->Item(0));
    EXPECT_EQ(FindItemAtXY(&t.root, 5, 1), t.outer);
    EXPECT_EQ(FindItemAtXY(&t.root, 8, 10), &t.root);
    EXPECT_EQ(FindItemAtXY(&t.root, 9, 10), nullptr);

    // By index and name, depth first; names compare exactly.
    EXPECT_EQ(t.root.FindItemByIndex(7), t.inner);
    EXPECT_EQ(t.root.FindItemByIndex(99), nullptr);
    EXPECT_EQ(t.root.FindItemByName("Insured"), t.inner);
    EXPECT_EQ(t.root.FindItemByName("insured"), nullptr);
    EXPECT_EQ(t.inner->ParentIndex(), 3);
    EXPECT_EQ(t.root.ParentIndex(), 0);
}

TEST(DrawRect, DistanceToLine)
{
    TDrawRoot root;
    auto *line = new THandleRect;
    root.Children->Add(line);
    line->AssignX2(2);   // (0, 0) to (2, 0)
    EXPECT_FLOAT_EQ(DistanceToLineSq(*line, {1, 0.1f}), 0.01f);
    EXPECT_FLOAT_EQ(DistanceToLineSq(*line, {3, 0}), 1);

    auto *diagonal = new THandleRect;
    root.Children->Add(diagonal);
    diagonal->AssignX2(2);
    diagonal->AssignY2(2);   // (0, 0) to (2, 2)
    EXPECT_NEAR(DistanceToLineSq(*diagonal, {0, 2}), 2, 1e-5);
    EXPECT_NEAR(DistanceToLineSq(*diagonal, {1, 1}), 0, 1e-6);
    EXPECT_NEAR(DistanceToLineSq(*diagonal, {4, 4}), 4, 1e-5);   // past the end: the box distance
}

TEST(DrawRect, CheckedSettersKeepTheItemInsideItsParent)
{
    Tree t;
    // Y1 at or below Y2 is refused under a parent, yet the handles are placed again.
    t.inner->Children->Item(0)->X1 = 42;
    t.inner->SetY1(3);
    EXPECT_EQ(t.inner->GetY1(), 2);
    EXPECT_FLOAT_EQ(t.inner->Children->Item(0)->X1, -0.025f);

    t.inner->SetX2(7);   // past the parent's width 5.5
    EXPECT_EQ(t.inner->GetX2(), 3);
    t.inner->SetBottomRight({4, 5});
    EXPECT_EQ(t.inner->GetBottomRight(), (TPointS{4, 5}));
    EXPECT_FLOAT_EQ(t.inner->Children->Item(4)->X1, 3 - 0.025f);

    // The outer box cannot shrink below its child's far corner (4, 5).
    t.outer->SetX2(4);
    EXPECT_EQ(t.outer->GetX2(), 6);
    t.outer->SetX2(5);
    EXPECT_EQ(t.outer->GetX2(), 5);

    EXPECT_TRUE(t.inner->CanMove({0, 0}));
    EXPECT_FALSE(t.inner->CanMove({2, 0}));   // 2 + width 3 > 4.5
    EXPECT_FALSE(t.inner->CanMove({-0.1f, 0}));

    // Without a parent anything goes; plain copies keep only the coordinates.
    THandleRect alone;
    alone.SetY1(5);
    EXPECT_EQ(alone.GetY1(), 5);
    TDrawRectList copies(&t.root);
    copies.Assign(*t.outer->Children);
    ASSERT_EQ(copies.Count(), 9);
    EXPECT_EQ(copies.Item(8)->GetTopLeft(), t.inner->GetTopLeft());
    EXPECT_EQ(copies.Item(8)->Children->Count(), 0);
    EXPECT_EQ(copies.Items(8), nullptr);
}

TEST(Base64, RoundTripsAtTheBlockEdgesAndReadsDamagedText)
{
    std::string bytes;
    for (std::size_t i = 0; i < 3 * kBase64EncodeBlock + 5; ++i)
        bytes.push_back(char((i * 7919) & 0xFF));

    EXPECT_EQ(EncodeBase64(""), "");
    EXPECT_EQ(EncodeBase64("M"), "TQ==");
    EXPECT_EQ(EncodeBase64("Ma"), "TWE=");
    EXPECT_EQ(EncodeBase64("Man"), "TWFu");
    const std::string block = EncodeBase64(bytes.substr(0, kBase64EncodeBlock));
    EXPECT_EQ(block.size(), 3648u);
    EXPECT_EQ(block.find('='), std::string::npos);

    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3), kBase64EncodeBlock - 1,
                          kBase64EncodeBlock, kBase64EncodeBlock + 1, 2 * kBase64EncodeBlock + 2, bytes.size()}) {
        const std::string part = bytes.substr(0, n);
        const std::string text = EncodeBase64(part);
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(DecodeBase64(text), part) << n;
        // Line breaks, blanks and fill characters anywhere read the same.
        std::string wrapped;
        for (std::size_t i = 0; i < text.size(); ++i) {
            wrapped.push_back(text[i]);
            if (i % 76 == 75)
                wrapped.append("\r\n");
            if (i % 1000 == 999)
                wrapped.append(" =");
        }
        EXPECT_EQ(DecodeBase64(wrapped), part) << n;
    }
    // A group split over the decoder's block edge is carried over.
    const std::string shifted = "\n" + EncodeBase64(bytes);
    EXPECT_EQ(DecodeBase64(shifted), bytes);

    // Damage: cut text gives the bytes of its whole groups; junk is skipped; nothing is read
    // past the end.
    EXPECT_EQ(DecodeBase64("TWFu"), "Man");
    EXPECT_EQ(DecodeBase64("TWF"), "Ma");
    EXPECT_EQ(DecodeBase64("TW"), "M");
    EXPECT_EQ(DecodeBase64("T"), "");
    EXPECT_EQ(DecodeBase64("T\x01W\xFF" "Fu"), "Man");
    EXPECT_EQ(DecodeBase64(std::string_view("TWFuTWFu", 6)), "ManM");

    std::string appended = "x";
    DecodeBase64Stream("TWFu", appended);
    EncodeBase64Stream("M", appended);
    EXPECT_EQ(appended, "xManTQ==");
}
