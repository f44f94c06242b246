// Feeds arbitrary bytes to the expression scanner and interpreter. The input is split at 0x01
// bytes: the expression, its entries, then the expressions of items A, B and C, which the
// field-value callback evaluates on the same instance (so items may name each other or
// themselves). SELF names the top expression.
#include "forms/Interp2.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace forms;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool quiet = [] {
        SetInterpreterMessageHook([](InterpMessageKind, const std::string &) {});
        SetInterpreterLogHook([](const std::string &) {});
        return true;
    }();
    (void)quiet;

    std::vector<std::string> parts(1);
    for (std::size_t k = 0; k < size; ++k) {
        if (data[k] == 0x01)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[k]);
    }
    parts.resize(std::max<std::size_t>(parts.size(), 5));
    const std::string &expression = parts[0];
    const std::string &entries = parts[1];

    TInterpreter2 interp;
    Interpreter2 = &interp;
    interp.SetFieldValueCallback([&](std::string &value, bool &found, const std::string &name) {
        const std::string *item = nullptr;
        if (name == "A")
            item = &parts[2];
        else if (name == "B")
            item = &parts[3];
        else if (name == "C")
            item = &parts[4];
        else if (name == "SELF")
            item = &expression;
        if (item) {
            interp.Evaluate(value, *item, entries);
            found = true;
        } else if (name == "NUM") {
            value = "$1,250.5";
            found = true;
        } else if (name == "BAD") {
            value = "x1";
            found = true;
        }
    });

    std::string result;
    interp.Evaluate(result, expression, entries);
    interp.CountInputCalls(expression);

    std::vector<std::string> names, values;
    interp.ListInputFields(expression, entries, names, values);
    if (names.size() != values.size())
        std::abort();

    TTokenList tokens;
    std::size_t errorPos = 0;
    Tokenize(expression, tokens, errorPos);
    if (errorPos > expression.size())
        std::abort();
    std::uint8_t kinds[4];
    int count = 0;
    interp.GetSubfieldKinds(tokens, kinds, count);
    if (count < 0 || count > 4)
        std::abort();

    std::string line;
    for (int index = 0; index < 4; ++index)
        TInterpreter2::GetEntryLine(line, index, entries);
    try {
        ParseMoneyText(expression);
    } catch (const EConvertError &) {
    }

    Interpreter2 = nullptr;
    return 0;
}
