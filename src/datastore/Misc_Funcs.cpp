#include "datastore/Misc_Funcs.h"

#include "datastore/ClaimGlobals.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include "platform/fs/AtomicFile.h"
#include "platform/fs/Mask.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

const char kVersionMajor[] = "5";
const char kVersionMinor[] = "1";
const char kProductText[] = "QUELDA\xAE";   // with the registered sign of cp1252

// Adds one unit in the last digit of `digits` (which may hold one "."), carrying through nines
// and across the separator; a carry out of the leading digit prefixes "1".
void incrementDecimalText(std::string& digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.')
            continue;
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Nearest double of a plain decimal text; 0 for anything unreadable.
double decimalTextToDouble(const std::string& s)
{
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return 0;
    return v == 0 ? 0.0 : v;   // "-0" gives plain 0
}

// The last alias asked, upper-cased, and its folder.
std::string g_aliasName;
std::string g_aliasPath;

int origEstType(db::TTable* table)
{
    return table->FieldByName("OrigEstType").AsInteger();
}

}  // namespace

std::string GetAliasPath(std::string_view AliasName)
{
    const std::string name = text::upperAscii(AliasName);
    if (name == g_aliasName)
        return g_aliasPath;
    std::vector<std::string> params;
    db::Session().GetAliasParams(AliasName, params);
    std::string path;
    for (const std::string& p : params) {
        if (p.compare(0, 5, "PATH=") == 0) {
            path = p.substr(5, 255);
            break;
        }
    }
    g_aliasName = name;
    g_aliasPath = path;
    return path;
}

void GetAliasPath(std::string_view AliasName, std::string& Path)
{
    Path = GetAliasPath(AliasName);
}

void ClearAliasPathCache()
{
    g_aliasName.clear();
    g_aliasPath.clear();
}

std::string GetClaimFolder()
{
    if (!ClaimsTable || !ClaimsTable->Active())
        return {};
    return GetAliasPath("QJVCLAIMSDB") + "/" + ClaimsTable->FieldByName("ClaimDir").AsString() + "/"
           + ClaimsTable->FieldByName("ClaimSubDir").AsString();
}

void GetClaimFolder(std::string& Path)
{
    Path = GetClaimFolder();
}

bool IsNotContentsEstimate()
{
    if (!EstimateTable || !EstimateTable->Active())
        return true;
    return origEstType(EstimateTable) != kEstimateContents;
}

bool IsAPSEstimate()
{
    if (!EstimateTable || !EstimateTable->Active())
        return false;
    return origEstType(EstimateTable) == kEstimateAPS;
}

double RoundDecimal(double Value, int Places)
{
    Places = std::max(Places, 0);
    std::string s = text::floatToStr(Value);
    // Exponent text and NaN/INF do not make a decimal number.
    if (s.find_first_of("EN") != std::string::npos)
        return 0;

    const bool negative = !s.empty() && s.front() == '-';
    if (negative)
        s.erase(0, 1);
    const size_t dot = s.find('.');
    if (dot != std::string::npos && s.size() - dot - 1 > static_cast<size_t>(Places)) {
        const char next = s[dot + 1 + static_cast<size_t>(Places)];
        s.resize(Places == 0 ? dot : dot + 1 + static_cast<size_t>(Places));
        if (next >= '5')
            incrementDecimalText(s);
    }
    const double v = decimalTextToDouble(s);
    return negative ? (v == 0 ? 0.0 : -v) : v;
}

double MoneyTextToFloat(std::string_view Text, int Places)
{
    std::string s;
    for (char c : Text)
        if (c != '$' && c != ',')
            s += c;
    if (s.empty())
        s = "0";
    return RoundDecimal(text::strToFloat(s), Places);
}

bool IsMoneyText(std::string_view Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '$' || c == '.' || c == ',';
    });
}

bool SameWithin(double Value, double Target, double Tolerance)
{
    return std::fabs(Value - Target) < Tolerance;
}

std::string FormatFixed(double Value, int Width, int Decimals)
{
    Width = std::min(Width, 255);
    Decimals = std::clamp(Decimals, 0, 255);
    std::string out;
    if (std::isnan(Value)) {
        out = "NAN";
    } else if (std::isinf(Value)) {
        out = Value < 0 ? "-INF" : "INF";
    } else {
        text::DecimalDigits d = text::decimalDigits(Value, 18);
        std::string& digits = d.digits;
        const long keep = static_cast<long>(d.exponent) + Decimals;   // significant digits kept
        if (keep < 0) {
            digits.clear();
        } else if (static_cast<size_t>(keep) < digits.size()) {
            const bool up = digits[static_cast<size_t>(keep)] >= '5';
            digits.resize(static_cast<size_t>(keep));
            if (up) {
                const size_t before = digits.size();
                incrementDecimalText(digits);
                if (digits.size() > before)
                    ++d.exponent;
            }
        }
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty())
            d.exponent = 0;

        const auto digitAt = [&](long p) {
            return p >= 0 && static_cast<size_t>(p) < digits.size() ? digits[static_cast<size_t>(p)] : '0';
        };
        if (!digits.empty() && d.negative)
            out += '-';
        if (d.exponent <= 0 || digits.empty())
            out += '0';
        else
            for (long p = 0; p < d.exponent; ++p)
                out += digitAt(p);
        if (Decimals > 0) {
            out += '.';
            for (long i = 0; i < Decimals; ++i)
                out += digitAt(d.exponent + i);
        }
    }
    if (static_cast<int>(out.size()) < Width)
        out.insert(0, static_cast<size_t>(Width) - out.size(), ' ');
    return out;
}

TColor ColorIndexToColor(int Index)
{
    static const TColor kColors[16] = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
        0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    if (Index < 0 || Index > 15)
        return 0xFFFFFF;
    return kColors[Index];
}

ui::Cursor SetHourglassCursor()
{
    const ui::Cursor previous = ui::dialogs().cursor();
    ui::dialogs().setCursor(ui::Cursor::Hourglass);
    return previous;
}

void RestoreCursor(ui::Cursor Cursor)
{
    ui::dialogs().setCursor(Cursor);
}

void CopyFileChecked(const std::filesystem::path& Source, const std::filesystem::path& Dest)
{
    const std::filesystem::path source =
        winfs::ResolveNoCase(Source.parent_path(), Source.filename().string()).value_or(Source);
    const std::filesystem::path dest = winfs::PathNoCase(Dest.parent_path(), Dest.filename().string());
    try {
        winfs::CopyFileAtomic(source, dest);
    } catch (const std::filesystem::filesystem_error& e) {
        throw std::runtime_error(e.code().message() + " : " + "Error Copying File : "
                                 + text::utf8ToCp1252(Source.string()));
    }
}

void DeleteFilesByMask(const std::filesystem::path& Mask)
{
    winfs::DeleteByMask(Mask.parent_path(), Mask.filename().string());
}

std::filesystem::path GetShortPath(const std::filesystem::path& Path)
{
    return Path;
}

std::string GetVersionText()
{
    return std::string(kVersionMajor) + "." + kVersionMinor;
}

void GetVersionText(std::string& Text)
{
    Text = GetVersionText();
}

std::string GetProductName(bool WithVersion)
{
    std::string s = kProductText;
    if (WithVersion)
        s += " " + GetVersionText();
    return s;
}

void GetProductName(bool WithVersion, std::string& Text)
{
    Text = GetProductName(WithVersion);
}

std::string GetProductShortName()
{
    return kProductText;
}

std::string GetSupportContact()
{
    return kProductText;
}
