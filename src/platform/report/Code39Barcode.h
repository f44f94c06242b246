// A Code 39 barcode drawn on a report page as filled bars (vectors, sharp on every output).
// Encoding is zint's; in extended (full-ASCII) mode any 7-bit character can be encoded, else
// only Code 39's own 43 characters. Text that cannot be encoded throws ReportError (Usage).
#pragma once

#include <string>
#include <vector>

namespace report {

class TBaseReport;

class Code39Barcode {
public:
    void setText(const std::string &cp1252) { m_text = cp1252; m_bars.reset(); }
    void setExtended(bool on) { m_extended = on; m_bars.reset(); }
    void setBarHeight(double inches) { m_barHeight = inches; }
    // Width of the narrow bar; the wide bars keep the code's ratio to it.
    void setBarWidth(double inches) { m_barWidth = inches; m_bars.reset(); }

    double barHeight() const { return m_barHeight; }
    // Total width of the bars, start and stop characters included, in inches.
    double width() const;
    // Draws the bars with their top-left corner at (x, top), in black; leaves the brush as it was.
    void print(TBaseReport &report, double x, double top) const;

private:
    struct Bars {
        std::vector<std::pair<double, double>> bars;   // left, width, in narrow-bar units
        double width = 0;
        void reset() { bars.clear(); width = 0; }
    };
    const Bars &bars() const;

    std::string m_text;
    bool m_extended = true;
    double m_barHeight = 0.5;
    double m_barWidth = 0.01;
    mutable Bars m_bars;
};

}  // namespace report
