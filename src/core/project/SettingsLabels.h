// Names of the rows and columns of the settings wizard's tables, shared by the desktop pages
// and the command line: the 36 parameter rows of vegParams with their page labels and short
// code names, the class columns, the eight land-cover range rows with their storage slots,
// and the soil texture list columns.
#pragma once

#include "project/ProjectSettings.h"

namespace ostrel {

// The label page 3 shows for parameter row r (0..35); rows 11 and 12 share their label.
const char* VegParamLabel(int row);

// A short unique name for parameter row r, as used in code and on the command line
// ("specificLeafArea", ..., "vmax25", ..., "rootGrowthResp").
const char* VegParamKey(int row);

// Row index of a parameter key, or -1.
int VegParamRowOfKey(const char* key);

// Column heading of class column c (0..8) in the parameter list: "Conifer", "Decidious",
// "Mixed", "Agricultural", "Pasture", "Open", "Water", "Urban", "Other".
const char* VegClassColumnHeading(int column);

// Label of class column c above page 3's edit fields (column 4 reads "Wetlands").
const char* VegClassEditLabel(int column);

// Name of class column c in code and on the command line: "Conifer", "Deciduous", "Mixed",
// "Agricultural", "Pasture", "Open", "Water", "Urban", "Other".
const char* VegClassKey(int column);

// Class column of a class key, or -1.
int VegClassOfKey(const char* key);

// One row of page 3's classification frame, in the page's order. `minIndex` and `maxIndex`
// are positions inside landCoverRanges (the storage order differs from class to class).
struct LandCoverRangeRow {
    const char* label;        // "Conifer Forest", ..., "Wetlands", ...
    int classColumn;          // VegClass of the row
    int minIndex;
    int maxIndex;
};
constexpr int kLandCoverRangeRows = 8;
const LandCoverRangeRow& LandCoverRangeRowAt(int row);

// The range row of a class column (0..7), or nullptr for "Other" and out-of-range columns.
const LandCoverRangeRow* LandCoverRangeRowOfClass(int classColumn);

// Soil texture list columns in the page's display order ("Texture", "K0 Decay Rate",
// "Ks(horizontal", ...). `member` is null for the texture code column.
struct SoilListColumn {
    const char* heading;
    const char* key;  // field name of SoilTextureRow
    double SoilTextureRow::*member;
};
constexpr int kSoilListColumns = 11;
const SoilListColumn& SoilListColumnAt(int column);

// The ten editable soil values in the record's byte order, with their field names.
struct SoilValueField {
    const char* key;
    double SoilTextureRow::*member;
};
constexpr int kSoilValueFields = 10;
const SoilValueField& SoilValueFieldAt(int index);

}  // namespace ostrel
