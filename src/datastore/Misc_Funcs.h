// The small routines every part of the program shares: decimal rounding of money and
// percentages, money and fixed-point texts, colour indexes, file copy and delete, the
// hourglass cursor, and the program's version and product texts. Texts are cp1252.
//
// Also the folder of a database alias, the folder of the mounted claim and the kind of the
// mounted estimate, read from the session and the claim's tables (ClaimGlobals.h).
#pragma once

#include "platform/ui/Dialogs.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// A Windows colour value: red in bits 0-7, green 8-15, blue 16-23.
using TColor = std::int32_t;

// --- Folders and estimate kind ---

// The "PATH=" parameter of the session's alias (at most 255 characters), as configured (this
// file system tells case apart, so it is not upper-cased). The last alias asked (name without
// regard to case) and its folder are kept: asking it again gives the kept folder, even an
// empty one or after the alias changed. An unknown alias throws db::EDatabaseError and keeps
// the kept pair.
std::string GetAliasPath(std::string_view AliasName);
void GetAliasPath(std::string_view AliasName, std::string& Path);
// Forgets the kept alias (program end, tests).
void ClearAliasPathCache();

// The claims database folder, "/", the claims row's ClaimDir, "/", its ClaimSubDir; empty
// when ClaimsTable is not open.
std::string GetClaimFolder();
void GetClaimFolder(std::string& Path);

// Estimate kinds in OrigEstType.
enum { kEstimateBuilding = 2, kEstimateAPS = 8, kEstimateContents = 9, kEstimateALE = 10 };
// True unless EstimateTable is open on a row whose OrigEstType is 9.
bool IsNotContentsEstimate();
// True when EstimateTable is open on a row whose OrigEstType is 8.
bool IsAPSEstimate();

// --- Numbers and text ---

// Rounds half away from zero on the value's 15-significant-digit decimal text, not on its
// binary value: RoundDecimal(1.005, 2) is 1.01, RoundDecimal(2.675, 2) is 2.68. A magnitude
// below 0.0001 or of 10^15 and above (text with an exponent), and NaN or infinity, give 0.
// Never gives -0. Places: 2 for money, 4 and 5 for percentages and factors.
double RoundDecimal(double Value, int Places);

// Removes every "$" and "," and reads the rest as a number ("" reads 0), then RoundDecimal.
// Throws text::ConversionError when the rest is not a number.
double MoneyTextToFloat(std::string_view Text, int Places);

// True when every character is a digit, "$", "." or ","; the empty text too.
bool IsMoneyText(std::string_view Text);

// |Value - Target| < Tolerance.
bool SameWithin(double Value, double Target, double Tolerance);

// Value with exactly Decimals digits after a "." (whatever the locale), rounded half away from
// zero on its 18-significant-digit expansion, a leading "-" when negative (a value that rounds
// to zero has none), right-aligned with blanks to at least Width (at most 255) characters.
// FormatFixed(-3.14159, 8, 2) is "   -3.14"; FormatFixed(25, 1, 1) is "25.0".
std::string FormatFixed(double Value, int Width, int Decimals);

// The sixteen standard colours by index 0..15; white for any other index.
TColor ColorIndexToColor(int Index);

// --- Cursor ---

// Returns the current cursor and shows the hourglass; pair with RestoreCursor on every exit
// (ui::WaitCursor does both).
ui::Cursor SetHourglassCursor();
void RestoreCursor(ui::Cursor Cursor);

// --- Files ---

// Copies one file over Dest (an existing Dest of another case is the one replaced; the copy
// appears whole or not at all). On failure throws std::runtime_error with the system's
// message, " : ", "Error Copying File : " and Source.
void CopyFileChecked(const std::filesystem::path& Source, const std::filesystem::path& Dest);

// Deletes every file matching the mask in its last part ("folder/Claims.*") from the mask's
// folder. Failures are ignored.
void DeleteFilesByMask(const std::filesystem::path& Mask);

// Paths have no short form on this system: Path itself.
std::filesystem::path GetShortPath(const std::filesystem::path& Path);

// --- Version and product texts ---

// "5.1".
std::string GetVersionText();
void GetVersionText(std::string& Text);
// The product text; with WithVersion followed by " " and the version text.
std::string GetProductName(bool WithVersion);
void GetProductName(bool WithVersion, std::string& Text);
std::string GetProductShortName();
// Whom failure messages tell the user to call: the product text.
std::string GetSupportContact();
