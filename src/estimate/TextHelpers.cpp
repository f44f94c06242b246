#include "estimate/TextHelpers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace estimate {

namespace {

constexpr size_t kMaxAliasPath = 255;

bool isBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Accepts what the run-time text-to-number conversion accepts after trimming: an optional
// sign, digits with at most one decimal point (at least one digit), and an optional exponent
// with its own optional sign and at least one digit. No "inf", "nan" or hexadecimal forms.
bool isDecimalNumber(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digits = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const size_t expStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == expStart)
            return false;
    }
    return i == s.size();
}

}  // namespace

bool IsBlank(std::string_view Text)
{
    for (char c : Text)
        if (!isBlankChar(c))
            return false;
    return true;
}

std::string TrimLeadingBlanks(std::string_view Text)
{
    const size_t first = Text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(Text.substr(first));
}

std::string TrimTrailingBlanks(std::string_view Text)
{
    const size_t last = Text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(Text.substr(0, last + 1));
}

std::string TrimBlanks(std::string_view Text)
{
    return TrimLeadingBlanks(TrimTrailingBlanks(Text));
}

std::string AliasPathOf(const AliasParamsLookup& session, std::string_view AliasName)
{
    if (!session)
        return {};
    constexpr std::string_view kPrefix = "PATH=";
    for (const std::string& line : session(AliasName)) {
        if (line.compare(0, kPrefix.size(), kPrefix) == 0)
            return line.substr(kPrefix.size(), kMaxAliasPath);
    }
    return {};
}

double ParseMoney(std::string_view Text)
{
    std::string rest;
    bool negative = false;
    for (char c : Text) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '$' || c == ',')
            continue;
        if (c == '(' || c == ')') {
            negative = true;
            continue;
        }
        rest += c == 'O' ? '0' : c;
    }
    if (rest.empty())
        return 0;
    if (!isDecimalNumber(rest))
        throw ConvertError("'" + rest + "' is not a valid floating point value");

    // from_chars takes no leading plus sign.
    const char* begin = rest.data() + (rest[0] == '+' ? 1 : 0);
    double value = 0;
    const auto res = std::from_chars(begin, rest.data() + rest.size(), value);
    if (res.ec == std::errc::result_out_of_range || !std::isfinite(value))
        throw ConvertError("'" + rest + "' is not a valid floating point value");
    // A parenthesised zero is still zero, not a negative zero printed with a minus sign.
    return negative && value != 0 ? -value : value;
}

}  // namespace estimate
