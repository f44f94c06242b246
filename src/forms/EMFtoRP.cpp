/*
 * Replays an enhanced metafile onto a report, given either as raw bytes or as an already recorded
 * drawing. Each public entry calls play, which runs the work inside withReportState.
 * withReportState saves the report's font, pen, brush, background colour and text background mode,
 * resets the report to fixed defaults, and runs the drawing. It then resets again and restores the
 * saved values, whether the drawing returned or threw. A damage text or metafile error is shown in
 * an information box after restoring; any other exception reaches the caller after restoring.
 */
#include "forms/EMFtoRP.h"

#include "platform/metafile/EmfReader.h"
#include "platform/metafile/Metafile.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/Dialogs.h"

#include <exception>
#include <string>

namespace forms {

namespace {

void showInformation(const std::string &text)
{
    ui::messageBox(text, "Information", ui::Icon::Information, ui::Buttons::Ok);
}

// Puts every state a replay reads at a known value, so one replay's leftover pen or brush never
// reaches the next. restore calls it first, so any state the saved specs do not cover ends at
// these defaults.
void resetReport(report::TBaseReport &r)
{
    r.SetFontSpec(report::FontSpec{});
    r.SetBrushColor(report::kWhite);
    r.SetBrushStyle(report::BrushStyle::Solid);
    r.SetPenColor(report::kBlack);
    r.SetPenStyle(report::PenStyle::Solid);
    r.SetPenWidth(1);
    r.SetPenMode(report::PenMode::Copy);
    r.SetBackgroundColor(report::kWhite);
    r.SetTextBKMode(report::TextBKMode::Transparent);
}

// Runs `draw` between the report's reset and the restoring of its state; a failure text it
// returns is shown afterwards.
template <typename Draw>
void withReportState(report::TBaseReport &r, Draw draw)
{
    const report::FontSpec font = r.Font();
    const report::PenSpec pen = r.Pen();
    const report::BrushSpec brush = r.Brush();
    const report::Rgb background = r.BackgroundColor();
    const report::TextBKMode textBk = r.GetTextBKMode();
    auto restore = [&] {
        resetReport(r);
        r.SetFontSpec(font);
        r.SetPenSpec(pen);
        r.SetBrushSpec(brush);
        r.SetBackgroundColor(background);
        r.SetTextBKMode(textBk);
    };
    resetReport(r);

    // An empty text means success; draw returns the picture's damage reason or an empty string.
    std::string failure;
    try {
        failure = draw();
    } catch (const metafile::MetafileError &e) {
        failure = e.what();
    } catch (...) {
        restore();
        throw;
    }

    // Restored before the box is shown, so the report is back in its earlier state while the modal
    // box waits.
    restore();
    if (!failure.empty())
        showInformation(failure + " EMFtoRP EnumEnhMetaFile Error");
}

void checkResolution(double dpiX, double dpiY)
{
    // Written as !(x > 0) so a NaN resolution is rejected too, which x <= 0 would let through; the
    // throw becomes an information box through withReportState.
    if (!(dpiX > 0) || !(dpiY > 0))
        throw metafile::MetafileError("the picture's resolution is not positive");
}

void play(report::TBaseReport &r, const QByteArray &emf, double dpiX, double dpiY, double offsetX, double offsetY)
{
    withReportState(r, [&]() -> std::string {
        checkResolution(dpiX, dpiY);
        metafile::EmfReadOptions options;
        options.pageImageRules = true;
        // The vertical resolution sets the reader's units per inch; the horizontal one reaches the
        // replay only through the placement.
        options.unitsPerInch = dpiY;
        // Reading stops at the first damaged record; the records before it are still drawn, and
        // picture.damage carries the reason back to withReportState.
        options.stopAtDamage = true;
        const metafile::EmfPicture picture = metafile::readEmf(emf, options);
        metafile::replay(picture.drawing, metafile::Placement::atResolution(dpiX, dpiY, offsetX, offsetY), r);
        return picture.damage;
    });
}

void play(report::TBaseReport &r, const metafile::Metafile &drawing, double dpiX, double dpiY, double offsetX,
          double offsetY)
{
    withReportState(r, [&]() -> std::string {
        checkResolution(dpiX, dpiY);
        metafile::replay(drawing, metafile::Placement::atResolution(dpiX, dpiY, offsetX, offsetY), r);
        return {};
    });
}

}  // namespace

void PlayEmfOnReport(report::TBaseReport &Report, const QByteArray &Emf, TEmfRect, double DpiX, double DpiY, int, int)
{
    play(Report, Emf, DpiX, DpiY, 0, 0);
}

void PlayEmfOnReportScreen(report::TBaseReport &Report, const QByteArray &Emf, TEmfRect Placement, double DpiX,
                           double DpiY, int, int)
{
    // Ten-thousandths of an inch: Right 15000 and Bottom 2500 place the origin 1.5 in right of and
    // 0.25 in below the page's top-left corner.
    play(Report, Emf, DpiX, DpiY, Placement.Right / 10000.0, Placement.Bottom / 10000.0);
}

void PlayEmfOnReport(report::TBaseReport &Report, const metafile::Metafile &Drawing, TEmfRect, double DpiX,
                     double DpiY, int, int)
{
    play(Report, Drawing, DpiX, DpiY, 0, 0);
}

void PlayEmfOnReportScreen(report::TBaseReport &Report, const metafile::Metafile &Drawing, TEmfRect Placement,
                           double DpiX, double DpiY, int, int)
{
    play(Report, Drawing, DpiX, DpiY, Placement.Right / 10000.0, Placement.Bottom / 10000.0);
}

void PrintEmfPage(report::TBaseReport &Report, const QByteArray &Emf, int Width, int Height)
{
    try {
        // Width and Height only fill the unused target rectangle. The catch also sees anything
        // withReportState rethrew after restoring the report.
        PlayEmfOnReport(Report, Emf, TEmfRect{0, 0, Width, Height}, 600, 600, 600, 600);
    } catch (const std::exception &e) {
        showInformation(std::string(e.what()) + " ReportPrint RSOnPrint Error");
    }
}

}  // namespace forms
