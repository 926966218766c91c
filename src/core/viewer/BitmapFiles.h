// The two bitmap file layouts of the viewer:
//  - animation frames: 14-byte file header, the map's 1064-byte header and palette as they
//    stand, then the W x H class indices (W is a multiple of 4, so rows carry no padding);
//  - exported map images: 14-byte file header, a 40-byte info header with "colours used" 0,
//    a colour table of 2^bitCount entries for indexed images (none above 8 bits), then the
//    rows bottom-up, each padded to 4 bytes.
// All numbers little-endian. A failed write removes the partly written file.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/DeviceBitmap.h"

namespace ostrel {

constexpr uint32_t kFramePixelOffset = 1078;  // 14 + 40 + 1024

// Writes a frame file of info.header.width x info.header.height class indices.
bool WriteFrameFile(const std::string& path, const BitmapInfo& info, const uint8_t* pixels);

// Reads `count` pixel bytes of a frame file (from byte 1078) into `bits`.
bool ReadFramePixels(const std::string& path, uint8_t* bits, std::size_t count);

// The frame file of day `day`: directory + file name of the template + day + ".bmp"
// (the template .../Daily_GPP.bin and day 152 give Daily_GPP.bin152.bmp).
std::string FrameFilePath(const std::string& directory, const std::string& outputTemplate,
                          int day);

// Writes an image in the layout of the export (8-bit with its palette, or 24/32-bit).
bool WriteBitmapFile(const std::string& path, const DeviceBitmap& bitmap);

// Reads an uncompressed bottom-up bitmap file of 1, 4, 8, 24 or 32 bits per pixel with a
// 40-byte info header (either layout above). Every size is checked against the file before
// anything is allocated.
bool ReadBitmapFile(const std::string& path, DeviceBitmap& bitmap);

}  // namespace ostrel
