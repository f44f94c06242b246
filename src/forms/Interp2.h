// The interpreter of fill-in form expressions. An expression is a row of items separated by one
// token each (by convention " & "): quoted texts, input calls that take the item's next stored
// entry line (GET, GETMONEY), arithmetic calls (GETNUMBER, CURRENCY, CURRENCYZERO) and bare
// names whose values the registered field-value callback supplies. Errors never throw: they end
// the result text with "SyntaxError n". Unreadable amounts are reported through the message hook
// and count as 0.
//
// One shared instance, Interpreter2, serves the program. Evaluate may be re-entered from inside
// the field-value callback (a callback that evaluates another item on the same instance); a name
// that is asked for again while it is still being resolved is a cycle and fails like an unknown
// name. UI thread only.
#pragma once

#include "forms/FormsTokens.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace forms {

// The named-field value callback: called with Found false and Value holding the name; a callee
// that knows the name sets Found and Value, one that does not leaves Found false.
using TFormFieldValueEvent = std::function<void(std::string &Value, bool &Found, const std::string &Name)>;

// Message boxes of the interpreter (all with an OK button). Until the application sets a hook,
// messages go to the Qt warning log.
enum class InterpMessageKind { Error, Warning };
using InterpMessageHook = std::function<void(InterpMessageKind Kind, const std::string &Text)>;
void SetInterpreterMessageHook(InterpMessageHook Hook);

// The diagnostic log (LogError of the print driver). Until a hook is set it records nothing.
using InterpLogHook = std::function<void(const std::string &Text)>;
void SetInterpreterLogHook(InterpLogHook Hook);

// Sub-field kinds, one per name item of an expression.
enum : std::uint8_t {
    sfGet = 0,
    sfGetMoney = 1,
    sfArithmetic = 14,   // GETNUMBER, CURRENCY, CURRENCYZERO
    sfOther = 15,        // any other name, and the calls above with bad arguments
};

class TInterpreter2 {
public:
    TInterpreter2() = default;
    TInterpreter2(const TInterpreter2 &) = delete;
    TInterpreter2 &operator=(const TInterpreter2 &) = delete;

    // Evaluates Expression with the stored entry lines Entries into Result. When the expression
    // does not scan, Result is the ten characters of it that lead up to the failing place.
    void Evaluate(std::string &Result, const std::string &Expression, const std::string &Entries);

    // The number of GET and GETMONEY identifiers anywhere in the expression (0 when it does not
    // scan); NeedsInput is that count above 0.
    int CountInputCalls(const std::string &Expression);
    bool NeedsInput(const std::string &Expression) { return CountInputCalls(Expression) > 0; }

    // Replaces the field-value callback (an empty one unregisters) and forgets which bad number
    // texts were already reported.
    void SetFieldValueCallback(TFormFieldValueEvent Callback);

    // Names: the first argument of every GET, GETMONEY and GETIMAGE call, in order; Values: the
    // matching entry lines of Entries. Both are cleared first; both stay empty when the
    // expression does not scan.
    void ListInputFields(const std::string &Expression, const std::string &Entries,
                         std::vector<std::string> &Names, std::vector<std::string> &Values);

    // Writes the sub-field kind of each name item of Tokens into Kinds, at most Kinds.size() of
    // them; Count receives the number written.
    void GetSubfieldKinds(const TTokenList &Tokens, std::span<std::uint8_t> Kinds, int &Count);

    // Entry line Index (from 0) of an entries text and its length; 0 and an empty line when
    // there is no such line. Lines end at a backslash (which, followed by CR LF, takes the pair
    // with it), at a NUL or at the end of the text.
    static int GetEntryLine(std::string &Line, int Index, const std::string &Entries);

    // The last expression handed in, and the result of the last evaluation that ended.
    const std::string &ExpressionText() const { return m_expression; }
    const std::string &ResultText() const { return m_result; }

    // Dump of the tokens of the last successful scan of Evaluate or CountInputCalls.
    TStringGrid StringGrid1;

    // The inner operations, public so each can be tried alone.
    std::string EvaluateTokens(const TTokenList &Tokens, const std::string &Entries);
    static bool ParseArguments(const TTokenList &Tokens, std::vector<std::string> &Args, int &i);
    bool EvalMath(const std::string &Text, double &Value);
    bool FuncGetNumber(const std::string &Arg, std::string &Text);
    bool FuncCurrency(const std::string &Arg, std::string &Text);
    bool FuncCurrencyZero(const std::string &Arg, std::string &Text);
    bool GetFieldValue(const std::string &Name, std::string &Value);
    bool GetFieldNumber(const std::string &Name, double &Number);

    // An arithmetic argument longer than this fails instead of being cut.
    static constexpr std::size_t kMaxMathText = 512;

private:
    // Runs the callback for Name, refusing a name that is still being resolved further up.
    bool lookUpField(const std::string &Name, std::string &Value);

    std::string m_expression;
    std::string m_result;
    TFormFieldValueEvent m_callback;
    std::vector<std::string> m_badNumbers;
    std::vector<std::string> m_resolving;   // upper-cased names whose lookup is under way
    bool m_cycleFound = false;              // set until the outermost lookup returns
};

// The one shared instance. Whoever creates it also frees it and sets this back to nullptr.
extern TInterpreter2 *Interpreter2;

// Makes a shared interpreter for one run (the flood audit, an upload packet) and puts the
// previous one back when it goes.
class SharedInterpreter {
public:
    SharedInterpreter() : m_previous(Interpreter2) { Interpreter2 = &m_interpreter; }
    ~SharedInterpreter() { Interpreter2 = m_previous; }
    SharedInterpreter(const SharedInterpreter &) = delete;
    SharedInterpreter &operator=(const SharedInterpreter &) = delete;
    TInterpreter2 &get() { return m_interpreter; }

private:
    TInterpreter2 m_interpreter;
    TInterpreter2 *m_previous;
};

// Money text as the interpreter writes it: "$1,234.50", negatives in parentheses, 2 decimals of
// at most 15 significant digits. Values too large for that print in the general number format.
std::string FormatCurrency(double Value);
// General number format with 15 significant digits: "1250", "3.5", "1E+20", "1E-05".
std::string FormatGeneral(double Value);

}  // namespace forms
