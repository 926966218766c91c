/*
 * Holds the built-in default soil texture and vegetation parameter tables of the settings wizard
 * and copies them into settings tables, either whole or one row at a time. The soil defaults store
 * eight values per texture, and three shared constants complete each row in CopyDefaultValues. The
 * whole-table loaders copy raw bytes, so the soil table is zeroed before it is filled. The row
 * resets take an index and do nothing when it is outside the table.
 */
#include "project/DefaultTables.h"

#include <cstring>

namespace ostrel {

namespace {

// The ten values of a soil row in the record's byte order, without soilDepth,
// maxSurfaceConductance and ksHorizontal, which are the same for every texture.
struct SoilDefaults {
    // This is the texture code written into a row's textureId. CopyDefaultValues does not copy it.
    int32_t textureId;
    double k0DecayRate, soilB, suctionHead, ksVertical, wiltingPoint, fieldCapacity, porosity;
};

// Campbell and Norman (1992) hydraulic parameters by texture class.
constexpr SoilDefaults kSoilDefaults[kSoilTextureRows] = {
    {10, 0.07, 4.05, 0.121, 15.21, 0.03, 0.09, 0.437},
    {20, 0.027, 10.4, 0.49, 0.09, 0.06, 0.13, 0.437},
    {30, 0.05, 4.9, 0.218, 3, 0.1, 0.21, 0.453},
    {40, 0.045, 5.3, 0.786, 0.62, 0.13, 0.33, 0.501},
    {50, 0.04, 5.39, 0.478, 0.6, 0.12, 0.27, 0.463},
    {60, 0.038, 7.12, 0.299, 0.54, 0.15, 0.26, 0.398},
    {70, 0.035, 7.75, 0.356, 0.15, 0.32, 0.37, 0.471},
    {80, 0.029, 8.52, 0.63, 0.21, 0.2, 0.32, 0.464},
    {90, 0.026, 10.4, 0.153, 0.19, 0.24, 0.34, 0.43},
    {100, 0.054, 4.38, 0.09, 13.51, 0.25, 0.39, 0.475},
    {110, 0.02, 11.4, 0.405, 0.11, 0.27, 0.4, 0.475},
    {120, 0.05, 6, 0.05, 0.3, 0.15, 0.6, 0.83},
};
// These values are shared by every texture row and are written into each row alongside its own
// values.
constexpr double kDefaultSoilDepth = 2;
constexpr double kDefaultMaxSurfaceConductance = 0.01;
constexpr double kDefaultKsHorizontal = 10;

// Columns: Conifer, Decidious, Mixed, Agricultural, Pasture, Open, Water, Urban, Other.
constexpr double kVegDefaults[kVegParamRows][kVegClasses] = {
    {10, 25, 17, 25, 25, 25, 0, 0, 25},
    {0.0003, 0.0003, 0.0003, 0.0003, 0.0003, 0.0003, 0, 0, 0.0003},
    {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1, 0.5},
    {0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 1, 1, 0.12},
    {0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001},
    {-30, -30, -30, -30, -30, -25, 0, 0, -30},
    {0.2, 0.2, 0.2, 0.2, 0.2, 0.25, 0, 0, 0.2},
    {0.5, 0.7, 0.6, 0.9, 0.9, 0.9, 1, 1, 1},
    {20, 30, 30, 30, 30, 30, 30, 30, 30},
    {1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5},
    {1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2},
    {0.08, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08},
    {5e-05, 5e-05, 5e-05, 5e-05, 5e-05, 5e-05, 5e-05, 5e-05, 5e-05},
    {0.0016, 0.005, 0.003, 0.005, 0.005, 0.005, 0, 0, 0.0016},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 0.5, 1, 1, 1, 1, 0, 0, 1},
    {0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01},
    {0.076, 0.429, 0.253, 0.076, 0.076, 0.076, 0.01, 0.01, 0.076},
    {1, 1, 1, 1, 1, 1, 1, 1, 1},
    {4, 8, 8, 8, 8, 8, 8, 8, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {37, 37, 37, 37, 37, 37, 0, 0, 37},
    {20, 20, 20, 20, 20, 20, 0, 0, 20},
    {0.002, 0.006, 0.004, 0.0008, 0.0008, 0.0005, 0, 0, 0.0008},
    {0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0, 0, 0.001},
    {0.001, 0.001, 0.001, 0.0015, 0.0015, 0.0015, 0, 0, 0.0015},
    {0.003, 0.003, 0.003, 0.003, 0.003, 0.003, 0, 0, 0.003},
    {2.1, 2.1, 2.1, 2.1, 2.1, 2.5, 0, 0, 2.1},
    {1.7, 1.3, 1.5, 1.5, 1.5, 2.5, 0, 0, 1.5},
    {1.9, 1.9, 1.9, 1.9, 1.9, 2.5, 0, 0, 1.9},
    {0.95, 0.95, 0.95, 0.95, 0.95, 0.95, 0.95, 0.95, 0.95},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0, 0, 0.4},
    {0.35, 0.35, 0.35, 0.35, 0.35, 0.35, 0, 0, 0.35},
    {0.3, 0.3, 0.3, 0.3, 0.3, 0.25, 0, 0, 0.3},
    {0.35, 0.35, 0.35, 0.35, 0.35, 0.25, 0, 0, 0.35},
};

// Copies the ten parameter values but leaves textureId alone, so a row reset keeps the row's own
// texture code.
void CopyDefaultValues(SoilTextureRow& row, const SoilDefaults& d) {
    row.k0DecayRate = d.k0DecayRate;
    row.soilB = d.soilB;
    row.suctionHead = d.suctionHead;
    row.ksVertical = d.ksVertical;
    row.soilDepth = kDefaultSoilDepth;
    row.wiltingPoint = d.wiltingPoint;
    row.fieldCapacity = d.fieldCapacity;
    row.porosity = d.porosity;
    row.maxSurfaceConductance = kDefaultMaxSurfaceConductance;
    row.ksHorizontal = kDefaultKsHorizontal;
}

}  // namespace

SoilTextureTable DefaultSoilTextureTable() {
    SoilTextureTable table;
    // Zeroing the whole array first gives every byte, padding included, a defined value before
    // LoadDefaultSoilTable copies the table byte for byte.
    std::memset(table.data(), 0, sizeof(SoilTextureRow) * table.size());
    // Row i takes the code and values of kSoilDefaults[i], so the table keeps that order, codes 10
    // through 120.
    for (int i = 0; i < kSoilTextureRows; ++i) {
        table[i].textureId = kSoilDefaults[i].textureId;
        CopyDefaultValues(table[i], kSoilDefaults[i]);
    }
    return table;
}

VegParamTable DefaultVegParamTable() {
    // The value-initialised table is then overwritten element by element from kVegDefaults.
    VegParamTable table{};
    for (int r = 0; r < kVegParamRows; ++r)
        for (int c = 0; c < kVegClasses; ++c) table[r][c] = kVegDefaults[r][c];
    return table;
}

void LoadDefaultSoilTable(SoilTextureRow (&table)[kSoilTextureRows]) {
    const SoilTextureTable defaults = DefaultSoilTextureTable();
    // This is a byte copy of the whole built table, so the target's texture codes and padding
    // become the defaults' codes and zero bytes.
    std::memcpy(table, defaults.data(), sizeof table);
}

void ResetSoilRowToDefault(SoilTextureRow& row, int index) {
    // An out-of-range index leaves the row untouched.
    if (index < 0 || index >= kSoilTextureRows) return;
    CopyDefaultValues(row, kSoilDefaults[index]);
}

void LoadDefaultVegParams(double (&table)[kVegParamRows][kVegClasses]) {
    // The byte copy works because the target has exactly the shape and element type of
    // kVegDefaults.
    std::memcpy(table, kVegDefaults, sizeof table);
}

void ResetVegParamRowToDefault(double (&row)[kVegClasses], int index) {
    if (index < 0 || index >= kVegParamRows) return;
    // Only row `index` of the defaults is copied, and out-of-range indices are ignored.
    std::memcpy(row, kVegDefaults[index], sizeof row);
}

}  // namespace ostrel
