// Test helper: Windows metafile (WMF) bytes built record by record, as a Windows program would
// write them: 16-bit parameter words, sizes in words.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace wmftest {

class WmfWriter {
public:
    // With `placeable`: the placeable header with that bounding box (left, top, right, bottom) and
    // logical units per inch.
    struct Placeable {
        int left, top, right, bottom, inch;
    };
    explicit WmfWriter(std::optional<Placeable> placeable = std::nullopt)
    {
        if (placeable) {
            put16(0xCDD7);
            put16(0x9AC6);
            put16(0);
            for (int v : {placeable->left, placeable->top, placeable->right, placeable->bottom})
                put16(std::uint16_t(v));
            put16(std::uint16_t(placeable->inch));
            put16(0);
            put16(0);
            put16(0);   // checksum: not checked by readers
        }
        // memory metafile, 9-word header, version 3, sizes filled by nobody (readers go by records)
        for (std::uint16_t w : {1, 9, 0x0300, 0, 0, 0, 0, 0, 0})
            put16(w);
    }

    // A record of `function` with the given parameter words.
    void record(std::uint16_t function, const std::vector<int> &words)
    {
        put16(std::uint16_t(3 + words.size()));
        put16(0);
        put16(function);
        for (int w : words)
            put16(std::uint16_t(w));
    }
    // A record whose parameters are raw bytes (padded to a whole word).
    void raw(std::uint16_t function, QByteArray params)
    {
        if (params.size() % 2)
            params.append('\0');
        const auto words = std::uint32_t(3 + params.size() / 2);
        put16(std::uint16_t(words & 0xFFFF));
        put16(std::uint16_t(words >> 16));
        put16(function);
        bytes.append(params);
    }
    QByteArray finish()
    {
        record(0, {});
        return bytes;
    }

    QByteArray bytes;

private:
    void put16(std::uint16_t v)
    {
        bytes.append(char(v & 0xFF));
        bytes.append(char(v >> 8));
    }
};

}  // namespace wmftest
