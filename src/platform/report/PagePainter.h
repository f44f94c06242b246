// The one routine that draws a page of the page model. Printer, preview, PDF, PostScript and
// PNG output all call it, so they cannot drift apart.
#pragma once

#include "platform/report/PageModel.h"

class QPainter;

namespace report {

// Draws `page` with its top-left corner at the painter's origin, one inch being the painter
// device's logical dots per inch. Leaves the page background to the caller (paper is white;
// an image target should be filled first) and restores the painter's state afterwards.
void paintPage(const Page &page, QPainter &painter);

}  // namespace report
