#include "platform/paradox/Field.h"

namespace paradox {

bool isKnownFieldType(std::uint8_t code)
{
    switch (code) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x09:
    case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10:
    case 0x14: case 0x15: case 0x16: case 0x17: case 0x18:
        return true;
    default:
        return false;
    }
}

bool isBlobType(FieldType type)
{
    switch (type) {
    case FieldType::Memo: case FieldType::Binary: case FieldType::FormattedMemo:
    case FieldType::Ole: case FieldType::Graphic:
        return true;
    default:
        return false;
    }
}

char typeLetter(FieldType type)
{
    switch (type) {
    case FieldType::Alpha: return 'A';
    case FieldType::Date: return 'D';
    case FieldType::Short: return 'S';
    case FieldType::Long: return 'I';
    case FieldType::Money: return '$';
    case FieldType::Number: return 'N';
    case FieldType::Logical: return 'L';
    case FieldType::Memo: return 'M';
    case FieldType::Binary: return 'B';
    case FieldType::FormattedMemo: return 'F';
    case FieldType::Ole: return 'O';
    case FieldType::Graphic: return 'G';
    case FieldType::Time: return 'T';
    case FieldType::Timestamp: return '@';
    case FieldType::AutoInc: return '+';
    case FieldType::Bcd: return '#';
    case FieldType::Bytes: return 'Y';
    }
    return '?';
}

int fixedSize(FieldType type)
{
    switch (type) {
    case FieldType::Date: case FieldType::Long: case FieldType::Time: case FieldType::AutoInc:
        return 4;
    case FieldType::Short:
        return 2;
    case FieldType::Money: case FieldType::Number: case FieldType::Timestamp:
        return 8;
    case FieldType::Logical:
        return 1;
    case FieldType::Bcd:
        return 17;
    default:
        return 0;
    }
}

int minimumLevel(FieldType type)
{
    switch (type) {
    case FieldType::Alpha: case FieldType::Date: case FieldType::Short: case FieldType::Money:
    case FieldType::Number:
        return 3;
    case FieldType::Memo: case FieldType::Binary: case FieldType::FormattedMemo:
    case FieldType::Ole: case FieldType::Graphic:
        return 4;
    default:
        return 5;
    }
}

std::string describe(const Field &field)
{
    std::string s(1, typeLetter(field.type));
    if (field.type == FieldType::Alpha || field.type == FieldType::Bytes)
        s += std::to_string(field.size);
    else if (isBlobType(field.type))
        s += std::to_string(field.size - 10);
    else if (field.type == FieldType::Bcd)
        s += std::to_string(field.decimals);
    return s;
}

} // namespace paradox
