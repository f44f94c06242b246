// A claim mounted for the media print tests: the claim's tables from a fixture, the page
// header's claims row and phone book from fakes, and a report job that runs one form's body.
#pragma once

#include "FixtureRows.h"
#include "MountedClaim.h"
#include "ReportFakes.h"

#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/RecordingDialogs.h"
#include "printbase/QUEPrint.h"

#include <string>
#include <vector>

namespace mediatest {

using fixture::rowsOf;

// A claim with only the tables a test gives it (besides the claims row).
inline fixture::ClaimDescription bareClaim()
{
    fixture::ClaimDescription c;
    c.claim = {{"ClaimID", fixture::integer(1001)}, {"ClaimNumber", fixture::text("CL-2024-0117")},
               {"PolicyNumber", fixture::text("HO-5512-0931")}};
    return c;
}

struct Mounted {
    explicit Mounted(const fixture::ClaimDescription& c) : claim(c) {}
    ui::RecordingDialogs dialogs;
    mounttest::MountedClaim claim;
    reporttest::FakeClaim fakes;
};

// The pages a form's body prints, begun and ended as the print driver does.
inline report::Document printForm(TForm_QUEPrint& form)
{
    form.BeginItem();
    report::ReportJob job;
    job.OnPrint = [&](report::TBaseReport& r) { form.PrintBody(r); };
    report::Document doc = job.run();
    form.EndItem();
    return doc;
}

inline std::vector<std::string> textsOf(const report::Page& page)
{
    std::vector<std::string> out;
    for (const report::Recorded& t : report::recordedTexts(page))
        out.push_back(t.text);
    return out;
}

inline bool hasText(const report::Page& page, const std::string& text)
{
    for (const report::Recorded& t : report::recordedTexts(page))
        if (t.text == text)
            return true;
    return false;
}

inline bool containsText(const report::Page& page, const std::string& part)
{
    for (const report::Recorded& t : report::recordedTexts(page))
        if (t.text.find(part) != std::string::npos)
            return true;
    return false;
}

inline std::vector<report::Recorded> imagesOf(const report::Page& page)
{
    std::vector<report::Recorded> out;
    for (const report::Recorded& r : report::recordPage(page))
        if (r.kind == report::Recorded::Kind::Image)
            out.push_back(r);
    return out;
}

// The pictures a page draws, with their rectangles.
struct DrawnPicture {
    double x1, y1, x2, y2;
    QImage image;
};

inline std::vector<DrawnPicture> picturesOf(const report::Page& page)
{
    std::vector<DrawnPicture> out;
    for (const report::Command& c : page.commands)
        if (const auto* img = std::get_if<report::cmd::Image>(&c))
            out.push_back({img->topLeft.x, img->topLeft.y, img->bottomRight.x, img->bottomRight.y,
                           img->data ? img->data->image : QImage()});
    return out;
}

}  // namespace mediatest
