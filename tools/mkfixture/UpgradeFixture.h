// Claims for the claim upgrade's checks and benchmark: one the upgrade has nothing to do for,
// and a large older one of many tables, line items and full-size photos.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "Fixture.h"

namespace fixture {

// The demo claim as an up-to-date release leaves it: every table at the current structure,
// the phone book's system rows, a thumbnail for every photo and the contents line items with
// every amount the recalculation computes. Mounting it changes no table.
ClaimDescription currentClaim();

// A JPEG photo of at least `bytes` bytes (a camera-sized picture, 4000 by 3000 pixels); with
// `preview`, carrying the EXIF preview a camera writes (160 by 120).
std::string photoOfSize(std::size_t bytes, bool preview = false);

struct LargeClaimSize {
    int tables = 60;           // .db files in the folder, filled up with tables the upgrade leaves alone
    int lineItems = 5000;      // a fifth of them in the contents estimate
    int photos = 200;
    std::size_t photoBytes = 3'000'000;
    int photosWithoutPreview = 10;   // the last ones carry no EXIF preview, as edited photos may not
};

// Writes the older claim (see olderClaim) grown to `size` into `folder`. Returns the number
// of tables written.
int writeLargeOlderClaim(const std::filesystem::path &folder, const LargeClaimSize &size);

}  // namespace fixture
