#include "forms/Interp2.h"

#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace forms {

TInterpreter2 *Interpreter2 = nullptr;

namespace {

InterpMessageHook &messageHook()
{
    static InterpMessageHook hook;
    return hook;
}

InterpLogHook &logHook()
{
    static InterpLogHook hook;
    return hook;
}

void showMessage(InterpMessageKind kind, const std::string &text)
{
    if (messageHook())
        messageHook()(kind, text);
    else
        qWarning("%s", text::cp1252ToUtf8(text).c_str());
}

void logError(const std::string &text)
{
    if (logHook())
        logHook()(text);
}

// A memo buffer hands out its text up to the first NUL.
std::string bufferText(const std::string &s)
{
    return s.substr(0, s.find('\0'));
}

// A value rounded to decimal digits: value = 0.digits x 10^exponent; no digits means zero.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Rounds half away from zero to at most `precision` significant digits and, when decimals >= 0,
// to at most that many places after the point. Trailing zero digits are dropped.
DecimalDigits toDecimal(double value, int precision, int decimals)
{
    DecimalDigits d;
    if (value == 0 || !std::isfinite(value))
        return d;
    // 41 significant digits: far past the 15 kept, so the rounding digit is exact enough.
    char buf[80];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 40);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = text.find('e');
    std::string all;
    for (std::size_t k = 0; k < e; ++k)
        if (text[k] != '.')
            all += text[k];
    int exp10 = 0;
    std::string_view expText = text.substr(e + 1);
    if (!expText.empty() && expText[0] == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exp10);
    int exponent = exp10 + 1;

    int keep = precision;
    if (decimals >= 0)
        keep = std::min(keep, exponent + decimals);
    if (keep < 0)
        return d;
    std::string kept = all.substr(0, static_cast<std::size_t>(keep));
    if (static_cast<std::size_t>(keep) < all.size() && all[static_cast<std::size_t>(keep)] >= '5') {
        int k = keep - 1;
        while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') {
            kept[static_cast<std::size_t>(k)] = '0';
            --k;
        }
        if (k < 0) {
            kept.insert(kept.begin(), '1');
            ++exponent;
        } else {
            ++kept[static_cast<std::size_t>(k)];
        }
    }
    while (!kept.empty() && kept.back() == '0')
        kept.pop_back();
    if (kept.empty())
        return d;
    d.negative = value < 0;
    d.digits = std::move(kept);
    d.exponent = exponent;
    return d;
}

// Digit of the place with weight 10^place.
char digitAt(const DecimalDigits &d, int place)
{
    const int k = d.exponent - 1 - place;
    if (k < 0 || k >= static_cast<int>(d.digits.size()))
        return '0';
    return d.digits[static_cast<std::size_t>(k)];
}

constexpr int kPrecision = 15;

std::string syntaxError(int code)
{
    return "SyntaxError " + std::to_string(code);
}

bool isArithmeticCall(const std::string &upperName)
{
    return upperName == "GETNUMBER" || upperName == "CURRENCY" || upperName == "CURRENCYZERO";
}

}  // namespace

void SetInterpreterMessageHook(InterpMessageHook Hook)
{
    messageHook() = std::move(Hook);
}

void SetInterpreterLogHook(InterpLogHook Hook)
{
    logHook() = std::move(Hook);
}

std::string FormatGeneral(double Value)
{
    const DecimalDigits d = toDecimal(Value, kPrecision, -1);
    if (d.digits.empty())
        return "0";
    std::string out = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent > kPrecision || d.exponent < -3) {
        out += d.digits[0];
        if (n > 1)
            out += "." + d.digits.substr(1);
        const int e = d.exponent - 1;
        std::string expDigits = std::to_string(e < 0 ? -e : e);
        if (expDigits.size() < 2)
            expDigits.insert(expDigits.begin(), '0');
        out += std::string("E") + (e < 0 ? "-" : "+") + expDigits;
    } else if (d.exponent <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
    } else {
        for (int place = d.exponent - 1; place >= 0; --place)
            out += digitAt(d, place);
        if (n > d.exponent)
            out += "." + d.digits.substr(static_cast<std::size_t>(d.exponent));
    }
    return out;
}

std::string FormatCurrency(double Value)
{
    const DecimalDigits d = toDecimal(Value, kPrecision, 2);
    if (d.exponent > kPrecision)
        return FormatGeneral(Value);
    std::string whole;
    const int top = std::max(d.exponent - 1, 0);
    for (int place = top; place >= 0; --place) {
        whole += digitAt(d, place);
        if (place > 0 && place % 3 == 0)
            whole += ',';
    }
    std::string out = "$" + whole + "." + digitAt(d, -1) + digitAt(d, -2);
    return d.negative ? "(" + out + ")" : out;
}

void TInterpreter2::Evaluate(std::string &Result, const std::string &Expression, const std::string &Entries)
{
    // Kept in locals: the field-value callback may evaluate another item on this instance.
    const std::string expression = bufferText(Expression);
    m_expression = expression;
    std::string result;
    TTokenList tokens;
    std::size_t errorPos = 0;
    if (Tokenize(expression, tokens, errorPos)) {
        tokens.ShowInGrid(StringGrid1);
        result = EvaluateTokens(tokens, Entries);
    } else {
        // The ten characters leading up to the failing one, or the first ten.
        const std::size_t start = errorPos > 10 ? errorPos - 11 : 0;
        result = expression.substr(std::min(start, expression.size()), 10);
    }
    m_result = result;
    Result = result;
}

std::string TInterpreter2::EvaluateTokens(const TTokenList &Tokens, const std::string &Entries)
{
    std::string result;
    int entry = 0;
    const int n = Tokens.Count();
    std::vector<std::string> args;

    // One item at token i: 0 to go on, -1 to stop, else the syntax error code.
    auto item = [&](int &i) -> int {
        const std::string &text = Tokens.Strings(i);
        switch (Tokens.Kind(i)) {
        case tkString:
            result += text;
            return 0;
        case tkNumber:
            result += text;
            return -1;
        case tkIdent:
            break;
        default:
            result += text;
            return 5;
        }
        const std::string name = text::upperAscii(text);
        if (name == "GET") {
            ++i;
            if (!ParseArguments(Tokens, args, i))
                return 1;
            std::string line;
            if (GetEntryLine(line, entry, Entries) > 0)
                result += line;
            ++entry;
        } else if (name == "GETMONEY") {
            ++i;
            if (!ParseArguments(Tokens, args, i))
                return 2;
            std::string line;
            if (GetEntryLine(line, entry, Entries) == 0)
                line = "0.0";
            double value = 0;
            if (!IsAllBlanks(line)) {
                try {
                    value = ParseMoneyText(line);
                } catch (const EConvertError &) {
                    showMessage(InterpMessageKind::Error, "\"" + line + "\" is not a valid currency amount.");
                    value = 0;
                }
            }
            result += FormatCurrency(value);
            ++entry;
        } else if (isArithmeticCall(name)) {
            ++i;
            if (!ParseArguments(Tokens, args, i))
                return 4;
            std::string value;
            const bool ok = name == "GETNUMBER" ? FuncGetNumber(args[0], value)
                          : name == "CURRENCY"  ? FuncCurrency(args[0], value)
                                                : FuncCurrencyZero(args[0], value);
            if (!ok)
                return 3;
            result += value;
        } else {
            std::string value;
            if (!GetFieldValue(text, value))
                return 5;
            result += value;
        }
        return 0;
    };

    int i = 0;
    while (i < n) {
        const int outcome = item(i);
        if (outcome < 0)
            break;
        if (outcome > 0) {
            result += syntaxError(outcome);
            break;
        }
        ++i;
        if (i < n)
            ++i;   // the separator between items is not looked at
    }
    m_result = result;
    return result;
}

bool TInterpreter2::ParseArguments(const TTokenList &Tokens, std::vector<std::string> &Args, int &i)
{
    Args.clear();
    const int n = Tokens.Count();
    if (i < 0 || i >= n)
        return false;
    if (Tokens.Kind(i) == tkOperator && Tokens.Strings(i) == "(")
        ++i;
    for (;;) {
        if (i >= n || Tokens.Kind(i) != tkString)
            return false;
        Args.push_back(Tokens.Strings(i));
        ++i;
        if (i >= n || Tokens.Kind(i) != tkOperator)
            return false;
        if (Tokens.Strings(i) == ",") {
            ++i;
            continue;
        }
        return Tokens.Strings(i) == ")";
    }
}

int TInterpreter2::GetEntryLine(std::string &Line, int Index, const std::string &Entries)
{
    // p is 1-based, as the stepping rules are written that way.
    const std::size_t L = Entries.size();
    std::size_t p = 1;
    for (int k = 0; k < Index; ++k) {
        while (p < L && Entries[p - 1] != '\\')
            ++p;
        if (p < L && Entries[p - 1] == '\\')
            p += Entries[p] == '\r' ? 3 : 1;
    }
    Line.clear();
    if (p > L)
        return 0;
    std::size_t end = p - 1;
    while (end < L && Entries[end] != '\\' && Entries[end] != '\0')
        ++end;
    Line = Entries.substr(p - 1, end - (p - 1));
    return static_cast<int>(Line.size());
}

bool TInterpreter2::EvalMath(const std::string &Text, double &Value)
{
    // A longer argument would have been cut to fit the fixed buffer and computed wrongly.
    if (Text.size() > kMaxMathText)
        return false;
    TTokenList tokens;
    std::size_t errorPos = 0;
    if (!Tokenize(Text, tokens, errorPos))
        return false;
    Value = 0;
    bool success = true;
    const int n = tokens.Count();
    if (n % 2 == 0)
        return true;
    try {
        std::string op = "+";
        for (int k = 0; k < n && success; ++k) {
            if (k % 2 == 1) {
                if (tokens.Kind(k) != tkOperator)
                    success = false;
                else
                    op = tokens.Strings(k);
                continue;
            }
            double operand = 0;
            if (tokens.Kind(k) == tkNumber) {
                try {
                    operand = ParseMoneyText(tokens.Strings(k));
                } catch (const EConvertError &) {
                    operand = 0;
                }
            } else if (tokens.Kind(k) == tkIdent) {
                if (!GetFieldNumber(tokens.Strings(k), operand)) {
                    success = false;
                    break;
                }
            } else {
                success = false;
                break;
            }
            double next = Value;
            if (op == "+") {
                next = Value + operand;
            } else if (op == "-") {
                next = Value - operand;
            } else if (op == "*") {
                next = Value * operand;
            } else if (op == "/") {
                if (operand == 0) {
                    success = false;
                    break;
                }
                next = Value / operand;
            } else {
                success = false;
                break;
            }
            if (!std::isfinite(next))
                throw std::overflow_error("Floating point overflow");
            Value = next;
        }
    } catch (const std::exception &e) {
        // Reported, and the computation counts as failed: its value is not the one asked for.
        showMessage(InterpMessageKind::Warning, std::string("Interp.EvalMath: ") + e.what());
        success = false;
    }
    return success;
}

bool TInterpreter2::FuncGetNumber(const std::string &Arg, std::string &Text)
{
    double value = 0;
    if (!EvalMath(Arg, value))
        return false;
    Text = FormatGeneral(value);
    return true;
}

bool TInterpreter2::FuncCurrency(const std::string &Arg, std::string &Text)
{
    double value = 0;
    if (!EvalMath(Arg, value))
        return false;
    Text = FormatCurrency(value);
    return true;
}

bool TInterpreter2::FuncCurrencyZero(const std::string &Arg, std::string &Text)
{
    double value = 0;
    if (!EvalMath(Arg, value))
        return false;
    Text = FormatCurrency(value < 0 ? 0.0 : value);
    return true;
}

bool TInterpreter2::GetFieldValue(const std::string &Name, std::string &Value)
{
    if (!m_callback) {
        logError("Program error: Interpreter.GetFieldValue");
        return false;
    }
    const bool found = lookUpField(Name, Value);
    if (!found)
        logError("Unknown form field \"" + Name + "\"");
    return found;
}

bool TInterpreter2::GetFieldNumber(const std::string &Name, double &Number)
{
    Number = 0;
    if (!m_callback)
        return false;
    std::string value;
    if (!lookUpField(Name, value))
        return false;
    try {
        Number = ParseMoneyText(value);
    } catch (const EConvertError &) {
        Number = 0;
        if (std::find(m_badNumbers.begin(), m_badNumbers.end(), value) == m_badNumbers.end()) {
            showMessage(InterpMessageKind::Error, "Invalid number:  " + value + "\nAnswer set to 0.0");
            m_badNumbers.push_back(value);
        }
    }
    return true;
}

bool TInterpreter2::lookUpField(const std::string &Name, std::string &Value)
{
    // An item whose value needs its own value (directly or through other items) would recurse
    // without end; the name is refused, and so is every lookup that led to it.
    const std::string key = text::upperAscii(Name);
    if (std::find(m_resolving.begin(), m_resolving.end(), key) != m_resolving.end()) {
        m_cycleFound = true;
        return false;
    }
    struct Frame {
        TInterpreter2 &self;
        ~Frame()
        {
            self.m_resolving.pop_back();
            if (self.m_resolving.empty())
                self.m_cycleFound = false;
        }
    };
    // A copy: the callback may register another one while it runs.
    const TFormFieldValueEvent callback = m_callback;
    Value = Name;
    bool found = false;
    bool cycle = false;
    {
        m_resolving.push_back(key);
        Frame frame{*this};
        callback(Value, found, Name);
        cycle = m_cycleFound;
    }
    return found && !cycle;
}

void TInterpreter2::SetFieldValueCallback(TFormFieldValueEvent Callback)
{
    m_callback = std::move(Callback);
    m_badNumbers.clear();
}

void TInterpreter2::ListInputFields(const std::string &Expression, const std::string &Entries,
                                    std::vector<std::string> &Names, std::vector<std::string> &Values)
{
    Names.clear();
    Values.clear();
    m_expression = bufferText(Expression);
    TTokenList tokens;
    std::size_t errorPos = 0;
    if (!Tokenize(m_expression, tokens, errorPos))
        return;
    std::vector<std::string> args;
    for (int i = 0; i < tokens.Count(); ++i) {
        if (tokens.Kind(i) != tkIdent)
            continue;
        const std::string name = text::upperAscii(tokens.Strings(i));
        if (name == "GET" || name == "GETMONEY" || name == "GETIMAGE") {
            ++i;
            if (ParseArguments(tokens, args, i))
                Names.push_back(args[0]);
        }
    }
    // Unlike GetEntryLine, a backslash that ends the entries text is stepped past as well.
    const std::size_t L = Entries.size();
    for (std::size_t j = 0; j < Names.size(); ++j) {
        std::size_t p = 1;
        for (std::size_t k = 0; k < j; ++k) {
            while (p < L && Entries[p - 1] != '\\')
                ++p;
            if (p <= L && Entries[p - 1] == '\\')
                p += (p < L && Entries[p] == '\r') ? 3 : 1;
        }
        std::string line;
        if (p <= L) {
            std::size_t end = p - 1;
            while (end < L && Entries[end] != '\\' && Entries[end] != '\0')
                ++end;
            line = Entries.substr(p - 1, end - (p - 1));
        }
        Values.push_back(line);
    }
}

void TInterpreter2::GetSubfieldKinds(const TTokenList &Tokens, std::span<std::uint8_t> Kinds, int &Count)
{
    Count = 0;
    const int n = Tokens.Count();
    std::vector<std::string> args;
    int i = 0;
    while (i < n) {
        if (Tokens.Kind(i) == tkIdent) {
            const std::string name = text::upperAscii(Tokens.Strings(i));
            std::uint8_t kind = sfOther;
            if (name == "GET" || name == "GETMONEY" || isArithmeticCall(name)) {
                ++i;
                if (ParseArguments(Tokens, args, i))
                    kind = name == "GET" ? sfGet : name == "GETMONEY" ? sfGetMoney : sfArithmetic;
            }
            if (static_cast<std::size_t>(Count) < Kinds.size())
                Kinds[static_cast<std::size_t>(Count++)] = kind;
        }
        ++i;
        if (i < n)
            ++i;
    }
}

int TInterpreter2::CountInputCalls(const std::string &Expression)
{
    m_expression = bufferText(Expression);
    TTokenList tokens;
    std::size_t errorPos = 0;
    if (!Tokenize(m_expression, tokens, errorPos))
        return 0;
    tokens.ShowInGrid(StringGrid1);
    int count = 0;
    for (int i = 0; i < tokens.Count(); ++i) {
        if (tokens.Kind(i) != tkIdent)
            continue;
        const std::string name = text::upperAscii(tokens.Strings(i));
        if (name == "GET" || name == "GETMONEY")
            ++count;
    }
    return count;
}

}  // namespace forms
