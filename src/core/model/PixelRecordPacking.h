// Small per-line routines of the model run: decoding the byte and int16 input rows into
// doubles, and moving values between single-field rows (as the rasters store them) and rows
// of per-pixel records. All copies are plain: no field is converted on the way through.
#pragma once

#include <cstdint>

#include "project/PixelRecords.h"
#include "project/SoilTextureClass.h"

namespace ostrel {

// Sets the fields of pixel p that the step writes or that come from the snow rasters (snowSwe,
// unsatStorage, excessWater, transpiration, canopyEvaporation, npp, leafCarbonFromLai, gpp, ra,
// rh) to 0.0; the others are left as they are.
void ClearCanopyState(int p, CanopyState* row);

// LAI bytes are tenths; 0 and values of 19.0 or more (bytes 190..255) mean "no leaf area" and
// decode to 0.01 so that the canopy step never divides by zero.
void DecodeLaiLine(int n, const uint8_t* laiBytes, double* lai);

// Decodes the seven climate rows (int16 tenths) into DailyClimate records. A negative direct
// radiation marks a pixel without climate (elevation no-data): its seven fields are all 0.0.
void DecodeClimateLine(int n, const int16_t* radDirect, const int16_t* radDiffuse,
                       const int16_t* tmin, const int16_t* tmax, const int16_t* precip,
                       const int16_t* dewPoint, const int16_t* wind, DailyClimate* climate);

// Copies n values of each of the 43 field rows into n SoilState records and back. The soil
// phase packs its three-line windows in one call with n = 3 x pixels.
void PackSoilStateLines(int n, const float* const fieldRows[kSoilStateFields], SoilState* records);
void UnpackSoilStateLine(int n, const SoilState* records, float* const fieldRows[kSoilStateFields]);

// Copies n records, 64 bytes per step in vector registers. glibc's memcpy moves a line of
// records (tens of kilobytes) with `rep movsb`, which takes about the same time but which
// instruction counts (callgrind, as the benchmarks use) see as one instruction per byte.
void CopySoilStateLine(int n, const SoilState* from, SoilState* to);

// The canopy-water values that travel through rasters: fields 1..7 and 9. rows[0..6] are
// fields 1..7, rows[7] is field 9; a null rows[7] leaves field 9 alone (the soil phase refills
// only fields 1..7).
constexpr int kCanopyWaterRasterFields = 8;
void PackCanopyWaterLine(int n, const float* const rows[kCanopyWaterRasterFields],
                         CanopyWaterFluxes* records);
void UnpackCanopyWaterLine(int n, const CanopyWaterFluxes* records,
                           float* const rows[kCanopyWaterRasterFields]);

// snowmelt, radiationMelt, temperatureMelt rows.
void UnpackEnergyLine(int n, const EnergyFluxes* records, float* snowmelt, float* radiationMelt,
                      float* temperatureMelt);
// swe, depth, density rows.
void UnpackSnowLine(int n, const SnowState* records, float* swe, float* depth, float* density);

// Latitude of every pixel of a line (0-based): ulLatitude - (ulLatitude - lrLatitude) / lines
// x (line + 1), in double from the grid's float corners, so the last line lies on lrLatitude.
double LineLatitude(const RunGrid& grid, int line);

}  // namespace ostrel
