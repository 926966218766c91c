// Headerless raster conventions: lines x pixels elements, row after row, top row first,
// little-endian. Element type codes are shared by the map viewer and the raw file dialog.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

enum ElementType : int {
    kUInt8 = 0,
    kUInt16 = 1,
    kInt16 = 2,
    kInt32 = 3,
    kFloat32 = 4,
    kFloat64 = 5,
};

// Size in bytes of an element type code; 0 for an unknown code.
int ElementSize(int typeCode);

// The raw file dialog's label of a type code ("Unsigned Character", ...); empty if unknown.
const char* ElementTypeLabel(int typeCode);

// Decimals the viewer shows by default: 2 for Float and Double, 0 otherwise.
int DefaultDecimals(int typeCode);

// The input kinds of a project, in the order of the wizard's first page.
enum class InputKind {
    LandCover, LeafAreaIndex, Watershed, SoilTexture, Elevation, Slope, Aspect,
    Sand, Silt, Clay, OrganicMatter, InitialWaterTable, InitialSoilTemperature, SoilDepth,
    SoilCarbonPool, BiomassPool, ClimateStation,
};

struct InputKindInfo {
    InputKind kind;
    const char* field;        // the project field, e.g. "landCoverFile"
    int typeCode;             // element type code; -1 for the text climate file
    const char* description;  // tool tip shown for the kind; empty where there is none
};

const InputKindInfo& InfoOf(InputKind kind);

// True when the path names an existing regular file (not a directory) whose size equals
// lines x pixels x elementSize, computed in 64 bits.
bool IsValidRasterFile(const std::string& path, int64_t lines, int64_t pixels,
                       int64_t elementSize);

}  // namespace ostrel
