#include "driver/UploadPacketKeys.h"

#include "platform/text/Ascii.h"

namespace driver {

std::string moneyAnswer(std::string_view Answer)
{
    std::string result;
    result.reserve(Answer.size());
    for (char c : Answer)
        if (c != ',' && c != '$')
            result += c;
    return result;
}

std::string boxAnswer(std::string_view Answer)
{
    const std::string up = text::upperAscii(Answer);
    return (up == "X" || up == "XX") ? "1" : "0";
}

std::string monthAnswer(std::string_view Answer)
{
    if (Answer.size() < 3)
        return std::string(Answer);
    const char first = text::upperAscii(Answer[0]);
    const char second = text::upperAscii(Answer[1]);
    const char third = text::upperAscii(Answer[2]);
    switch (first) {
    case 'A': return second == 'P' ? "4" : "8";
    case 'D': return "12";
    case 'F': return "2";
    case 'J':
        if (second == 'A')
            return "1";
        return third == 'N' ? "6" : "7";
    case 'M': return third == 'R' ? "3" : "5";
    case 'N': return "11";
    case 'O': return "10";
    case 'S': return "9";
    default: return std::string(Answer);
    }
}

std::string convertAnswer(KeyConversion Conversion, std::string_view Answer)
{
    switch (Conversion) {
    case KeyConversion::Money: return moneyAnswer(Answer);
    case KeyConversion::Box: return boxAnswer(Answer);
    case KeyConversion::Month: return monthAnswer(Answer);
    case KeyConversion::Text:
    case KeyConversion::EveryInput:
    case KeyConversion::Fixed: break;
    }
    return std::string(Answer);
}

}  // namespace driver
