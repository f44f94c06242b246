// The sign-off block that closes an estimate, a contractor estimate or a work order: up to four
// lines of the user's sign-off text in a shaded box, one contact of the claim's phone book
// (chosen by "SOff-Addr") and up to three signature lines with a date line each, boxed in six
// columns across the printable width. The prints differ only in fonts, shade, which contact
// field names the contact and the phone rows: those are the style, passed in as data.
//
// UI thread only.
#pragma once

#include "platform/report/TBaseReport.h"

#include <array>
#include <string>

namespace estimateprint {

// The user's sign-off settings of "UserP.ini".
struct SignOffSettings {
    std::array<std::string, 4> memo;    // "SOff-Memo1" .. "SOff-Memo4"
    int addr = 2;                       // "SOff-Addr": 0 carrier .. 4 "MT Bool", else any contact
    std::array<std::string, 3> lines;   // "SOff-Line1" .. "SOff-Line3": signature captions
};
// Missing settings read empty; an unreadable "SOff-Addr" reads 2.
SignOffSettings ReadSignOffSettings();

struct SignOffStyle {
    // Shade percent of the box behind the sign-off texts (it tints the report's tab colour).
    int memoShade = 0;
    // Which field names the contact: the estimate takes the person's name for the adjuster
    // (2) and the company otherwise; the contractor prints take the company for the adjusting
    // company (1) and the person otherwise.
    enum class Name { PersonForAdjuster, CompanyForAdjCompany } name = Name::PersonForAdjuster;
    // The contact rows' font; an empty name keeps the font the block starts in.
    std::string contactFont;
    double contactSize = 0;
    // The signature captions' font.
    std::string captionFont = "Arial";
    double captionSize = 8;
    // Text before the phone number; and a fax row ("Phone 3") under it when faxPrefix is set.
    std::string phonePrefix;
    bool faxRow = false;
    std::string faxPrefix;
};

// The building estimate: captions Arial 8, contact in the caller's font, no fax row.
SignOffStyle EstimateSignOffStyle(int Shade);
// The contractor estimate: contact FontName 10, captions FontName 8, "Phone: " and a fax row.
SignOffStyle ContractorSignOffStyle(int HeaderShade, const std::string& FontName);
// The work order: the contractor block with its contact in Arial 10 and captions in Arial 8.
SignOffStyle WorkOrderSignOffStyle(int HeaderShade);

// The contact rows the block prints.
struct SignOffContact {
    std::string name, street, cityLine, phone, fax;
};
// "LOCALPB.DB" of the claim folder filtered by Addr's role, its first row; empty texts when
// no row is left. A failed open or close shows the guarded box and raises the silent database
// error.
SignOffContact ReadSignOffContact(int Addr, SignOffStyle::Name Name);

// Prints the block from the current line (row 0, its top border). On return the tabs are the
// block's six columns, the font is the caller's, and the print position is two lines under the
// last signature caption, or on row 2 when there is no signature line.
void PrintSignOffBlock(report::TBaseReport& Report, const SignOffStyle& Style, const SignOffSettings& Settings);
// The same with the user's settings.
void PrintSignOffBlock(report::TBaseReport& Report, const SignOffStyle& Style);

// The rows of the block under its top border: 10 for the estimate, 11 with the fax row.
int SignOffRows(const SignOffStyle& Style);

}  // namespace estimateprint
