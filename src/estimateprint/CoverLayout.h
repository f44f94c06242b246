// The cover page kit the estimate prints share: the title, the framed blocks with their shaded
// title bars, rows of label and value texts, the building facts, the cover sketch (a sketch, a
// picture or a dot grid to sketch on by hand) and the comments that shrink from 10 to 8 point
// to fit their block. What differs between the covers (font, shade, block list, warnings,
// positions) is passed in as data; each print lays out its own blocks' contents.
//
// Positions are report inches from the page's top-left corner; T is the top margin in force.
// Texts are cp1252. UI thread only.
#pragma once

#include "platform/report/TBaseReport.h"

#include <string>
#include <vector>

namespace db {
class TTable;
}

namespace estimateprint {

// The band above the first block that holds the title, and the height of a block's title bar.
inline constexpr double kCoverTitleBand = 0.4;
inline constexpr double kCoverBar = 0.26;

struct CoverStyle {
    std::string fontName = "Arial";
    // The grey of the title bars, percent (0 white).
    int shade = 0;
};

// One framed block of the page, top to bottom in list order. Height 0: not printed, no room.
// Split draws a line down the page's centre below the bar (facts left, sketch right).
struct CoverBlock {
    std::string title;
    double height = 0;
    bool split = false;
};

// The title: Description upper-cased, 20 point bold, centred on the page, baseline T + 0.15.
void PrintCoverTitle(report::TBaseReport& Report, const std::string& Description, const CoverStyle& Style);

// The outline, shaded title bar, centred 16 point title (its bottom 0.01 in above the bar's
// lower edge) and split line of each printed block, stacked from T + 0.4. Returns each block's
// top, in list order (a block of height 0 gets the top the next one starts at). Leaves the fill
// white and the font at Style's 16 point.
std::vector<double> PrintCoverFrames(report::TBaseReport& Report, const std::vector<CoverBlock>& Blocks,
                                     const CoverStyle& Style);

// The grey of a title bar: each of red, green and blue 255 x (100 - Shade) div 100.
report::Rgb CoverBarGrey(int Shade);

enum class CoverAlign { Left, Right, Center };
// Text whose bottom edge (not its baseline) lies on Y.
void PrintBottomAligned(report::TBaseReport& Report, double X, double Y, const std::string& Text,
                        CoverAlign Align = CoverAlign::Left);

// The font height the cover rows are spaced by: the point size in inches (a line of text is
// taller; the blocks' heights were made for this spacing).
double CoverFontHeight(const report::TBaseReport& Report);
// The height of a block of Rows rows of 10-point text spaced as CoverRows spaces them with a
// 0.07 gap, never below Minimum: a block whose rows outgrow its set height grows with them.
double CoverBlockHeight(double Minimum, int Rows);

// The rows of a block in the report's current font: the first at BlockTop + bar + FontHeight +
// 0.05, each further row FontHeight + Gap lower. With BottomAligned a row's y is the bottom edge
// of its texts, else their baseline.
class CoverRows {
public:
    CoverRows(report::TBaseReport& Report, double BlockTop, double FontHeight, double Gap, bool BottomAligned);
    double y() const { return m_y; }
    void left(double X, const std::string& Text);
    void right(double X, const std::string& Text);
    void center(double X, const std::string& Text);
    void next() { m_y += m_step; }

private:
    void print(double X, const std::string& Text, CoverAlign Align);
    report::TBaseReport& m_report;
    double m_y;
    double m_step;
    bool m_bottom;
};

// A label and its value.
struct CoverFact {
    std::string label;
    std::string value;
};
// The building facts of the estimate row, in print order, leaving out the null fields: the
// building, foundation, walls and roof as text, the age and counts with one decimal.
std::vector<CoverFact> BuildingFacts(db::TTable& Estimate);

// The cover sketch in the box (Left, Top, Width x Height): the diagram DiagramId of Diagrams
// (the claim's "DIAGS.DB"), loaded through the diagram form and drawn in the square of side
// min(Width, Height) centred across the box; with Pictures, a picture row (VersionID above 1) is
// drawn fitted into the box from its top-left corner instead, and a picture that cannot be read
// leaves the box empty. A diagram that is not there (-1: none chosen) gives the dot grid. The
// sketch is clipped to its square, so no label of it runs into the block's title bar.
// DatabaseName is the folder the diagram form opens "Diags.db" in.
void PrintCoverSketch(report::TBaseReport& Report, db::TTable* Diagrams, int DiagramId,
                      const std::string& DatabaseName, double Left, double Top, double Width, double Height,
                      bool Pictures);
// The building information block whose frame tops at BlockTop: the building facts of Estimate
// down its left half from L (labels at L + 0.1, values at L + 1.6, rows spaced as CoverRows with
// a 0.07 gap), and the cover sketch (as PrintCoverSketch) in the right half from C + 0.1 and
// SketchTop, W / 2 - 0.2 wide and SketchHeight high. Leaves Style's font at 10 point.
void PrintCoverBuildingInfo(report::TBaseReport& Report, db::TTable& Estimate, db::TTable* Diagrams, int DiagramId,
                            double L, double C, double W, double BlockTop, double SketchTop, double SketchHeight,
                            bool Pictures, const CoverStyle& Style);
// 20 rows of 30 full stops, bottom-aligned, spread over the box's width and height.
void PrintDotGrid(report::TBaseReport& Report, double Left, double Top, double Width, double Height);

// The comments block: Notes wrapped between Left and Right in Style's font at 10 point, or at 8
// point when they need more lines than the block holds; when even 8 point is too large, Warning
// is shown (its first "%d" the lines needed, its second the lines that fit) and the notes are cut
// to the lines that fit. Rows are bottom-aligned from BlockTop + bar + CoverFontHeight + 0.05, a
// line height apart. Leaves the font at 10 point.
void PrintCoverComments(report::TBaseReport& Report, const std::string& Notes, double Left, double Right,
                        double BlockTop, double BlockHeight, const CoverStyle& Style, const std::string& Warning);

// Warning with each "%d" replaced by the next of Numbers.
std::string FormatCounts(const std::string& Warning, std::initializer_list<int> Numbers);

}  // namespace estimateprint
