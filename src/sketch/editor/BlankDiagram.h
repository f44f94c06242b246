// The blank diagram page: the claim header and footer, a square holding a 50 by 50 grid of
// dots to sketch on by hand, and a box of ruled lines for notes below it. UI thread only.
#pragma once

#include "platform/report/TBaseReport.h"

#include <functional>
#include <string>

namespace sketch {

// Draws the page on the report's current page (half-inch margins).
void PrintBlankDiagramPage(report::TBaseReport& Report);
// The mounted claim's ClaimNumber followed by " -  Blank Diagram".
std::string BlankDiagramJobName();
// One page of PrintBlankDiagramPage.
report::ReportJob BlankDiagramJob();
// Makes the diagram form's blank page print run that job under that name through Run (the
// program's report system, with its printer choice and preview).
void InstallBlankDiagramPrint(std::function<void(const report::ReportJob&, const std::string&)> Run);

}  // namespace sketch
