// The demo claim's photos, scans, PDF attachment and diagrams, and the pictures they are made
// of (tests build their own claims from the same makers).
#pragma once

#include <filesystem>
#include <string>

#include "Fixture.h"

namespace fixture {

// A JPEG photo of w x h pixels: a sky and a house, with a sign coloured by `label`.
std::string demoPhotoJpeg(int w, int h, const std::string &label, int quality = 85);
// A JPEG photo inside the dwelling: a kitchen wall with soot above the range, a tag coloured
// by `label`.
std::string demoRoomPhotoJpeg(int w, int h, const std::string &label, int quality = 85);
// The hallway from the kitchen door, its ceiling sooted.
std::string demoHallwayPhotoJpeg(int w, int h, const std::string &label, int quality = 85);
// A floor plan drawn as a picture: the detached 20' x 12' garage with its doors.
std::string demoPlanJpeg(int w, int h);

// A TIFF of three pages: a 1-bit CCITT G4 fax page at 204 x 98 dpi, an 8-bit grey page and a
// 16-bit RGB landscape page, both at 100 dpi (Letter, 11 x 8.5 in).
std::string demoScanTiff();
// A typed page scanned to JPEG: 850 x 1100 pixels at 100 dpi (Letter).
std::string demoScanJpeg();
// A TIFF of `pages` pages of w x h pixels at `bits` bits per sample (1: G4 fax, 8: grey,
// 16: RGB) and the given resolution.
std::string scanTiffPage(int w, int h, int bits, double xdpi, double ydpi, int pages = 1);

// "Contractor bid.PDF": page 1 portrait Letter, 2 and 3 landscape, 3 carrying /Rotate 90.
std::string contractorBidPdf();

// Adds Image.db, ScnDoc.db and AttachDoc.db rows and gives the kitchen sketch its area
// calculations, comment and orientation, beside a diagram stored as a picture (VersionID 2).
void addMediaDemo(ClaimDescription &claim);

// The north arrow "MTarrow.bmp" of the claims database folder.
void writeMediaDatabaseFiles(const std::filesystem::path &databaseFolder);

}  // namespace fixture
