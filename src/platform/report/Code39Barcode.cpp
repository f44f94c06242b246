#include "platform/report/Code39Barcode.h"

#include "platform/report/ReportError.h"
#include "platform/report/TBaseReport.h"

#include <algorithm>
#include <memory>
#include <zint.h>

namespace report {

const Code39Barcode::Bars &Code39Barcode::bars() const
{
    if (m_bars.width > 0)
        return m_bars;
    if (m_text.empty())
        throw ReportError(ReportError::Kind::Usage, "a barcode needs a text");
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol)
        throw ReportError(ReportError::Kind::Usage, "cannot make a barcode");
    symbol->symbology = m_extended ? BARCODE_EXCODE39 : BARCODE_CODE39;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(m_text.data()), int(m_text.size()));
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector)
        throw ReportError(ReportError::Kind::Usage,
                          "\"" + m_text + "\" cannot be drawn as a Code 39 barcode: " + symbol->errtxt);
    // zint's vector units are arbitrary; the narrowest bar is one narrow-bar width.
    double minX = 1e300, maxX = -1e300, narrow = 1e300;
    for (auto *r = symbol->vector->rectangles; r; r = r->next) {
        minX = std::min<double>(minX, r->x);
        maxX = std::max<double>(maxX, r->x + r->width);
        narrow = std::min<double>(narrow, r->width);
    }
    if (!(narrow > 0) || maxX <= minX)
        throw ReportError(ReportError::Kind::Usage, "\"" + m_text + "\" gave no barcode");
    m_bars.reset();
    for (auto *r = symbol->vector->rectangles; r; r = r->next)
        m_bars.bars.emplace_back((r->x - minX) / narrow, r->width / narrow);
    std::sort(m_bars.bars.begin(), m_bars.bars.end());
    m_bars.width = (maxX - minX) / narrow;
    return m_bars;
}

double Code39Barcode::width() const { return bars().width * m_barWidth; }

void Code39Barcode::print(TBaseReport &report, double x, double top) const
{
    const Bars &b = bars();
    const BrushSpec saved = report.Brush();
    report.SetBrushColor(kBlack);
    report.SetBrushStyle(BrushStyle::Solid);
    for (const auto &[left, w] : b.bars)
        report.FillRect(x + left * m_barWidth, top, x + (left + w) * m_barWidth, top + m_barHeight);
    report.SetBrushSpec(saved);
}

}  // namespace report
