#include "printbase/DrawingState.h"

#include "platform/report/TBaseReport.h"

void ResetDrawingState(report::TBaseReport& Report)
{
    Report.SetBackgroundColor(report::kWhite);
    Report.SetPenColor(report::kBlack);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetPenWidth(1);
    Report.SetPenMode(report::PenMode::Copy);
    Report.SetBrushColor(report::kWhite);
    Report.SetBrushStyle(report::BrushStyle::Solid);
}
