/*
 * Converts the info header and the 256-entry palette to and from their little-endian byte layouts;
 * each Pack function and its Unpack partner use the same offsets, so packing then unpacking gives
 * back the same values.
 */
#include "viewer/DeviceBitmap.h"

#include "viewer/LittleEndian.h"

namespace ostrel {

// Signed fields go through uint32_t as two's complement, so a negative height or resolution
// survives the round trip through UnpackInfoHeader.
void PackInfoHeader(const BitmapInfoHeader& h, uint8_t* out) {
    le::Put32(out + 0, static_cast<uint32_t>(h.size));
    le::Put32(out + 4, static_cast<uint32_t>(h.width));
    le::Put32(out + 8, static_cast<uint32_t>(h.height));
    le::Put16(out + 12, h.planes);
    le::Put16(out + 14, h.bitCount);
    le::Put32(out + 16, h.compression);
    le::Put32(out + 20, h.sizeImage);
    le::Put32(out + 24, static_cast<uint32_t>(h.xPelsPerMeter));
    le::Put32(out + 28, static_cast<uint32_t>(h.yPelsPerMeter));
    le::Put32(out + 32, h.clrUsed);
    le::Put32(out + 36, h.clrImportant);
}

BitmapInfoHeader UnpackInfoHeader(const uint8_t* in) {
    BitmapInfoHeader h;
    h.size = static_cast<int32_t>(le::Get32(in + 0));
    h.width = static_cast<int32_t>(le::Get32(in + 4));
    h.height = static_cast<int32_t>(le::Get32(in + 8));
    h.planes = le::Get16(in + 12);
    h.bitCount = le::Get16(in + 14);
    h.compression = le::Get32(in + 16);
    h.sizeImage = le::Get32(in + 20);
    h.xPelsPerMeter = static_cast<int32_t>(le::Get32(in + 24));
    h.yPelsPerMeter = static_cast<int32_t>(le::Get32(in + 28));
    h.clrUsed = le::Get32(in + 32);
    h.clrImportant = le::Get32(in + 36);
    return h;
}

void PackPalette(const std::array<RgbQuad, kPaletteEntries>& palette, uint8_t* out) {
    for (const RgbQuad& q : palette) {
        *out++ = q.blue;
        *out++ = q.green;
        *out++ = q.red;
        *out++ = q.reserved;
    }
}

// The caller must supply 1024 readable bytes; every entry of the array is overwritten.
void UnpackPalette(const uint8_t* in, std::array<RgbQuad, kPaletteEntries>& palette) {
    for (RgbQuad& q : palette) {
        q.blue = *in++;
        q.green = *in++;
        q.red = *in++;
        q.reserved = *in++;
    }
}

}  // namespace ostrel
