// Test helper: EMF bytes built record by record, as a Windows program would write them.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace emftest {

// Builds EMF bytes record by record, as a Windows program would write them.
class EmfWriter {
public:
    // A reference device of `dpi` pixels per inch, 1000 by 1000 px.
    explicit EmfWriter(int dpi = 100)
    {
        // Layout from byte 8: bounds(4) frame(4) sig ver bytes records handles desc descOff pal devX devY mmX mmY
        std::vector<std::uint32_t> body = {0, 0, 999, 999, 0, 0, 2540, 2540, 0x464D4520, 0x10000, 0, 0, 1, 0, 0, 0,
                                           1000, 1000, std::uint32_t(1000 * 25.4 / dpi + 0.5),
                                           std::uint32_t(1000 * 25.4 / dpi + 0.5)};
        record(1, body);
    }

    void record(std::uint32_t type, const std::vector<std::uint32_t> &words)
    {
        put(type);
        put(std::uint32_t(8 + 4 * words.size()));
        for (std::uint32_t w : words)
            put(w);
    }
    void raw(std::uint32_t type, const QByteArray &payload)
    {
        put(type);
        put(std::uint32_t(8 + payload.size()));
        bytes.append(payload);
    }
    QByteArray finish()
    {
        record(14, {0, 16, 20});
        return bytes;
    }

    static std::uint32_t i(int v) { return std::uint32_t(v); }
    static std::uint32_t f(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    }

    QByteArray bytes;

private:
    void put(std::uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            bytes.append(char((v >> (8 * k)) & 0xFF));
    }
};

// A BITMAPINFOHEADER of a w x h bitmap of `bits` per pixel, uncompressed, without colours; a
// negative h is a bitmap stored top row first.
inline QByteArray dibHeader(int w, int h, int bits)
{
    QByteArray bmi(40, '\0');
    bmi[0] = 40;
    for (int k = 0; k < 4; ++k) {
        bmi[4 + k] = char((std::uint32_t(w) >> (8 * k)) & 0xFF);
        bmi[8 + k] = char((std::uint32_t(h) >> (8 * k)) & 0xFF);
    }
    bmi[12] = 1;
    bmi[14] = char(bits);
    return bmi;
}

inline std::vector<std::uint32_t> wideFontRecord(std::uint32_t slot, int height, int escapement, int weight, const char *face,
                                                 int charset = 0)
{
    std::vector<std::uint32_t> w = {slot, EmfWriter::i(height), 0, EmfWriter::i(escapement), 0,
                                    EmfWriter::i(weight), std::uint32_t(charset) << 24, 0};
    std::vector<std::uint16_t> name(32, 0);
    for (int k = 0; face[k] && k < 31; ++k)
        name[std::size_t(k)] = std::uint16_t(face[k]);
    for (int k = 0; k < 32; k += 2)
        w.push_back(name[std::size_t(k)] | std::uint32_t(name[std::size_t(k) + 1]) << 16);
    return w;
}

inline std::vector<std::uint32_t> textRecord(int x, int y, const std::u16string &s, std::uint32_t options = 0)
{
    // bounds(4) mode scaleX scaleY | ref(2) n off options rect(4) offDx | string
    std::vector<std::uint32_t> w = {0, 0, 0, 0, 1, 0, 0, EmfWriter::i(x), EmfWriter::i(y),
                                    std::uint32_t(s.size()), 76, options, 0, 0, 10, 10, 0};
    for (std::size_t k = 0; k < s.size(); k += 2)
        w.push_back(s[k] | (k + 1 < s.size() ? std::uint32_t(s[k + 1]) << 16 : 0));
    return w;
}

}  // namespace emftest
