/*
 * Maps element type codes 0 to 5 to byte sizes, raw file dialog labels and default decimals. It
 * also holds one descriptor per input kind: the project field, the element type code and the tool
 * tip text. Finally, it checks a headerless raster's file size against its dimensions. The type
 * lookups return 0 or an empty label for a code outside 0..5 rather than indexing past their
 * tables. InfoOf reads the descriptor table by the enum's integer value, so the table and
 * InputKind must list the kinds in the same order.
 */
#include "project/RasterConventions.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace ostrel {

int ElementSize(int typeCode) {
    // Indexed by type code, so the order follows ElementType: for example, code 3 (kInt32) gives
    // 4, and code 6 gives 0.
    static constexpr int kSizes[] = {1, 2, 2, 4, 4, 8};
    return typeCode >= 0 && typeCode <= 5 ? kSizes[typeCode] : 0;
}

const char* ElementTypeLabel(int typeCode) {
    // Same code order as kSizes, so a label and a size with one index describe the same type.
    static constexpr const char* kLabels[] = {"Unsigned Character", "Unsigned Short",
                                              "Signed Short",       "Integer",
                                              "Float",              "Double"};
    return typeCode >= 0 && typeCode <= 5 ? kLabels[typeCode] : "";
}

int DefaultDecimals(int typeCode) { return typeCode == kFloat32 || typeCode == kFloat64 ? 2 : 0; }

namespace {
// Adjacent string literals are joined at compile time, so "Land Cover Input file" OSTREL_BYTE_TAIL
// becomes one literal ending in ".\nType: binary;...". The three macros are undefined right after
// the table.
#define OSTREL_BINARY_TAIL(typeText) \
    ".\nType: binary;\nDimensions: Lines x Pixels;\nData Type: " typeText "."
#define OSTREL_BYTE_TAIL OSTREL_BINARY_TAIL("1-byte unsigned character (unsigned char)")
#define OSTREL_FLOAT_TAIL OSTREL_BINARY_TAIL("4-byte floating point (float)")

// One entry per InputKind enumerator (17 in all), in enum order, because InfoOf indexes this array
// by the enumerator's value. An empty description means the kind shows no tool tip, and -1 marks
// the climate file as text with no element type.
const std::array<InputKindInfo, 17> kInputKinds = {{
    {InputKind::LandCover, "landCoverFile", kUInt8, "Land Cover Input file" OSTREL_BYTE_TAIL},
    {InputKind::LeafAreaIndex, "laiFile", kUInt8, "Leaf Area Index Input file" OSTREL_BYTE_TAIL},
    {InputKind::Watershed, "watershedFile", kUInt8,
     "Watershed Boundary Information Input file.\nType: binary where 99 is inside and 0 is "
     "outside;\nDimensions: Lines x Pixels;\nData Type: 1-byte unsigned character (unsigned "
     "char)."},
    {InputKind::SoilTexture, "soilTextureFile", kUInt8, "Soil Texture Input file" OSTREL_BYTE_TAIL},
    {InputKind::Elevation, "demFile", kFloat32, "Elevation Input file" OSTREL_FLOAT_TAIL},
    {InputKind::Slope, "slopeFile", kFloat32, "Slope Input file, decimal degrees" OSTREL_FLOAT_TAIL},
    {InputKind::Aspect, "aspectFile", kFloat32,
     "Aspect Input file, decimal degrees, zero is North, increases clockwise" OSTREL_FLOAT_TAIL},
    {InputKind::Sand, "sandFile", kFloat32, "Soil Sand Percentage Input file" OSTREL_FLOAT_TAIL},
    {InputKind::Silt, "siltFile", kFloat32, "Soil Silt Percentage Input file" OSTREL_FLOAT_TAIL},
    {InputKind::Clay, "clayFile", kFloat32, "Soil Clay Percentage Input file" OSTREL_FLOAT_TAIL},
    {InputKind::OrganicMatter, "organicMatterFile", kFloat32,
     "Soil Organic Matter Percentage Input file" OSTREL_FLOAT_TAIL},
    {InputKind::InitialWaterTable, "initWaterTableFile", kFloat32,
     "Initial Water Table Depth Input file" OSTREL_FLOAT_TAIL},
    {InputKind::InitialSoilTemperature, "initSoilTempFile", kFloat32, ""},
    {InputKind::SoilDepth, "soilDepthFile", kFloat32, "Soil Depth Input file" OSTREL_FLOAT_TAIL},
    {InputKind::SoilCarbonPool, "soilCarbonFiles", kFloat32, ""},
    {InputKind::BiomassPool, "biomassFiles", kFloat32, ""},
    {InputKind::ClimateStation, "climateFile", -1,
     "Daily Climate Data Input file of one base station.\nType: space delineated ASCII text "
     "with 12 months data;\nDimensions: \nData Type: \nNOTE: View Readme File for description "
     "of this file's dimensions and datatype."},
}};
#undef OSTREL_FLOAT_TAIL
#undef OSTREL_BYTE_TAIL
#undef OSTREL_BINARY_TAIL
}  // namespace

// There is no bounds check: kind must be one of the 17 enumerators.
const InputKindInfo& InfoOf(InputKind kind) { return kInputKinds[static_cast<int>(kind)]; }

bool IsValidRasterFile(const std::string& path, int64_t lines, int64_t pixels,
                       int64_t elementSize) {
    // The error_code overloads report a missing or unreadable path through ec instead of throwing,
    // so any failure simply yields false.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // status follows symbolic links; a directory, device or pipe is rejected here before its size
    // is asked for.
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    // Negative dimensions are refused before multiplying, so the products below are never
    // negative.
    if (ec || lines < 0 || pixels < 0 || elementSize < 0) return false;
    // A product that does not fit in 64 bits cannot be the size of any file.
    int64_t cells = 0, bytes = 0;
    // __builtin_mul_overflow returns true when the product does not fit. At the settings' largest
    // size, 4800 lines x 5700 pixels x 4 bytes = 109,440,000 bytes. With zero lines or pixels the
    // product is 0, so only an empty file matches.
    if (__builtin_mul_overflow(lines, pixels, &cells) ||
        __builtin_mul_overflow(cells, elementSize, &bytes))
        return false;
    // file_size returns an unsigned count; it is cast so it can be compared with the signed
    // product.
    return static_cast<int64_t>(size) == bytes;
}

}  // namespace ostrel
