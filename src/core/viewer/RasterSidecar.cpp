/*
 * Turns the text of an ESRI .hdr into a RasterSidecar. One parser serves both uses. Strict mode
 * returns nothing unless the header describes a raster the viewer can read as it is. Lenient mode
 * keeps whatever size, skip bytes and fill it found. The Read functions load the .hdr at the
 * raster's SidecarPath and hand its text to the matching parser.
 */
#include "viewer/RasterSidecar.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "project/EsriHeader.h"
#include "project/RasterConventions.h"

namespace ostrel {

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Pixel types other than FLOAT and SIGNEDINT count as unsigned. The accepted pairs are 32- or
// 64-bit float, unsigned 8-bit, signed or unsigned 16-bit, and signed 32-bit. So NBITS 16 with
// SIGNEDINT gives kInt16, while an unsigned NBITS 32 gives nothing.
std::optional<int32_t> TypeCodeOf(int bits, const std::string& pixelType) {
    const bool isFloat = pixelType == "FLOAT";
    const bool isSigned = pixelType == "SIGNEDINT";
    if (isFloat) return bits == 32 ? std::optional<int32_t>(kFloat32)
                        : bits == 64 ? std::optional<int32_t>(kFloat64) : std::nullopt;
    switch (bits) {
        case 8: return isSigned ? std::nullopt : std::optional<int32_t>(kUInt8);
        case 16: return isSigned ? kInt16 : kUInt16;
        case 32: return isSigned ? std::optional<int32_t>(kInt32) : std::nullopt;
        default: return std::nullopt;
    }
}

// Reads every keyword; `lenient` keeps what was understood of a sidecar the viewer cannot
// use as it is.
std::optional<RasterSidecar> Parse(const std::string& text, bool lenient) {
    // Missing keywords fall back to one band of unsigned 8-bit little-endian data, so a .hdr
    // naming only NROWS and NCOLS reads as uint8.
    RasterSidecar sidecar;
    int bits = 8;
    int bands = 1;
    std::string pixelType = "UNSIGNEDINT";
    std::string byteOrder = "I";
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword;
        std::string value;
        // Lines with fewer than two words are skipped, and words after the value are ignored.
        // Unknown keywords are ignored, and a repeated keyword overrides the earlier one.
        if (!(words >> keyword >> value)) continue;
        keyword = Upper(keyword);
        // std::stoi and std::stod throw on text with no leading number or out of range. They
        // accept a number followed by other text, so "12.5" as NROWS gives 12.
        try {
            if (keyword == "NROWS") sidecar.lines = std::stoi(value);
            else if (keyword == "NCOLS") sidecar.pixels = std::stoi(value);
            else if (keyword == "NBITS") bits = std::stoi(value);
            else if (keyword == "NBANDS") bands = std::stoi(value);
            else if (keyword == "SKIPBYTES") sidecar.headerBytes = std::stoi(value);
            else if (keyword == "PIXELTYPE") pixelType = Upper(value);
            else if (keyword == "BYTEORDER") byteOrder = Upper(value);
            else if (keyword == "NODATA" || keyword == "NODATA_VALUE") sidecar.noData = std::stod(value);
        } catch (const std::exception&) {
            // A number that is none: the sidecar is not usable.
            if (!lenient) return std::nullopt;
        }
    }
    const std::optional<int32_t> type = TypeCodeOf(bits, pixelType);
    // Lenient mode needs only a positive size. A negative skip count becomes 0, and an element
    // type it cannot name becomes uint8.
    if (lenient) {
        if (sidecar.lines < 1 || sidecar.pixels < 1) return std::nullopt;
        sidecar.headerBytes = std::max(0, sidecar.headerBytes);
        sidecar.typeCode = type.value_or(kUInt8);
        return sidecar;
    }
    // Rasters are read little-endian ("I", Intel order, or "L"); a big-endian one would be
    // shown as noise.
    if (!type || bands != 1 || (byteOrder != "I" && byteOrder != "L") || sidecar.lines < 1 ||
        sidecar.pixels < 1 || sidecar.headerBytes < 0) {
        return std::nullopt;
    }
    sidecar.typeCode = *type;
    return sidecar;
}

std::optional<std::string> ReadSidecarText(const std::string& rasterPath) {
    std::ifstream in(SidecarPath(rasterPath), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<RasterSidecar> ParseRasterSidecar(const std::string& text) {
    return Parse(text, false);
}

std::optional<RasterSidecar> ParseRasterSidecarHint(const std::string& text) {
    return Parse(text, true);
}

std::optional<RasterSidecar> ReadRasterSidecar(const std::string& rasterPath) {
    const std::optional<std::string> text = ReadSidecarText(rasterPath);
    // A missing .hdr and an unusable one both give nothing.
    return text ? ParseRasterSidecar(*text) : std::nullopt;
}

std::optional<RasterSidecar> ReadRasterSidecarHint(const std::string& rasterPath) {
    const std::optional<std::string> text = ReadSidecarText(rasterPath);
    return text ? ParseRasterSidecarHint(*text) : std::nullopt;
}

}  // namespace ostrel
