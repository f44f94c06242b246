// Connects the diagram form's "Notes" and "Calc" buttons to the comment dialog and the area
// calculator of the measurement screens. Called once by the program before a diagram form is
// shown to a user. UI thread only.
#pragma once

namespace sketch {

void InstallDiagramMeasureActions();

}  // namespace sketch
