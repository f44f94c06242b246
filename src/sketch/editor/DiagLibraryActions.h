// Connects the diagram form's "Save" and "Load" buttons to the sketch template library of the
// claims database folder. Called once by the program before a diagram form is shown to a user.
// UI thread only.
#pragma once

namespace sketch {

void InstallDiagramLibraryActions();

}  // namespace sketch
