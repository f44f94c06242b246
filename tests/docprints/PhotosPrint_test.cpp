/*
 * Tests the photo print form and the two-sided pick list it relies on. The TDualList tests move
 * entries between Src and Dst and check order, ids, selection, button enable state, and how the
 * Dst order is saved to and read back from an ini section. The PhotosPrint tests mount a claim
 * with Image.db rows, pick photos through form.List, choose the layout with ComboBox1, the
 * downsampling option with CheckBox1, and start numbers and blank sheets with the spin boxes. They
 * then print and inspect the recorded pictures, texts and lines, measured in inches. The form's
 * options also round-trip through a blob field.
 */
#include "docprints/PhotosPrint.h"

#include "docprints/DualList.h"
#include "docprints/PicturePrint.h"

#include "DemoMedia.h"
#include "MediaFixture.h"

#include "platform/ini/IniFiles.h"
#include "platform/report/FontMetrics.h"

#include <QSpinBox>
#include <QComboBox>
#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using docprints::TDualList;
using fixture::blob;
using fixture::integer;
using fixture::logical;
using fixture::text;
using mediatest::containsText;
using mediatest::hasText;
using mediatest::picturesOf;

namespace {

// Tolerance for comparing positions in inches.
constexpr double kEps = 1e-6;

// A 4:3 JPEG that by default already fits within the 640 × 480 downsampling bound.
std::string smallJpeg(int w = 400, int h = 300) { return fixture::demoPhotoJpeg(w, h, "P"); }

// The Comment blob is added only when non-empty, so rows without it exercise the fallback to the
// file name or to ruled lines.
fixture::Record photoRow(int id, const std::string& name, const std::string& jpeg, const std::string& comment = "")
{
    // The date 2009-03-07 prints as "3/7/09" on the caption.
    fixture::Record r{{"UniqueTransaction", integer(id)}, {"Description", text(name)}, {"ImageData", blob(jpeg)},
                      {"Date", fixture::date(2009, 3, 7)}, {"TakenBy", text("C. Okafor")}};
    if (!comment.empty())
        r.emplace_back("Comment", blob(comment));
    return r;
}

// A photo with annotations stored, to print (which cannot be done) or not.
fixture::Record annotatedRow(int id, const std::string& name, const std::string& comment, bool printThem)
{
    // Print_Anno records whether the annotations were asked for. The non-empty Annotation blob
    // marks the photo as annotated.
    fixture::Record r = photoRow(id, name, smallJpeg(), comment);
    r.emplace_back("Print_Anno", logical(printThem));
    r.emplace_back("Annotation", blob("objects"));
    return r;
}

// Rows get ids 1..count, names "Photo i" and comments "Comment i", and all share one JPEG.
fixture::ClaimDescription claimWithPhotos(int count)
{
    fixture::ClaimDescription c = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(c, "Image.db");
    const std::string jpeg = smallJpeg();
    for (int i = 1; i <= count; ++i)
        rows.push_back(photoRow(i, "Photo " + std::to_string(i), jpeg, "Comment " + std::to_string(i)));
    return c;
}

// Moves every photo to the print list and picks the layout. Combo indexes 0, 1, 2 and 3 give 2, 4,
// 8 and 16 photos a page, as the grid test shows.
void printAll(TForm_PhotosPrint& form, int perPageIndex)
{
    form.List.IncludeAll();
    form.ComboBox1->setCurrentIndex(perPageIndex);
}

// --- The pick lists ---------------------------------------------------------------------------

TDualList listOf(std::initializer_list<const char*> names)
{
    // Ids follow the given order from 1, so "a" is 1 and "d" is 4.
    TDualList list;
    std::int32_t id = 1;
    for (const char* n : names)
        list.Src.Add({n, id++});
    return list;
}

TEST(DualList, IncludeExcludeAndMovesKeepOrderSelectionAndIds)
{
    TDualList list = listOf({"a", "b", "c", "d"});
    // Selecting "b" and "d" and including them keeps their relative order and their ids.
    list.Src.Select(1);
    list.Src.Select(3);
    list.Include();
    EXPECT_EQ(list.Dst.Texts(), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(list.Dst.Entries[1].Id, 4);
    EXPECT_EQ(list.Src.Texts(), (std::vector<std::string>{"a", "c"}));
    // The remembered first selection (1) is now "c".
    EXPECT_EQ(TDualList::GetFirstSelection(list.Src), 1);

    list.Dst.ItemIndex = 1;
    // MoveUp swaps the entry at ItemIndex with the one above it, and ItemIndex follows the entry.
    list.MoveUp();
    EXPECT_EQ(list.Dst.Texts(), (std::vector<std::string>{"d", "b"}));
    EXPECT_EQ(list.Dst.ItemIndex, 0);
    list.MoveUp();   // not from the top
    EXPECT_EQ(list.Dst.Texts(), (std::vector<std::string>{"d", "b"}));
    list.Dst.ItemIndex = 1;
    list.MoveDown();   // not from the bottom
    EXPECT_EQ(list.Dst.Texts(), (std::vector<std::string>{"d", "b"}));

    // A double click without a selection does nothing.
    list.Dst.Selected.assign(list.Dst.Entries.size(), false);
    // Leaves Dst unchanged when no entry is selected.
    list.DstDoubleClick();
    EXPECT_EQ(list.Dst.Entries.size(), 2u);

    // IncludeAll appends the remaining Src entries, in Src order, after those already in Dst.
    list.IncludeAll();
    EXPECT_TRUE(list.Src.Empty());
    EXPECT_EQ(list.Dst.Texts(), (std::vector<std::string>{"d", "b", "a", "c"}));
    EXPECT_EQ(TDualList::GetFirstSelection(list.Dst), 0);
    // Include is disabled once Src is empty; Exclude stays enabled while Dst has entries.
    EXPECT_FALSE(list.IncludeEnabled());
    EXPECT_TRUE(list.ExcludeEnabled());

    list.ExcludeAll();
    EXPECT_TRUE(list.Dst.Empty());
    EXPECT_EQ(list.Src.Entries.size(), 4u);

    TDualList none;
    none.IncludeAll();
    // An empty Dst reports no first selection, as -1.
    EXPECT_EQ(TDualList::GetFirstSelection(none.Dst), -1);
}

TEST(DualList, SetItemClampsTheIndex)
{
    TDualList list = listOf({"a", "b"});
    // Clamps -1 to the first index 0 and 7 to the last index 1, and selects the entry it lands on.
    TDualList::SetItem(list.Src, -1);
    EXPECT_EQ(list.Src.ItemIndex, 0);
    TDualList::SetItem(list.Src, 7);
    EXPECT_EQ(list.Src.ItemIndex, 1);
    EXPECT_TRUE(list.Src.Selected[1]);
}

// Keys Name0..Name201 hold p201 down to p0, except Name5, which holds a name not in Src. Reading
// stops after Name200, so 201 keys are read and the unknown one is skipped.
TEST(DualList, StoredNamesStopAtTheFirstGapSkipUnknownNamesAndReadAtMost201)
{
    TDualList list;
    for (int i = 0; i < 205; ++i)
        list.Src.Add({"p" + std::to_string(i), i});
    ini::TMemIniFile ini;
    // 202 names in reverse order; name 5 no longer exists.
    for (int i = 0; i < 202; ++i)
        ini.WriteString("PhotoPrint", "Name" + std::to_string(i), i == 5 ? "gone" : "p" + std::to_string(201 - i));
    list.LoadOrder(ini, "PhotoPrint");
    ASSERT_EQ(list.Dst.Entries.size(), 200u);   // 201 keys read, one skipped
    EXPECT_EQ(list.Dst.Entries.front().Text, "p201");
    EXPECT_EQ(list.Dst.Entries.back().Text, "p1");   // key 200; key 201 ("p0") is never read
    // Entry 5 comes from key Name6, because Name5 was skipped: 201 − 6 = 195.
    EXPECT_EQ(list.Dst.Entries[5].Text, "p195");

    ini::TMemIniFile saved;
    // Writes the Dst order back from Name0 upward, one key per entry.
    list.SaveOrder(saved, "PhotoPrint");
    EXPECT_EQ(saved.ReadString("PhotoPrint", "Name0", ""), "p201");
    EXPECT_EQ(saved.ReadString("PhotoPrint", "Name199", ""), "p1");

    TDualList gap = listOf({"a", "b"});
    ini::TMemIniFile gapIni;
    // Name1 is missing, so reading stops there; "a" under Name2 is never read and stays in Src.
    gapIni.WriteString("S", "Name0", "b");
    gapIni.WriteString("S", "Name2", "a");
    gap.LoadOrder(gapIni, "S");
    EXPECT_EQ(gap.Dst.Texts(), (std::vector<std::string>{"b"}));
}

// --- Downsampling -----------------------------------------------------------------------------

TEST(PhotosPrint, DownsamplingFitsWithin640By480KeepingTheAspect)
{
    // The bound turns with the picture: 3000 × 4000 portrait fits 480 × 640. A 700 × 500 photo
    // scales by min(640/700, 480/500) ≈ 0.914, giving 640 × 457. The 2000 × 400 strip is left as
    // it is.
    struct Case {
        QSize in, out;
    } cases[] = {
        {{4000, 3000}, {640, 480}},
        {{2000, 400}, {2000, 400}},   // 400 <= 480 and 400 <= 640
        {{4000, 2250}, {640, 360}},
        {{3000, 4000}, {480, 640}},
        {{640, 480}, {640, 480}},
        {{700, 500}, {640, 457}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.width());
        EXPECT_EQ(docprints::DownsampledSize(c.in), c.out);
    }
}

TEST(PhotosPrint, ABigPhotoPrintsFromItsReducedCopyOnlyWhenDownsampling)
{
    // A 4000 × 3000 photo, well over the bound, so the reduced and full copies differ.
    fixture::ClaimDescription c = mediatest::bareClaim();
    mediatest::rowsOf(c, "Image.db").push_back(photoRow(1, "Big", fixture::demoPhotoJpeg(4000, 3000, "Big")));
    mediatest::Mounted m(c);
    TForm_PhotosPrint form;
    const docprints::TListEntry entry{"Big", 1};
    form.CheckBox1->setChecked(true);
    // With CheckBox1 checked, ReadPhoto returns the 640 × 480 copy; unchecked, it returns the full
    // image.
    EXPECT_EQ(form.ReadPhoto(entry).Picture.size(), QSize(640, 480));
    form.CheckBox1->setChecked(false);
    EXPECT_EQ(form.ReadPhoto(entry).Picture.size(), QSize(4000, 3000));
}

// --- Pages --------------------------------------------------------------------------------------

TEST(PhotosPrint, EachLayoutPlacesItsPicturesInItsGrid)
{
    struct Case {
        int comboIndex, perPage;
        std::vector<std::pair<double, double>> corners;   // picture top-left, relative to L = 0.5
    };
    // L is the 0.5 in left margin and A the 7.5 in printable width.
    const double L = 0.5, A = 7.5;
    // For 2 and 4 a page the top-left corners are checked exactly. For 8 and 16 the corners come
    // from the row and column arithmetic below, so the 8-a-page values and the empty 16 list go
    // unread.
    const Case cases[] = {
        {0, 2, {{L, 1.89}, {L, 6.10}}},
        {1, 4, {{L, 1.89}, {L + A / 2, 1.89}, {L, 6.10}, {L + A / 2, 6.10}}},
        {2, 8, {{L, 0}, {L + A / 2, 0}, {L, 0}, {L + A / 2, 0}, {L, 0}, {L + A / 2, 0}, {L, 0}, {L + A / 2, 0}}},
        {3, 16, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perPage);
        mediatest::Mounted m(claimWithPhotos(c.perPage));
        TForm_PhotosPrint form;
        printAll(form, c.comboIndex);
        const report::Document doc = mediatest::printForm(form);
        ASSERT_EQ(doc.pages.size(), 1u);
        const auto pictures = picturesOf(doc.pages[0]);
        ASSERT_EQ(int(pictures.size()), c.perPage);
        for (int k = 0; k < c.perPage; ++k) {
            SCOPED_TRACE(k);
            if (c.perPage <= 4) {
                EXPECT_NEAR(pictures[std::size_t(k)].x1, c.corners[std::size_t(k)].first, kEps);
                EXPECT_NEAR(pictures[std::size_t(k)].y1, c.corners[std::size_t(k)].second, kEps);
            } else {
                // Row tops of the four-row grids. At 16 a page, k = 5 falls in column 1, row 1: x1
                // = 0.5 + 7.5/4 = 2.375, with the row top at 3.965.
                static constexpr double kRows[] = {1.84, 3.965, 6.05, 8.175};
                const int columns = c.perPage == 8 ? 2 : 4;
                EXPECT_NEAR(pictures[std::size_t(k)].x1, L + (k % columns) * A / columns, kEps);
                const double rowTop = kRows[k / columns];
                // Below the two caption lines, within the row's 2 in.
                EXPECT_GT(pictures[std::size_t(k)].y1, rowTop + 0.1);
                EXPECT_LT(pictures[std::size_t(k)].y1, rowTop + 0.3);
                EXPECT_LE(pictures[std::size_t(k)].y2, rowTop + 2 + kEps);
            }
            // Fitted: the 4:3 picture keeps its aspect.
            const auto& p = pictures[std::size_t(k)];
            // Every picture keeps the photo's 4:3 aspect, whatever its frame.
            EXPECT_NEAR((p.x2 - p.x1) / (p.y2 - p.y1), 4.0 / 3.0, 1e-3);
        }
    }
}

TEST(PhotosPrint, FivePhotosFourAPageMakeTwoNumberedPages)
{
    mediatest::Mounted m(claimWithPhotos(5));
    TForm_PhotosPrint form;
    // Four a page with five photos spills the fifth onto a second page.
    printAll(form, 1);
    form.CheckBox1->setChecked(true);
    const report::Document doc = mediatest::printForm(form);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_TRUE(hasText(doc.pages[0], "page 1"));
    EXPECT_TRUE(hasText(doc.pages[1], "page 2"));
    // Page 1 carries the "PHOTO-1/" label. Because CheckBox1 is checked, it also carries the
    // downsampling note.
    EXPECT_TRUE(containsText(doc.pages[0], "PHOTO-1/"));
    EXPECT_TRUE(containsText(doc.pages[0], "(Note: Images have been downsampled to 640 x 480.)"));
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(hasText(doc.pages[0], ": " + std::to_string(n))) << n;
    EXPECT_TRUE(hasText(doc.pages[1], ": 5"));
    EXPECT_TRUE(hasText(doc.pages[0], ": 3/7/09"));
    EXPECT_EQ(picturesOf(doc.pages[1]).size(), 1u);
}

TEST(PhotosPrint, StartNumbersAndBlankSheetsFollowThePhotoPages)
{
    {
        mediatest::Mounted m(claimWithPhotos(1));
        TForm_PhotosPrint form;
        printAll(form, 0);
        // Page numbering starts at 7 and photo numbering at 12. The two blank sheets come after
        // the single photo page, giving three pages.
        form.SE_PageStart->setValue(7);
        form.SE_PhotoStart->setValue(12);
        form.SE_BlkPhtoSht->setValue(2);
        form.CheckBox1->setChecked(false);
        const report::Document doc = mediatest::printForm(form);
        ASSERT_EQ(doc.pages.size(), 3u);
        EXPECT_TRUE(hasText(doc.pages[0], "page 7"));
        EXPECT_FALSE(containsText(doc.pages[0], "downsampled"));
        EXPECT_TRUE(hasText(doc.pages[0], ": 12"));
        for (int p : {1, 2}) {
            EXPECT_TRUE(hasText(doc.pages[std::size_t(p)], "Page ___ of ___"));
            EXPECT_TRUE(hasText(doc.pages[std::size_t(p)], "Taken By"));
            // Blank sheets carry the fill-in header and captions but no pictures.
            EXPECT_TRUE(picturesOf(doc.pages[std::size_t(p)]).empty());
        }
    }
    {
        // Nothing to print: the first page carries only the photo footer, the sheets follow.
        mediatest::Mounted m(claimWithPhotos(1));
        // Nothing is moved into the list, so only blank sheets have frames.
        TForm_PhotosPrint form;
        form.SE_BlkPhtoSht->setValue(1);
        const report::Document doc = mediatest::printForm(form);
        ASSERT_EQ(doc.pages.size(), 2u);
        EXPECT_TRUE(hasText(doc.pages[0], "page 1"));
        EXPECT_FALSE(hasText(doc.pages[0], "Taken By"));
        EXPECT_TRUE(hasText(doc.pages[1], "Page ___ of ___"));
        // The blank sheet's frames: four corner marks of two lines each, per frame.
        int arms = 0;
        // Counts lines exactly 1 in long, horizontal or vertical. 16 arms, at 8 a frame, means two
        // frames on the sheet.
        for (const report::Recorded& r : report::recordPage(doc.pages[1]))
            if (r.kind == report::Recorded::Kind::Line
                && (std::abs(std::abs(r.x2 - r.x) - 1) < kEps || std::abs(std::abs(r.y2 - r.y) - 1) < kEps))
                ++arms;
        EXPECT_EQ(arms, 16);
    }
}

// Number of ruled comment cells (bottom lines) on a page.
int ruledLines(const report::Page& page, double fromX)
{
    // Counts horizontal lines that start within 0.02 in of fromX and are longer than 1 in, that
    // is, the bottoms of comment cells.
    int n = 0;
    for (const report::Recorded& r : report::recordPage(page))
        if (r.kind == report::Recorded::Kind::Line && std::abs(r.y - r.y2) < kEps && std::abs(r.x - fromX) < 0.02
            && r.x2 - r.x > 1)
            ++n;
    return n;
}

TEST(PhotosPrint, AnEmptyCommentFallsBackToTheFileNameOrRuledLines)
{
    fixture::ClaimDescription c = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(c, "Image.db");
    const std::string jpeg = smallJpeg();
    rows.push_back(photoRow(1, "IMG_0412.JPG", jpeg));
    rows.push_back(photoRow(2, "Untitled Image 3", jpeg));
    rows.push_back(photoRow(3, "Dr. Lee's porch", jpeg));
    // The comment holds an embedded NUL, so only the bytes before it, "Kept", print.
    rows.push_back(photoRow(4, "Stairs", jpeg, std::string("Kept\0cut", 8)));
    struct Case {
        int id;
        bool fileNameOption;
        std::string expected;   // empty: ruled lines
    } cases[] = {
        {1, true, "IMG_0412"}, {1, false, ""}, {2, true, ""}, {3, true, "Dr. Lee's porch"}, {4, true, "Kept"},
    };
    mediatest::Mounted m(c);
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.id);
        TForm_PhotosPrint form;
        form.List.Src.Select(cs.id - 1);
        form.List.Include();
        form.CheckBox2->setChecked(cs.fileNameOption);
        const report::Document doc = mediatest::printForm(form);
        // Left edge of the comment cells, 0.5 + 6.1 = 6.6 in.
        const double cellLeft = 0.5 + 6.1;
        if (cs.expected.empty()) {
            // An empty comment cell is ruled with nine lines.
            EXPECT_EQ(ruledLines(doc.pages[0], cellLeft), 9);
        } else {
            EXPECT_TRUE(hasText(doc.pages[0], cs.expected));
            EXPECT_EQ(ruledLines(doc.pages[0], cellLeft), 0);
        }
    }
}

TEST(PhotosPrint, BrokenPicturesMissingRowsAndAnnotationsSayWhatIsNotPrinted)
{
    fixture::ClaimDescription c = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(c, "Image.db");
    // Truncated to 400 bytes, so the JPEG cannot be decoded and a "cannot be printed" note takes
    // its place.
    std::string cut = fixture::demoPhotoJpeg(1600, 1200, "cut");
    cut.resize(400);
    rows.push_back(photoRow(1, "Cut short", cut, "c1"));
    // Photo 2 asks for its annotations and gets "Annotations not shown". Photo 3 does not ask, so
    // it prints no such note.
    rows.push_back(annotatedRow(2, "With notes", "c2", true));
    rows.push_back(annotatedRow(3, "Notes off", "c3", false));
    rows.push_back(photoRow(4, "Goes away", smallJpeg(), "c4"));
    mediatest::Mounted m(c);

    TForm_PhotosPrint form;
    form.List.IncludeAll();
    form.ComboBox1->setCurrentIndex(2);
    // The fourth photo is removed after it was put on the list; the list's own name prints.
    form.PrtImgTable.Last();
    form.PrtImgTable.Delete();
    const report::Document doc = mediatest::printForm(form);
    ASSERT_EQ(doc.pages.size(), 1u);
    const report::Page& page = doc.pages[0];
    // Only photos 2 and 3 have pictures: photo 1 is broken and photo 4 is gone.
    EXPECT_EQ(picturesOf(page).size(), 2u);
    EXPECT_TRUE(containsText(page, "Picture cannot be printed:"));
    EXPECT_TRUE(hasText(page, "Photo ID : Goes away"));
    EXPECT_TRUE(containsText(page, "no longer in the claim"));
    // The missing row's entry does not reuse the previous photo's values.
    const std::vector<std::string> texts = mediatest::textsOf(page);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Photo ID : Notes off"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Annotations not shown"), 1);
}

TEST(PhotosPrint, CaptionsAndCommentsStandBesideTheirPicturesOnEveryPage)
{
    // Two and four a page; the second photo's annotations are left out, which prints a note
    // under its picture.
    for (const int comboIndex : {0, 1}) {
        SCOPED_TRACE(comboIndex);
        fixture::ClaimDescription c = mediatest::bareClaim();
        auto& rows = mediatest::rowsOf(c, "Image.db");
        rows.push_back(photoRow(1, "First", smallJpeg(), "Comment one"));
        rows.push_back(annotatedRow(2, "Second", "Comment two", true));
        rows.push_back(photoRow(3, "Third", smallJpeg(), "Comment three"));
        mediatest::Mounted m(c);
        TForm_PhotosPrint form;
        printAll(form, comboIndex);
        const report::Document doc = mediatest::printForm(form);
        // Two a page puts three photos on two pages; four a page fits them on one.
        ASSERT_EQ(doc.pages.size(), comboIndex == 0 ? 2u : 1u);

        for (std::size_t p = 0; p < doc.pages.size(); ++p) {
            SCOPED_TRACE(p);
            const auto pictures = picturesOf(doc.pages[p]);
            std::vector<double> captions, comments;
            for (const report::Recorded& t : report::recordedTexts(doc.pages[p])) {
                // Collects the baseline of each caption label and each comment.
                if (t.text == "Photo ID")
                    captions.push_back(t.y);
                if (t.text.rfind("Comment ", 0) == 0)
                    comments.push_back(t.y);
            }
            // Every page's first caption on the same line below the header, whatever font
            // the header left behind.
            ASSERT_FALSE(captions.empty());
            // 1.84 in is also the first row top of the grid layouts.
            EXPECT_NEAR(captions[0], 1.84, kEps);
            // Each comment beside its picture (two a page) or under it, above the next row.
            EXPECT_EQ(mediatest::containsText(doc.pages[p], "Annotations not shown"), p == 0);
            ASSERT_EQ(comments.size(), pictures.size());
            for (std::size_t k = 0; k < pictures.size(); ++k) {
                SCOPED_TRACE(k);
                if (comboIndex == 0) {
                    // Two a page puts the comment beside the picture, between its top and bottom.
                    EXPECT_GT(comments[k], pictures[k].y1);
                    EXPECT_LT(comments[k], pictures[k].y2);
                } else {
                    EXPECT_GT(comments[k], pictures[k].y2);
                    // Four a page puts the comment under the picture, above the next row at 6.05
                    // in or above 10.5 in for the bottom row.
                    EXPECT_LT(comments[k], pictures[k].y1 < 6 ? 6.05 : 10.5);
                }
            }
        }
    }
}

TEST(PhotosPrint, LongCaptionsStayInTheirColumns)
{
    // A camera file name and a sentence as photo names: on every layout each caption ends
    // where its column does, cut with an ellipsis where it is too long.
    const std::string fileName = "IMG_20240512_143512_HDR_kitchen_ceiling_north_wall.jpg";
    const std::string sentence = "WATER STAIN ON KITCHEN CEILING SPREADING TO THE NORTH WALL";
    fixture::ClaimDescription c = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(c, "Image.db");
    rows.push_back(photoRow(1, fileName, smallJpeg(), "Comment one"));
    rows.push_back(photoRow(2, sentence, smallJpeg(), "Comment two"));
    rows.push_back(photoRow(3, "Porch", smallJpeg(), "Comment three"));
    mediatest::Mounted m(c);

    // Each layout's column edges. A text belongs to the first edge past its start.
    const double L = 0.5, A = 7.5, right = L + A;
    const struct { int comboIndex; std::vector<double> edges; } layouts[] = {
        {0, {L, L + 6.1, right}},   // the picture with its name, the captions beside it
        {1, {L, L + A / 2, right}},
        {2, {L, L + A / 2, right}},
        {3, {L, L + A / 4, L + A / 2, L + 3 * A / 4, right}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.comboIndex);
        TForm_PhotosPrint form;
        printAll(form, layout.comboIndex);
        const report::Document doc = mediatest::printForm(form);
        std::vector<std::string> names;
        for (const report::Page& page : doc.pages) {
            for (const report::Recorded& t : report::recordedTexts(page)) {
                // The band 1.8–10.3 in excludes the page header and footer.
                if (t.y < 1.8 || t.y > 10.3)
                    continue;   // page header and footer
                // For example, in layout 1 a text starting at x = 4.3 maps to the edge 8.0, and
                // its right end must not pass it.
                const auto column = std::upper_bound(layout.edges.begin(), layout.edges.end(), t.x + kEps);
                ASSERT_NE(column, layout.edges.end()) << t.describe();
                EXPECT_LE(t.x2, *column + kEps) << t.describe();
                // Keeps caption labels and ": " values to check truncation below.
                if (t.text.find("Photo ID") == 0 || t.text.rfind(": ", 0) == 0)
                    names.push_back(t.text);
            }
        }
        const auto printed = [&](const std::string& start) {
            return std::count_if(names.begin(), names.end(), [&](const std::string& n) { return n.find(start) != std::string::npos; });
        };
        // Each long text printed once, keeping its start; the short name whole. Past the
        // two-a-page layout neither name fits its column.
        EXPECT_EQ(printed(fileName.substr(0, 12)), 1);
        EXPECT_EQ(printed(sentence.substr(0, 12)), 1);
        EXPECT_EQ(printed("Porch"), 1);
        for (const std::string& n : names) {
            const bool long_ = n.find(fileName.substr(0, 12)) != std::string::npos || n.find(sentence.substr(0, 12)) != std::string::npos;
            if (long_ && layout.comboIndex > 0) {
                // Past the two-a-page layout, a long name ends in the ellipsis byte 0x85, which
                // shows it was cut.
                EXPECT_EQ(n.back(), '\x85') << n;
            }
        }
    }
}

// On Letter and on A4 printed to the sheet's edge, every layout and the blank sheet keep their
// pictures apart and inside the margins, the captions beside the two-a-page pictures whole,
// and every text at least 1/8 in from the sheet's foot; a list with nothing to print sets its
// lone footer level with the footers of the photo pages.
TEST(PhotosPrint, EveryLayoutFitsLetterAndA4PrintedToTheEdge)
{
    // Wide pictures fill their frames' width.
    fixture::ClaimDescription c = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(c, "Image.db");
    for (int i = 1; i <= 4; ++i)
        rows.push_back(photoRow(i, "Photo " + std::to_string(i), smallJpeg(800, 200)));
    mediatest::Mounted m(c);
    const struct {
        const char* name;
        double width, height, waste;
    } papers[] = {{"Letter", 8.5, 11, 0.25}, {"A4", 8.27, 11.69, 0}};
    for (const auto& p : papers) {
        report::JobSettings paper;
        paper.pageWidthIn = p.width;
        paper.pageHeightIn = p.height;
        paper.leftWaste = paper.topWaste = paper.rightWaste = paper.bottomWaste = p.waste;
        // Runs the form's body on a ReportJob with the chosen paper, instead of going through
        // printForm.
        const auto print = [&](TForm_PhotosPrint& form) {
            form.BeginItem();
            report::ReportJob job;
            job.settings = paper;
            job.OnPrint = [&](report::TBaseReport& r) { form.PrintBody(r); };
            return job.run();
        };
        // Content must stay within 0.5 in margins on both sides.
        const double left = 0.5, right = p.width - 0.5;
        std::optional<double> footerY;
        for (int comboIndex = 0; comboIndex < 4; ++comboIndex) {
            SCOPED_TRACE(std::string(p.name) + ", layout " + std::to_string(comboIndex + 1));
            TForm_PhotosPrint form;
            printAll(form, comboIndex);
            form.SE_BlkPhtoSht->setValue(1);
            const report::Document doc = print(form);
            ASSERT_GE(doc.pages.size(), 2u);
            for (const report::Page& page : doc.pages) {
                const auto pictures = picturesOf(page);
                for (std::size_t a = 0; a < pictures.size(); ++a) {
                    EXPECT_GE(pictures[a].x1, left - kEps);
                    EXPECT_LE(pictures[a].x2, right + kEps);
                    for (std::size_t b = 0; b < a; ++b)
                        EXPECT_TRUE(pictures[a].x1 >= pictures[b].x2 - kEps || pictures[b].x1 >= pictures[a].x2 - kEps
                                    || pictures[a].y1 >= pictures[b].y2 - kEps
                                    || pictures[b].y1 >= pictures[a].y2 - kEps)
                            << a << " over " << b;
                }
                for (const report::Recorded& r : report::recordPage(page)) {
                    if (r.kind != report::Recorded::Kind::Text && r.kind != report::Recorded::Kind::Line)
                        continue;
                    EXPECT_GE(std::min(r.x, r.x2), left - kEps) << r.describe();
                    EXPECT_LE(std::max(r.x, r.x2), right + kEps) << r.describe();
                    if (r.kind == report::Recorded::Kind::Text) {
                        // Baseline plus descent stays 1/8 in above the sheet's foot; on A4 that is
                        // at most 11.69 − 0.125 = 11.565 in.
                        EXPECT_LE(r.y + report::FontMetrics::descentIn(r.font), p.height - 0.125) << r.describe();
                        if (r.text == "page 1")
                            footerY = r.y;
                    }
                }
            }
            // The date and taker captions are checked only for the two- and four-a-page layouts.
            if (comboIndex <= 1) {
                EXPECT_TRUE(hasText(doc.pages[0], ": 3/7/09"));
                EXPECT_TRUE(hasText(doc.pages[0], ": C. Okafor"));
            }
        }
        SCOPED_TRACE(std::string(p.name) + ", nothing listed");
        TForm_PhotosPrint form;
        const report::Document doc = print(form);
        ASSERT_EQ(doc.pages.size(), 1u);
        const auto texts = report::recordedTexts(doc.pages[0]);
        const auto page = std::find_if(texts.begin(), texts.end(), [](const report::Recorded& t) { return t.text == "page 1"; });
        ASSERT_NE(page, texts.end());
        ASSERT_TRUE(footerY);
        // With nothing listed, the lone footer sits at the same height as the footers of photo
        // pages.
        EXPECT_NEAR(page->y, *footerY, kEps);
    }
}

TEST(PhotosPrint, OptionsRoundTripThroughABlobLeavingOutStartNumbersAndLayout)
{
    mediatest::Mounted m(claimWithPhotos(3));
    db::TTable store;
    // Opens Image.db from the mounted claim's folder and puts it in edit, so the Annotation field
    // can take the saved options.
    store.SetDatabaseName(m.claim.claimFolder.string());
    store.SetTableName("Image.db");
    store.Open();
    store.Edit();
    {
        TForm_PhotosPrint form;
        form.List.Src.Select(2);
        form.List.Include();   // selects "Photo 2", now at the remembered index
        // Deselects "Photo 2" and selects "Photo 1", so the second Include moves only "Photo 1".
        form.List.Src.Select(1, false);
        form.List.Src.Select(0);
        form.List.Include();
        form.SE_BlkPhtoSht->setValue(3);
        form.SE_PageStart->setValue(9);
        form.ComboBox1->setCurrentIndex(3);
        form.CheckBox1->setChecked(true);
        // Writes the options as ini text, with a [PhotoPrint] section, into the blob field.
        form.SaveOptions(store.FieldByName("Annotation"));
    }
    const QByteArray stored = store.FieldByName("Annotation").AsBytes();
    EXPECT_NE(stored.indexOf("[PhotoPrint]"), -1);
    // The checked CheckBox1 is stored as DSample=1.
    EXPECT_NE(stored.indexOf("DSample=1"), -1);

    TForm_PhotosPrint loaded;
    loaded.LoadOptions(store.FieldByName("Annotation"));
    // The saved order is restored: "Photo 3", then "Photo 1", with "Photo 2" left in Src.
    EXPECT_EQ(loaded.List.Dst.Texts(), (std::vector<std::string>{"Photo 3", "Photo 1"}));
    EXPECT_EQ(loaded.List.Src.Texts(), (std::vector<std::string>{"Photo 2"}));
    EXPECT_EQ(loaded.SE_BlkPhtoSht->value(), 3);
    EXPECT_TRUE(loaded.CheckBox1->isChecked());
    // Start numbers and layout are not stored, so they load as page start 1 and two images a page.
    EXPECT_EQ(loaded.SE_PageStart->value(), 1);
    EXPECT_EQ(loaded.ImagesPerPage(), 2);
    EXPECT_TRUE(loaded.Panel->ExcludeBtn->isEnabled());
    // Discards the edit, so Image.db is left as the claim defined it.
    store.Cancel();
}

}  // namespace
