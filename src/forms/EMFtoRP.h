// Enhanced metafiles replayed onto report pages: the rich-text pages and the page header
// template (page images at a fixed resolution, placed at the page's top-left corner) and the
// drawings the estimate print places at a spot of the page. The picture's records become the
// report's drawing calls in inches through the recorded-drawing layer, read with the page-image
// rules (EmfReadOptions in platform/metafile/EmfReader.h).
//
// Every replay starts from a fresh state and from the report set to Arial 10, a white solid
// brush, a thin black solid pen, black text on white, transparent text background; afterwards the
// report's font, pen, brush, colours and text background are those it had before. A damaged
// picture draws what comes before the damage, then shows an information box with the reason and
// " EMFtoRP EnumEnhMetaFile Error"; the caller goes on. Not re-entrant; UI thread.
#pragma once

#include <QByteArray>

namespace metafile {
struct Metafile;
}
namespace report {
class TBaseReport;
}

namespace forms {

// Four integers, as the callers pass rectangles.
struct TEmfRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Emf: the metafile's bytes. DpiX, DpiY: its units per inch; TargetRect, ResX and ResY are
// accepted and not used (callers pass 600 and 600 for the 600-dpi page images).
void PlayEmfOnReport(report::TBaseReport &Report, const QByteArray &Emf, TEmfRect TargetRect, double DpiX,
                     double DpiY, int ResX, int ResY);

// As above, the drawing's origin at Placement.Right, Placement.Bottom in ten-thousandths of an
// inch from the page's top-left corner (Left and Top are not used).
void PlayEmfOnReportScreen(report::TBaseReport &Report, const QByteArray &Emf, TEmfRect Placement, double DpiX,
                           double DpiY, int ResX, int ResY);

// The same for a drawing recorded in device units (MetafileCanvas), as the floor shapes are:
// its commands take the place of the metafile's records.
void PlayEmfOnReport(report::TBaseReport &Report, const metafile::Metafile &Drawing, TEmfRect TargetRect,
                     double DpiX, double DpiY, int ResX, int ResY);
void PlayEmfOnReportScreen(report::TBaseReport &Report, const metafile::Metafile &Drawing, TEmfRect Placement,
                           double DpiX, double DpiY, int ResX, int ResY);

// A page image of the rich-text prints: PlayEmfOnReport at 600 dpi; anything it throws shows
// an information box with the message and " ReportPrint RSOnPrint Error", and printing goes on.
void PrintEmfPage(report::TBaseReport &Report, const QByteArray &Emf, int Width, int Height);

}  // namespace forms
