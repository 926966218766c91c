// The in-memory images of the viewer, laid out like the platform's device-independent
// bitmaps: a 40-byte info header, a palette of RGBQUAD entries and rows stored bottom-up,
// each padded to a multiple of 4 bytes. The desktop program wraps them for drawing; the
// bitmap files are written from them byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel {

struct RgbQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
};

struct BitmapInfoHeader {
    int32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;  // positive: the first stored row is the bottom of the image
    uint16_t planes = 1;
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 256;
    uint32_t clrImportant = 0;
};

constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kPaletteEntries = 256;
constexpr std::size_t kPaletteBytes = 4 * kPaletteEntries;
constexpr std::size_t kBitmapInfoBytes = kInfoHeaderBytes + kPaletteBytes;  // 1064
constexpr std::size_t kFileHeaderBytes = 14;

// Header and palette of an 8-bit image: what a map hands to the drawing code and what the
// animation frames carry.
struct BitmapInfo {
    BitmapInfoHeader header;
    std::array<RgbQuad, kPaletteEntries> palette{};
};

// Serialises the 40-byte header, little-endian.
void PackInfoHeader(const BitmapInfoHeader& header, uint8_t* out);
BitmapInfoHeader UnpackInfoHeader(const uint8_t* in);
// Serialises 1024 palette bytes: blue, green, red, reserved per entry.
void PackPalette(const std::array<RgbQuad, kPaletteEntries>& palette, uint8_t* out);
void UnpackPalette(const uint8_t* in, std::array<RgbQuad, kPaletteEntries>& palette);

// An image of 1, 4, 8, 24 or 32 bits per pixel. Indexed images carry a palette of
// 2^bitCount entries.
struct DeviceBitmap {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 8;
    std::vector<RgbQuad> palette;
    std::vector<uint8_t> bits;  // rows bottom-up, RowBytes() each

    // Bytes per stored row: width x bits per pixel rounded up to 32 bits.
    int64_t RowBytes() const {
        return ((static_cast<int64_t>(width) * planes * bitCount + 31) / 32) * 4;
    }
    int64_t ImageBytes() const { return RowBytes() * height; }
    bool IsEmpty() const { return width <= 0 || height <= 0 || bits.empty(); }
    // The first byte of image row y counted from the top.
    const uint8_t* TopRow(int32_t y) const {
        return bits.data() + static_cast<std::size_t>(height - 1 - y) * RowBytes();
    }
};

}  // namespace ostrel
