// A view of every tab cell as TBaseReport prints it: its tab and text, the report's font being
// the text's. For checks that a print keeps its texts inside their cells; none is set by
// default, and then printing costs nothing more.
#pragma once

#include "platform/report/TBaseReport.h"

#include <functional>
#include <string>

namespace report {

using CellObserver = std::function<void(const TBaseReport &, const TabStop &, const std::string &)>;
// Replaces the observer of every report (an empty function removes it). UI thread only.
void SetCellObserver(CellObserver observer);

}  // namespace report
