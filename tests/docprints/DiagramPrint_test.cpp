/*
 * Tests TForm_DiagramPrint by printing rows of a mounted claim's Diags.db table and checking what
 * each report page records: text, positions, fonts, pictures and shapes. Each test builds a claim
 * description, adds rows with diagramRow and setField, and mounts it with mediatest::Mounted,
 * which must stay alive while printDiagram runs. Page 0 holds the diagram, and any later pages
 * hold the area calculations read from the row's calc blob. Other tests cover the stretch option's
 * storage, missing keys, and old diagram rows being left unchanged.
 */
#include "docprints/DiagramPrint.h"

#include "DemoMedia.h"
#include "MediaFixture.h"
#include "SketchFixture.h"

#include "platform/db/Table.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using fixture::blob;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;
using mediatest::containsText;
using mediatest::hasText;

namespace {

// Tolerance for comparing recorded positions and font sizes, which are doubles.
constexpr double kEps = 1e-6;

// A minimal Diags.db row; calc holds CRLF-separated lines in groups of name, dimensions and
// result. FontSize "3" with FontColor "2" prints Effective Squares with no rounding line, as the
// third case of the squares test shows. Tests change single fields with setField.
fixture::Record diagramRow(int id, const std::string& name, const std::string& calc)
{
    return {{"UniqueTransaction", integer(id)}, {"Description", text(name)}, {"Scale", integer(-6969)},
            {"PicX", integer(1)},           {"PicY", integer(1)},          {"Zoom", number(1)},
            {"VersionID", integer(1)},      {"calc", blob(calc)},          {"FontSize", text("3")},
            {"FontColor", text("2")}};
}

// Forwards to mounttest::setValue and moves the value in.
void setField(fixture::Record& r, const std::string& name, paradox::Value v) { mounttest::setValue(r, name, std::move(v)); }

// A fresh form for each call, keyed by the row's UniqueTransaction. The claim must already be
// mounted for the form to find the row.
report::Document printDiagram(int id)
{
    TForm_DiagramPrint form;
    form.Id = id;
    return mediatest::printForm(form);
}

// The right-hand footer text of a page ("Calculations-2", "page 1", ...): the last 10 pt bold
// text below the bottom margin.
std::string rightFooter(const report::Page& page)
{
    // Stays empty when no text matches; when several match, the last one recorded wins.
    std::string out;
    for (const report::Recorded& t : report::recordedTexts(page))
        if (t.y > 10.2 && t.font.bold && std::abs(t.font.sizePt - 10) < kEps)
            out = t.text;
    return out;
}

TEST(DiagramPrint, TitlesFollowTheirOwnUntitledRules)
{
    // One group: a name line, a dimensions line and a result line.
    const std::string calc = "Floor\r\n12 x 9\r\n108";
    struct Case {
        std::string name;
        bool onDiagramPage, onCalcPage;
    } cases[] = {
        {"Kitchen", true, true},
        {"Untitled Diagram", false, false},
        {"Untitled Diagram 2", false, true},
        {"untitled diagram", false, true},
    };
    // An exact "Untitled Diagram" is hidden on both pages, while the numbered and lower-case
    // variants are hidden only on the diagram page. This shows the two pages apply different
    // matching rules.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::ClaimDescription claim = mediatest::bareClaim();
        mediatest::rowsOf(claim, "Diags.db").push_back(diagramRow(1, c.name, calc));
        mediatest::Mounted m(claim);
        const report::Document doc = printDiagram(1);
        // A calc blob with a group adds exactly one calculation page after the diagram page.
        ASSERT_EQ(doc.pages.size(), 2u);
        const std::string spaced = TForm_DiagramPrint::LetterSpaced(c.name);
        EXPECT_EQ(hasText(doc.pages[0], spaced), c.onDiagramPage);
        EXPECT_EQ(hasText(doc.pages[1], spaced), c.onCalcPage);
        EXPECT_TRUE(hasText(doc.pages[1], "A R E A   C A L C U L A T I O N S"));
        EXPECT_TRUE(containsText(doc.pages[0], "Ruruzivo DID/"));
        EXPECT_TRUE(containsText(doc.pages[1], "CALCS-1/"));
        // A single calculation page has a footer with no page number.
        EXPECT_EQ(rightFooter(doc.pages[1]), "Calculations");
    }
    // Each character, spaces included, is upper-cased and followed by a space, so the one space in
    // "Area calc" becomes three spaces between the words.
    EXPECT_EQ(TForm_DiagramPrint::LetterSpaced("Area calc"), "A R E A   C A L C ");
}

TEST(DiagramPrint, CalculationPagesBreakAtEightLinesLeftAndNumberTheirFooters)
{
    fixture::ClaimDescription claim = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(claim, "Diags.db");
    // This row has no complete group and gets no calculation page, as the check on its page count
    // shows.
    rows.push_back(diagramRow(1, "Nothing", "\r\nx\r\ny"));   // three lines, the first empty
    // One line a group at 12 pt: 30 groups fit on one page, 60 need more.
    std::string calc;
    for (int i = 1; i <= 60; ++i)
        calc += "Group " + std::to_string(i) + "\r\n" + std::to_string(i) + " x 10\r\n" + std::to_string(i * 10) + "\r\n";
    rows.push_back(diagramRow(2, "Many", calc));
    mediatest::Mounted m(claim);

    EXPECT_EQ(printDiagram(1).pages.size(), 1u);

    const report::Document doc = printDiagram(2);
    ASSERT_GE(doc.pages.size(), 3u);
    // The first page is the diagram; every later page is a calculation page.
    const std::size_t calcPages = doc.pages.size() - 1;
    int groups = 0;
    for (std::size_t p = 1; p < doc.pages.size(); ++p) {
        SCOPED_TRACE(p);
        // Calculation pages are numbered from 1, so document page 1 reads "Calculations-1" once
        // there is more than one.
        const std::string expected = calcPages == 1 ? "Calculations" : "Calculations-" + std::to_string(p);
        EXPECT_EQ(rightFooter(doc.pages[p]), expected);
        double lowest = 0;
        for (const report::Recorded& t : report::recordedTexts(doc.pages[p]))
            if (t.text.rfind("Group ", 0) == 0) {
                ++groups;
                lowest = std::max(lowest, t.y);
            }
        // A group starts only with at least 8 lines left; the totals block follows the last.
        if (p + 1 < doc.pages.size()) {
            // With 0.16 per line, seven more lines need 1.12 below the last group name, up to the
            // 10.2 limit used by rightFooter.
            EXPECT_GT(10.2 - lowest, 7 * 0.16);
        }
    }
    EXPECT_EQ(groups, 60);
    EXPECT_TRUE(hasText(doc.pages.back(), "Computed Area"));
    EXPECT_TRUE(hasText(doc.pages.back(), "18300.00"));
}

TEST(DiagramPrint, SquaresRoundByTheRowsBundleStepAndDirection)
{
    const std::string calc = "Roof\r\n25 x 50\r\n1250";
    struct Case {
        bool squares;
        const char *fontSize, *fontColor;
        std::vector<std::string> rows;   // label, value pairs
        const char* absent;
    } cases[] = {
        {true, "0", "0",
         {"Computed Area", "1250.00", "Computed Squares", "12.50", "Waste %", "10.00", "Effective Squares", "13.75",
          "Squares Rounded Down To Nearest 1/4 Bundle", "13.75"},
         nullptr},
        {true, "0", "1", {"Squares Rounded Up To Nearest 1/4 Bundle", "14.00"}, nullptr},
        {true, "3", "2", {"Effective Squares", "13.75"}, "Squares Rounded"},
        {true, "3", "1", {"Squares Rounded Up To Nearest Full Bundle", "14.00"}, nullptr},
        {true, "2", "0", {"Squares Rounded Down To Nearest 1/2 Bundle", "13.50"}, nullptr},
        {false, "0", "1", {"Computed Area", "1250.00", "Effective Area", "1375.00"}, "Computed Squares"},
    };
    for (const Case& c : cases) {
        // FontSize appears to choose the rounding step ("0" quarter, "2" half, "3" full bundle),
        // FontColor the direction ("0" down, "1" up, "2" none).
        SCOPED_TRACE(std::string(c.fontSize) + c.fontColor + (c.squares ? " squares" : " area"));
        fixture::ClaimDescription claim = mediatest::bareClaim();
        // Effective area without squares is 1250 * 1.10 = 1375.00.
        fixture::Record r = diagramRow(1, "Roof", calc);
        setField(r, "Fl/Sq", logical(c.squares));
        setField(r, "waste", number(10));
        setField(r, "FontSize", text(c.fontSize));
        setField(r, "FontColor", text(c.fontColor));
        mediatest::rowsOf(claim, "Diags.db").push_back(r);
        mediatest::Mounted m(claim);
        const report::Document doc = printDiagram(1);
        ASSERT_EQ(doc.pages.size(), 2u);
        const auto texts = report::recordedTexts(doc.pages[1]);
        // rows alternates label and value, so it is walked two entries at a time.
        for (std::size_t i = 0; i + 1 < c.rows.size(); i += 2) {
            // The value sits on the label's line.
            const auto label = std::find_if(texts.begin(), texts.end(),
                                            [&](const report::Recorded& t) { return t.text == c.rows[i]; });
            ASSERT_NE(label, texts.end()) << c.rows[i];
            const bool found = std::any_of(texts.begin(), texts.end(), [&](const report::Recorded& t) {
                // Same baseline within kEps means the value shares the label's line.
                return t.text == c.rows[i + 1] && std::abs(t.y - label->y) < kEps;
            });
            EXPECT_TRUE(found) << c.rows[i] << " " << c.rows[i + 1];
        }
        if (c.absent) {
            EXPECT_FALSE(containsText(doc.pages[1], c.absent));
        }
    }
}

TEST(DiagramPrint, OldDiagramsAreReplayedOrNotedAndTheirRowsStayAsStored)
{
    fixture::ClaimDescription claim = mediatest::bareClaim();
    mediatest::rowsOf(claim, "Diags.db") = fixture::diagramRows();
    mediatest::Mounted m(claim);
    // Reads the stored fields straight from the table, so a print that wrote back to the row would
    // change the string.
    const auto snapshot = [&](int key) {
        db::TTable t;
        t.SetDatabaseName(m.claim.claimFolder.string());
        t.SetTableName("Diags.db");
        t.Open();
        // FindKey positions the table on the row with this key; it fails if the key is absent.
        EXPECT_TRUE(t.FindKey({db::Variant(key)}));
        std::string out;
        for (const char* f : {"DiagramBlob", "Scale", "PicX", "PicY", "Zoom", "FontSize", "FontColor", "Orientation"})
            out += t.FieldByName(f).AsString() + "|";
        return out;
    };
    struct Case {
        int key;
        bool replayed;
    } cases[] = {{fixture::kOldDiagram, true}, {fixture::kOldDiagramZoom2, true}, {fixture::kDamagedOldDiagram, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string before = snapshot(c.key);
        const report::Document doc = printDiagram(c.key);
        ASSERT_GE(doc.pages.size(), 1u);
        // A damaged old diagram prints a note instead of being replayed; replayed ones show their
        // content.
        const bool noted = containsText(doc.pages[0], "earlier diagram editor");
        EXPECT_EQ(noted, !c.replayed);
        if (c.replayed) {
            EXPECT_TRUE(hasText(doc.pages[0], "GARAGE"));
        }
        EXPECT_EQ(snapshot(c.key), before);
    }
}

TEST(DiagramPrint, AMissingKeyShowsTheDiagramFormsBoxAndPrintsNothing)
{
    fixture::ClaimDescription claim = mediatest::bareClaim();
    mediatest::rowsOf(claim, "Diags.db").push_back(diagramRow(1, "Kitchen", "a\r\nb\r\n1"));
    mediatest::Mounted m(claim);
    // Key 77 is not in the table.
    const report::Document doc = printDiagram(77);
    // The failed lookup raises exactly one dialog, and the pages it returns record nothing.
    ASSERT_EQ(m.dialogs.messages.size(), 1u);
    EXPECT_NE(m.dialogs.messages[0].text.find("Cannot access FindKey"), std::string::npos);
    for (const report::Page& page : doc.pages)
        EXPECT_TRUE(report::recordPage(page).empty());
}

TEST(DiagramPrint, PicturesArrowsCommentsAndTheEmptySketch)
{
    fixture::ClaimDescription claim = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(claim, "Diags.db");
    fixture::Record picture = diagramRow(1, "Garage plan", "");
    setField(picture, "VersionID", integer(2));
    setField(picture, "ImageData", blob(fixture::demoPhotoJpeg(700, 350, "plan")));
    setField(picture, "Orientation", text("North"));
    setField(picture, "Comment", blob("Measured at the eaves."));
    rows.push_back(picture);
    fixture::Record broken = diagramRow(2, "Broken plan", "");
    setField(broken, "VersionID", integer(2));
    setField(broken, "ImageData", blob("not a picture"));
    rows.push_back(broken);
    fixture::Record empty = diagramRow(3, "Empty", "");
    rows.push_back(empty);
    mediatest::Mounted m(claim);
    // A global the form reads to find media files; it is cleared at the end so later tests do not
    // see it.
    DatabaseFolderPath = m.claim.databaseFolder.string();

    {
        // No arrow file: the orientation text prints without it.
        const report::Document doc = printDiagram(1);
        const auto pictures = mediatest::picturesOf(doc.pages[0]);
        ASSERT_EQ(pictures.size(), 1u);
        // The 700 x 350 image prints at 7 by 3.5, keeping its 2:1 shape.
        EXPECT_NEAR(pictures[0].x2 - pictures[0].x1, 7, kEps);
        EXPECT_NEAR(pictures[0].y2 - pictures[0].y1, 3.5, kEps);
        EXPECT_TRUE(hasText(doc.pages[0], "North"));
        EXPECT_TRUE(hasText(doc.pages[0], "Measured at the eaves."));
    }
    {
        // Once the media database files exist, the arrow prints as a second picture.
        fixture::writeMediaDatabaseFiles(m.claim.databaseFolder);
        const report::Document doc = printDiagram(1);
        const auto pictures = mediatest::picturesOf(doc.pages[0]);
        ASSERT_EQ(pictures.size(), 2u);
        // Page width minus the 0.5 margin minus a 0.1 inset: 8.5 - 0.5 - 0.1 = 7.9.
        EXPECT_NEAR(pictures[1].x2, 8.5 - 0.5 - 0.1, kEps);
    }
    {
        const report::Document doc = printDiagram(2);
        // Unreadable image bytes print a message in place of a picture.
        EXPECT_TRUE(containsText(doc.pages[0], "Picture cannot be printed:"));
        EXPECT_TRUE(mediatest::picturesOf(doc.pages[0]).empty());
    }
    {
        // An empty sketch: the 50 x 50 dot grid, and six ruled lines for a comment.
        const report::Document doc = printDiagram(3);
        const auto texts = mediatest::textsOf(doc.pages[0]);
        // 50 x 50 = 2500 dots.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "."), 2500);
    }
    DatabaseFolderPath.clear();
}

TEST(DiagramPrint, TheStretchOptionIsStoredAsTrueOrFalseAndAPictureDiagramAlwaysStretches)
{
    fixture::ClaimDescription claim = mediatest::bareClaim();
    mediatest::rowsOf(claim, "Diags.db").push_back(diagramRow(1, "Kitchen", ""));
    fixture::Record picture = diagramRow(2, "Picture", "");
    setField(picture, "VersionID", integer(2));
    mediatest::rowsOf(claim, "Diags.db").push_back(picture);
    mediatest::Mounted m(claim);
    for (const int id : {1, 2}) {
        TForm_DiagramPrint shown;
        shown.Id = id;
        shown.CB_Stretch->setChecked(false);
        // A VersionID 1 row leaves the box as set and enabled; a VersionID 2 picture row forces it
        // checked and disabled.
        shown.FormShow();
        EXPECT_EQ(shown.CB_Stretch->isChecked(), id == 2);
        EXPECT_EQ(shown.CB_Stretch->isEnabled(), id == 1);
    }
    db::TTable store;
    store.SetDatabaseName(m.claim.claimFolder.string());
    store.SetTableName("Diags.db");
    store.Open();
    // Edit lets SaveOptions write the Comment field; Cancel at the end discards the change.
    store.Edit();
    TForm_DiagramPrint form;
    for (const bool on : {false, true}) {
        form.CB_Stretch->setChecked(on);
        form.SaveOptions(store.FieldByName("Comment"));
        EXPECT_NE(store.FieldByName("Comment").AsBytes().indexOf(on ? "CB_Stretch=TRUE" : "CB_Stretch=FALSE"), -1);
        TForm_DiagramPrint loaded;
        // Starting from the opposite state proves LoadOptions reads the stored value.
        loaded.CB_Stretch->setChecked(!on);
        loaded.LoadOptions(store.FieldByName("Comment"));
        EXPECT_EQ(loaded.CB_Stretch->isChecked(), on);
    }
    store.Cancel();
}

}  // namespace

// The demo's floor plan as it goes to paper: every object of its sketch (room, column, label,
// wall line and dimension) lands inside the drawing square, the label inside its room, and the
// dimension reads upright. The sketch was never shown, so its label's box was never laid out.
TEST(DiagramPrint, EverySketchObjectLandsInsideTheDrawingSquare)
{
    mediatest::Mounted m(fixture::demoClaim());
    const report::Document doc = printDiagram(1);
    ASSERT_FALSE(doc.pages.empty());
    const report::Page& page = doc.pages[0];
    // Margins 0.5, the claim header's 1.21: the square's side is 8.5 - 1 - 0.5.
    const double T = 0.5 + 1.21, DL = 0.75, DT = T + 0.3, D = 7.0, S = 7.5;

    // Text records carry one point, so their y is checked twice; shapes check both corners.
    const auto expectInside = [&](const report::Recorded& r) {
        SCOPED_TRACE(r.describe());
        const bool text = r.kind == report::Recorded::Kind::Text;
        for (const double x : {r.x, r.x2})
            EXPECT_TRUE(x >= DL - kEps && x <= DL + D + kEps);
        for (const double y : {r.y, text ? r.y : r.y2})
            EXPECT_TRUE(y >= DT - kEps && y <= DT + D + kEps);
    };
    // The shapes between the header and the comment box are the sketch's.
    int shapes = 0;
    for (const report::Recorded& r : report::recordPage(page))
        if (r.kind != report::Recorded::Kind::Text && std::min(r.y, r.y2) > T && std::max(r.y, r.y2) < T + S) {
            ++shapes;
            expectInside(r);
        }
    EXPECT_GE(shapes, 5);   // room, column, wall, dimension line and its marks
    // The dimension over the room reads the kitchen's length.
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::AreaDescription& kitchen = *fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Kitchen");
    // The dimension reads the kitchen's whole M1 value in feet, followed by zero inches.
    const std::string length = std::to_string(int(fixture::fieldNumber(kitchen.sections.front(), "M1"))) + "' 0\"";
    for (const std::string& name : {std::string("Kitchen"), length}) {
        std::optional<report::Recorded> found;
        for (const report::Recorded& r : report::recordedTexts(page))
            if (r.text == name)
                found = r;
        ASSERT_TRUE(found) << name << "\n" << report::describePage(page);
        expectInside(*found);
        EXPECT_EQ(found->font.rotationDeg, 0) << name;
    }

    report::Recorded room, label;
    for (const report::Recorded& r : report::recordPage(page)) {
        // The last rectangle found inside the square is taken as the room.
        if (r.kind == report::Recorded::Kind::Rectangle && r.y > DT - kEps && r.y2 < DT + D)
            room = r;
        if (r.kind == report::Recorded::Kind::Text && r.text == "Kitchen")
            label = r;
    }
    // An empty text means no "Kitchen" label was recorded.
    ASSERT_FALSE(label.text.empty());
    EXPECT_GT(label.x, room.x);
    EXPECT_LT(label.x2, room.x2);
    EXPECT_GT(label.y, room.y);
    EXPECT_LT(label.y, room.y2);
}
