// Filter texts and statement texts on arbitrary input: a filter either parses or throws
// EDatabaseError, and a parsed one evaluates on rows of values and nulls without a crash;
// the statement rewriting never reads past its input.
#include "platform/db/DbError.h"
#include "platform/db/Filter.h"
#include "platform/db/SqlText_p.h"

#include <cstdint>
#include <string_view>

using namespace db;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    static const std::vector<FieldDef> fields = {
        {"Id", FieldType::Long},       {"MT Bool", FieldType::Logical}, {"Name", FieldType::Alpha, 20},
        {"Amount", FieldType::Money},  {"Since", FieldType::Date},      {"At", FieldType::Timestamp},
        {"Notes", FieldType::Memo},    {"Pic", FieldType::Graphic},
    };
    static const Row full = {7, true, "Smith", 1.5, QDate(2026, 12, 14),
                             QDateTime(QDate(2026, 12, 14), QTime(1, 2)), "n", QByteArray("p")};
    static const Row empty(fields.size());
    try {
        const Filter filter(text, fields);
        filter.matches(full);
        filter.matches(empty);
    } catch (const EDatabaseError &) {
    }
    sql::prepareText(text);
    return 0;
}
