// Money texts and decimal rounding on arbitrary input: no crash, no escape other than the
// documented errors, and a rounded amount that stays put when rounded again.
#include "estimate/Bcd.h"
#include "estimate/TextHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const double v = estimate::ParseMoney(text);
        if (!std::isfinite(v))
            std::abort();
    } catch (const estimate::ConvertError&) {
    }

    if (size >= 9) {
        double x;
        std::memcpy(&x, data, sizeof x);
        const int places = data[8] % 34;   // 33 is out of range on purpose
        try {
            const double r = estimate::RoundValue(places, x);
            if (estimate::RoundValue(places, r) != r || std::signbit(r) != (r < 0))
                std::abort();
            const estimate::Bcd b = estimate::Bcd::fromDouble(x, 32, places);
            // At most a sign, 32 digits, a leading zero before the point, and the point.
            if (b.toDouble() != r || b.toString().size() > 35)
                std::abort();
        } catch (const estimate::BcdError&) {
        }
    }
    return 0;
}
