// Constants the report stream writer and reader share. The format is described in
// docs/report-stream.md; change both together, and bump kVersion for any change an older
// reader would misread.
#pragma once

#include <cstdint>

namespace report::stream {

inline constexpr char kMagic[8] = {'C', 'P', 'R', 'E', 'P', 'O', 'R', 'T'};
// 2: a poly holds several outlines and a fill rule. Version 1 streams are still read.
inline constexpr std::uint16_t kVersion = 2;
inline constexpr int kHeaderSize = 8 + 2 + 2 + 4 + 4;

enum Code : std::uint8_t {
    kSetFont = 1,
    kSetPen = 2,
    kSetBrush = 3,
    kSetTextBackground = 4,
    kText = 5,
    kShape = 6,
    kPoly = 7,
    kImage = 8,
    kClip = 9,
    kTextUtf8 = 10,
};

// Limits the reader enforces against damaged or hostile input.
inline constexpr std::uint32_t kMaxPages = 100000;
inline constexpr std::uint32_t kMaxImages = 100000;
inline constexpr std::uint32_t kMaxPoints = 1000000;
inline constexpr double kMaxCoordinateIn = 100000;
inline constexpr double kMaxPageSideIn = 200;
inline constexpr double kMaxFontPt = 5000;
inline constexpr int kMaxImageSidePx = 20000;

}  // namespace report::stream
