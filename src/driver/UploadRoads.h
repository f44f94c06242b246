// The two roads of the print screen that print the whole print list into a PDF file and hand it
// on: the flood data-submission export (tag 1, "EDS") and the online-service upload (tag 0,
// "Wirelink"). The print screen prints the list into UploadRoadPdfPath with the forced-PDF
// settings and then calls FinishUploadRoad. UI thread only.
#pragma once

#include "driver/PrintListHost.h"

#include <string>

// The PDF file the road prints into: on the export road the database folder's
// "EDS/edsworking.pdf" (the folder is made when missing), on the upload road a new, exclusively
// created temporary file with the extension ".PDF". Throws on failure.
std::string UploadRoadPdfPath(int Tag);

// Everything after the print: the upload packet, then the export form (tag 1) or the queue row,
// the attachment form and the upload library (tag 0); at the end the claim folder's
// "WL_Upload.ini" is deleted. Returns true only when every step succeeded.
bool FinishUploadRoad(int Tag, const std::string& PdfPath, TPrintListHost& Host);
