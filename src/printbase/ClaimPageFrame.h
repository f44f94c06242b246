// The page frame every claim print shares: margins clamped to the device's printable area,
// the claim header block at the top margin and the footer lines (with the optional Code 39
// barcode of the claim) below the bottom margin.
//
// The header and footer read the claims row and the phone book through common::claimAccess()
// (driver/Common.h), the preferences of the current user (datastore/UserPrefs.h) and the
// ClaimLogo below. They draw in inches from the page's top-left corner and leave the report's
// font as they found it. UI thread only.
#pragma once

#include <QImage>

#include <memory>
#include <string>

#include "datastore/ClaimGlobals.h"

namespace report {
class TBaseReport;
}

// ClaimLogo (datastore/ClaimGlobals.h): headers print it when it is not null.

// Sets each margin that is not 0, raising one below the device's unprintable border at its
// edge to that border; then resets the drawing section to the margins. True when no value had
// to be raised.
bool SetReportMargins(report::TBaseReport& Report, double Top, double Bottom, double Left,
                      double Right);

// Draws the claim header block at the current top margin, then moves the top margin down by
// 1.21 and the bottom margin up by 0.3 and puts the cursor on the first line below it. Leaves
// its four tab stops set.
//
// When the phone book has no contact in the header's party role, the error is shown to the
// user and common::PhoneBookError is rethrown, so the job ends with the reason on screen.
void PrintClaimPageHeader(report::TBaseReport& Report, const std::string& DateOfReport);
// The same; Ignored is not used.
void PrintClaimHeader(report::TBaseReport& Report, int Ignored, const std::string& DateOfReport);

// Footer below the bottom margin: the product mark and LeftText at the left in 6 point bold,
// RightText right-aligned in 10 point bold, and, when the preference "Barcode-Use" is on, a
// Code 39 barcode of the claim centred between the margins.
void PrintClaimPageFooter(report::TBaseReport& Report, const std::string& RightText,
                          const std::string& LeftText);
