// The claim logo loader and the platform test of the prints.
#pragma once

// Loads the claims database folder's standing logo "CL.dat" (a Windows bitmap) into
// ClaimLogo, making it when null. No file: nothing changes. A file that does not load shows
// "Could not load Company Logo" and leaves ClaimLogo as it was.
void LoadClaimLogo();

// Whether the program runs on the old consumer Windows family: never here.
bool IsWin9x();
