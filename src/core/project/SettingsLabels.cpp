/*
 * Holds the settings wizard's fixed name tables and looks them up both ways: from a row or column
 * index to a page label or code key, and from a key back to its index. Parameter and class names
 * are checked against the table bounds and come back as an empty string outside them. Reverse
 * lookups scan linearly with strcmp and return -1 when nothing matches. The range, soil-column and
 * soil-value accessors index their tables directly, so callers must stay within the table sizes.
 */
#include "project/SettingsLabels.h"

#include <cstring>

namespace ostrel {

namespace {

// Row r of the table is parameter row r; each row pairs the label page 3 shows with the key used
// in code and on the command line.
struct VegParamName {
    const char* label;
    const char* key;
};

constexpr VegParamName kVegParamNames[kVegParamRows] = {
    {"Specific Leaf Area (m2/kg/C)", "specificLeafArea"},
    {"Ppt. Interception Coeff. (m/LAI/day)", "interceptionCoeff"},
    {"Water Absorption", "waterAbsorption"},
    {"Snow Absorption", "snowAbsorption"},
    {"Snowmelt Temp Coeff.", "snowmeltTempCoeff"},
    {"Snowpack Energy Deficit (0C)", "snowpackEnergyDeficit"},
    {"Soil Characteristic Parameter", "soilCharacteristic"},
    {"Canopy Clumping Index", "clumpingIndex"},
    {"Vmax at 25 0^C", "vmax25"},
    {"Maximum Leaf N Content (%)", "maxLeafNitrogen"},
    {"Actural Leaf N Content (%)", "leafNitrogen"},
    {"Leaf Boundary-Layer Conductance", "boundaryLayerConductance"},
    {"Leaf Boundary-Layer Conductance", "cuticularConductance"},
    {"Maximum stomatal Conduction (m/sec)", "maxStomatalConductance"},
    {"Minimum stomatal Conduction (m/sec)", "minStomatalConductance"},
    {"Ratio of Gmax of Overstory to Understory", "gmaxRatio"},
    {"Coefficient in the relationship between Gs and PPFD", "gsLightCoeff"},
    {"Change of Stomatal Conductance with VPD", "gsVpdCoeff"},
    {"Leaf Water Potential at Stomatal Opening (-Mpa)", "lwpOpening"},
    {"Leaf Water Potential at Stomatal Closure(-Mpa)", "lwpClosure"},
    {"Minimum Temperature for Photosynthesis (0C)", "psMinTemp"},
    {"Maximum Temperature for Photosynthesis (0C)", "psMaxTemp"},
    {"Optimum Temperature for Photosynthesis (0C)", "psOptTemp"},
    {"Leaf Resp. Coeff. (kgC/day/kg)", "leafRespCoeff"},
    {"Stem Resp. Coeff. (kgC/day/kg)", "stemRespCoeff"},
    {"Coarse Root Resp. Coeff. (kgC/day/kg)", "coarseRootRespCoeff"},
    {"Fine Root Resp. Coeff. (kgC/day/kg)", "fineRootRespCoeff"},
    {"Leaf Exp. Respiration Constant(Q10)", "leafQ10"},
    {"Stem Exp. Respiration Constant(Q10)", "stemQ10"},
    {"Root Exp. Respiration Constant(Q10)", "rootQ10"},
    {"The Decay Rate of Roots (0.9-1.0)", "rootDecayRate"},
    {"Stem Litter C Turnover Fraction", "stemLitterTurnover"},
    {"Root Litter C Turnover Fraction", "rootLitterTurnover"},
    {"Leaf Growth Resp. Fraction", "leafGrowthResp"},
    {"Stem Growth Resp. Fraction", "stemGrowthResp"},
    {"Root Growth Resp. Fraction", "rootGrowthResp"},
};

// The three class arrays share the column index but not their text. Column 4 is headed "Pasture"
// but labelled "Wetlands", and column 1 is spelled differently in headings and keys. So
// VegClassOfKey("Decidious") returns -1, while "Deciduous" returns 1.
constexpr const char* kClassHeadings[kVegClasses] = {
    "Conifer", "Decidious", "Mixed", "Agricultural", "Pasture", "Open", "Water", "Urban", "Other"};
constexpr const char* kClassEditLabels[kVegClasses] = {
    "Conifer", "Decidious", "Mixed", "Agricultural", "Wetlands", "Open", "Water", "Urban", "Other"};
constexpr const char* kClassKeys[kVegClasses] = {
    "Conifer", "Deciduous", "Mixed", "Agricultural", "Pasture", "Open", "Water", "Urban", "Other"};

// Rows follow the page's order. Each names the class column it edits and the two positions in
// landCoverRanges that hold that class's minimum and maximum, so the "Wetlands" row reads and
// writes the kPasture slots.
constexpr LandCoverRangeRow kRangeRows[kLandCoverRangeRows] = {
    {"Conifer Forest", kConifer, kConiferMin, kConiferMax},
    {"Decidious Forest", kDeciduous, kDeciduousMin, kDeciduousMax},
    {"Mixed Forest", kMixed, kMixedMin, kMixedMax},
    {"Agricultural Lands", kAgricultural, kAgriculturalMin, kAgriculturalMax},
    {"Wetlands", kPasture, kPastureMin, kPastureMax},
    {"Open Lands", kOpen, kOpenMin, kOpenMax},
    {"Water", kWater, kWaterMin, kWaterMax},
    {"Urban", kUrban, kUrbanMin, kUrbanMax},
};

// Column 0 shows the texture code and has no member, so code that reads values through member must
// skip it.
const SoilListColumn kSoilColumns[kSoilListColumns] = {
    {"Texture", "textureId", nullptr},
    {"K0 Decay Rate", "k0DecayRate", &SoilTextureRow::k0DecayRate},
    {"Ks(horizontal", "ksHorizontal", &SoilTextureRow::ksHorizontal},
    {"Soil B", "soilB", &SoilTextureRow::soilB},
    {"Suction Head", "suctionHead", &SoilTextureRow::suctionHead},
    {"Ks(vertical", "ksVertical", &SoilTextureRow::ksVertical},
    {"Soil Depth", "soilDepth", &SoilTextureRow::soilDepth},
    {"Wilting Point", "wiltingPoint", &SoilTextureRow::wiltingPoint},
    {"Field Capacity", "fieldCapacity", &SoilTextureRow::fieldCapacity},
    {"Porosity", "porosity", &SoilTextureRow::porosity},
    {"Maxi Sur. Conduc.", "maxSurfaceConductance", &SoilTextureRow::maxSurfaceConductance},
};

// Holds the same ten members as the list's value columns, but in the record's byte order. For
// example, ksHorizontal is last here and the second value column in the list, so a list column
// index cannot be used as an index into this table.
const SoilValueField kSoilValues[kSoilValueFields] = {
    {"k0DecayRate", &SoilTextureRow::k0DecayRate},
    {"soilB", &SoilTextureRow::soilB},
    {"suctionHead", &SoilTextureRow::suctionHead},
    {"ksVertical", &SoilTextureRow::ksVertical},
    {"soilDepth", &SoilTextureRow::soilDepth},
    {"wiltingPoint", &SoilTextureRow::wiltingPoint},
    {"fieldCapacity", &SoilTextureRow::fieldCapacity},
    {"porosity", &SoilTextureRow::porosity},
    {"maxSurfaceConductance", &SoilTextureRow::maxSurfaceConductance},
    {"ksHorizontal", &SoilTextureRow::ksHorizontal},
};

bool ValidColumn(int c) { return c >= 0 && c < kVegClasses; }

}  // namespace

// An out-of-range row gives an empty string rather than null, so a caller can print the result
// without a check; VegParamKey does the same.
const char* VegParamLabel(int row) {
    return row >= 0 && row < kVegParamRows ? kVegParamNames[row].label : "";
}

const char* VegParamKey(int row) {
    return row >= 0 && row < kVegParamRows ? kVegParamNames[row].key : "";
}

// Compares whole keys case-sensitively, so "vmax25" gives 8 and any misspelled key gives -1.
int VegParamRowOfKey(const char* key) {
    for (int r = 0; r < kVegParamRows; ++r)
        if (std::strcmp(kVegParamNames[r].key, key) == 0) return r;
    return -1;
}

const char* VegClassColumnHeading(int column) {
    return ValidColumn(column) ? kClassHeadings[column] : "";
}

const char* VegClassEditLabel(int column) {
    return ValidColumn(column) ? kClassEditLabels[column] : "";
}

const char* VegClassKey(int column) { return ValidColumn(column) ? kClassKeys[column] : ""; }

int VegClassOfKey(const char* key) {
    for (int c = 0; c < kVegClasses; ++c)
        if (std::strcmp(kClassKeys[c], key) == 0) return c;
    return -1;
}

// The index is not checked, so row must be in 0..kLandCoverRangeRows-1; SoilListColumnAt and
// SoilValueFieldAt below need the same care.
const LandCoverRangeRow& LandCoverRangeRowAt(int row) { return kRangeRows[row]; }

// Returns the first row listing the column, or nullptr for a column that no row lists. The pointer
// points into the static table, so it stays valid for the whole run.
const LandCoverRangeRow* LandCoverRangeRowOfClass(int classColumn) {
    for (const LandCoverRangeRow& r : kRangeRows)
        if (r.classColumn == classColumn) return &r;
    return nullptr;
}

const SoilListColumn& SoilListColumnAt(int column) { return kSoilColumns[column]; }

const SoilValueField& SoilValueFieldAt(int index) { return kSoilValues[index]; }

}  // namespace ostrel
