// The keys of the upload packet: for each section, the rows that turn the answers of one
// flood-program fill-in form into packet keys, in writing order, and the conversions of an
// answer into a key's value. The export and the online-service upload read these keys back by
// name, so key names and source names are kept letter for letter as the forms spell them,
// slips of spelling included. Plain data and functions; texts are cp1252.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace driver {

// Section names of the packet.
inline constexpr const char *kSectionProofOfLoss = "NFIPPOL";
inline constexpr const char *kSectionAdvancePayment = "NFIPADVPAY";
inline constexpr const char *kSectionPhotoSheet = "PHOTOSHEET";
inline constexpr const char *kSectionPreliminary = "NFIPPRELIM";
inline constexpr const char *kSectionFinal = "NFIPFINAL";

enum class KeyConversion {
    Text,         // the answer as entered
    Money,        // the answer without "," and "$"
    Box,          // "1" for a ticked box ("X" or "XX", any case), else "0"
    Month,        // a month name to its number
    EveryInput,   // every input field of the item writes its answer, whatever its name
    Fixed,        // not from the form: Source, or the claims-row value named by Claim
};

// The claims-row values that fixed keys carry.
enum class ClaimValue {
    None,                  // the key's Source text itself
    PrimaryInsured,        // primary insured, first name first
    SecondaryInsured,      // secondary insured, first name first
    LossStreetFirstLine,   // first line of the loss street memo
    LossCity,
    LossState,
    LossZip,
    DateOfLoss,            // the date of loss as text
    Mortgagee1,
    Mortgagee2,
};

// One row of a key table. Source is the input-field name looked for in each item (written
// with each apostrophe doubled, as the item's expression quotes it), or the fixed text.
struct PacketKey {
    const char *Key;
    const char *Source;   // nullptr for a claims-row value
    KeyConversion Conversion;
    ClaimValue Claim = ClaimValue::None;
};

// The key tables, each in writing order.
std::span<const PacketKey> proofOfLossKeys();
std::span<const PacketKey> advancePaymentKeys();
std::span<const PacketKey> photoSheetKeys();
std::span<const PacketKey> preliminaryReportKeys();
// The final report's three parts; the settlement block differs for the tenant form.
std::span<const PacketKey> finalReportHeadKeys();
std::span<const PacketKey> finalReportSettlementKeys(bool Tenant);
std::span<const PacketKey> finalReportTailKeys();

// Conversions of one answer. The month conversion reads the first letters of the upper-cased
// answer ("JUNE" 6, "Jul" 7, "Apr" 4); an answer shorter than three characters, or one that
// starts with no month letter, is kept as entered.
std::string moneyAnswer(std::string_view Answer);
std::string boxAnswer(std::string_view Answer);
std::string monthAnswer(std::string_view Answer);
// The answer through Conversion (Text and EveryInput keep it; Fixed is not an answer's and
// keeps it too).
std::string convertAnswer(KeyConversion Conversion, std::string_view Answer);

}  // namespace driver
