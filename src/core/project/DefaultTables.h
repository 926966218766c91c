// The default tables of the settings wizard: the soil texture parameters of the first page
// ("Default", "Reset To Deaults") and the ecophysiological parameters of the third page
// ("Load All Default Values", "Reset To Default"). There are no default land-cover ranges:
// loading the parameter defaults leaves the ranges as they are.
#pragma once

#include <array>

#include "project/ProjectSettings.h"

namespace ostrel {

using SoilTextureTable = std::array<SoilTextureRow, kSoilTextureRows>;
using VegParamRow = std::array<double, kVegClasses>;
using VegParamTable = std::array<VegParamRow, kVegParamRows>;

// The twelve default soil rows, texture codes 10, 20, ..., 120; padding bytes are zero.
SoilTextureTable DefaultSoilTextureTable();

// The 36 x 9 default parameters, [row][class column] as in vegParams.
VegParamTable DefaultVegParamTable();

// "Default": replaces the whole soil table, texture codes included (padding becomes zero).
void LoadDefaultSoilTable(SoilTextureRow (&table)[kSoilTextureRows]);

// "Reset To Deaults": copies the ten values of default row `index` (0..11) into `row`; the
// texture code and the padding of `row` are kept. Does nothing for an index out of range.
void ResetSoilRowToDefault(SoilTextureRow& row, int index);

// "Load All Default Values": replaces the whole parameter table.
void LoadDefaultVegParams(double (&table)[kVegParamRows][kVegClasses]);

// "Reset To Default": copies default row `index` (0..35) into `row`. Does nothing for an
// index out of range.
void ResetVegParamRowToDefault(double (&row)[kVegClasses], int index);

}  // namespace ostrel
