// The drawing state a print's body starts from.
#pragma once

namespace report {
class TBaseReport;
}

// White text background, a black solid pen one pixel wide in copy mode, a white solid brush.
void ResetDrawingState(report::TBaseReport& Report);
