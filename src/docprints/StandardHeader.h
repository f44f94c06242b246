// The standard claim header of the rich-text claim reports: the claim's insured, claimant, loss
// location, the company the user chose, the adjuster, the dates and the claim's numbers, written
// into a report's page header as a boxed block of tab-separated lines, or beside the claim logo
// in a two-cell table. Reads the current row of the global claims table. UI thread only.
#pragma once

#include <string>
#include <vector>

namespace db {
class TTable;
}
namespace richtext {
struct RichDocument;
}

// The first Count characters of Text (all of it when shorter).
std::string CopyLeft(const std::string& Text, int Count);

// The lines of the block (cp1252), seven with a claimant, six without; names and addresses cut
// to NameCut characters (36 in the box, 26 beside the logo).
std::vector<std::string> StandardHeaderLines(int NameCut);

// Writes the block into Doc's page header when ReportTable's row has "QUELDA Standard Header"
// set: beside the claim logo when there is one, else boxed.
void WriteStandardHeader(richtext::RichDocument& Doc, db::TTable& ReportTable);
void WriteStandardHeaderWithLogo(richtext::RichDocument& Doc, db::TTable& ReportTable);
