// Per-pixel records of the model run. The driver owns rows of them (one raster line long) and
// hands them to the process routines. Fields are in memory order; the field comments give the
// 0-based index that the driver and the rasters use.
#pragma once

#include <cstdint>

#include "project/SentinelValues.h"

namespace ostrel {

// Grid values copied from the project record when a run starts; read only.
struct RunGrid {
    int32_t startDay;        // 0
    int32_t endDay;          // 1
    int32_t lines;           // 2
    int32_t pixels;          // 3
    int32_t horzResolution;  // 4  cell width of the lateral flow, metres
    int32_t vertResolution;  // 5
    int32_t nppFactor;       // 6
    float ulLatitude;        // 7
    float ulLongitude;       // 8
    float lrLatitude;        // 9
    float lrLongitude;       // 10
};
static_assert(sizeof(RunGrid) == 44);

// A pixel the model runs: inside the watershed (mask byte not 0) and with a land-cover class
// (code not 0). Every other pixel gets the fills of the outputs.
constexpr bool IsActivePixel(uint8_t landCover, uint8_t mask) { return landCover != 0 && mask != 0; }

// The pixels [begin, end) of a line: the per-pixel routines of the soil phase work on a range
// of the line's rows (indices are positions in the whole line).
struct PixelRange {
    int begin;
    int end;
};

constexpr int kSoilStateFields = 43;
constexpr int kSoilStateDayFields = 37;  // fields 5..9 and 11..42: read as day d-1, written as day d

// 43 float32 carried from day to day through the state rasters. Fields 0-4 and 10 are static.
struct SoilState {
    float k0DecayM;       // 0
    float soilB;          // 1
    float satSuction;     // 2
    float ksHoriz;        // 3
    float ksVert;         // 4
    float satDeficit;     // 5
    float unsatStorage;   // 6
    float waterTable;     // 7  depth below the surface, positive downwards
    float surfaceTemp;    // 8
    float pondWater;      // 9
    float maxDepthZ;      // 10
    float soilCarbon[9];  // 11-19: cd, ssd, smd, fmd, fsd, m, s, p, sm
    float biomass[4];     // 20-23: wood, coarse root, leaf, fine root
    float nitrogen;       // 24
    float cnRatio[12];    // 25-36: cd, ssd, smd, fsd, fmd, sm, m, s, p, w, fr, l
    float soilTemp[6];    // 37-42: layers 1..6
};
static_assert(sizeof(SoilState) == kSoilStateFields * sizeof(float));

// Field index view of a SoilState, for the pack/unpack routines.
inline float* SoilStateFields(SoilState& s) { return &s.k0DecayM; }
inline const float* SoilStateFields(const SoilState& s) { return &s.k0DecayM; }

// What the driver and the canopy step exchange for one pixel-day. Nothing stays in a record
// from one day to the next: every field comes from the day d-1 rasters, the pixel's texture
// row or the step itself, and what the next day needs leaves through the rasters.
//
// | field                          | set before the step from          | after the step         |
// |--------------------------------|-----------------------------------|------------------------|
// | snowSwe, snowDensity, snowDepth| the day d-1 snow rasters          | day d snow rasters     |
// | snowDepthPrev                  | the day d-1 snow depth            | -                      |
// | unsatStorage, waterTable       | the day d-1 soil state            | read by the step       |
// | pondWater                      | the day d-1 soil state            | passes through untouched|
// | surfaceTemp, nitrogen, biomass | the day d-1 soil state            | read by the step       |
// | textureId and the four texture | the pixel's texture and its row   | read by the step       |
// | values, ksHorizontal           | of the texture table              |                        |
// | excessWater, transpiration,    | 0                                 | written by the step;   |
// | canopyEvaporation, waterInput  |                                   | ET and water input     |
// | gpp, npp, ra, rh               | 0                                 | carbon rasters         |
// | leafCarbonFromLai              | 0                                 | written by the step    |
//
// On the run's first day the step starts from 0 in excessWater, transpiration,
// canopyEvaporation, the four carbon fluxes, waterTable, surfaceTemp and nitrogen.
struct CanopyState {
    double snowSwe;
    double unsatStorage;
    double excessWater;
    double transpiration;
    double canopyEvaporation;
    double npp;
    double leafCarbonFromLai;
    double gpp;
    double ra;
    double rh;
    double waterTable;
    double wiltingPoint;
    double fieldCapacity;
    double porosity;
    double maxSurfaceConductance;
    double snowDensity;
    double snowDepth;
    double waterInput;
    double pondWater;
    double textureId;
    double surfaceTemp;
    double nitrogen;
    double ksHorizontal;
    double snowDepthPrev;
    double biomass[4];  // wood, coarse root, leaf, fine root
};

// The day's climate of a pixel, decoded from the seven int16 climate rasters (tenths).
struct DailyClimate {
    double tmax;
    double tmin;
    double wind;
    double dewPoint;
    double directRad;
    double diffuseRad;
    double precip;  // mm/day
};

// The canopy-water rasters of a pixel-day, written by the canopy step (mm) and read back by
// the soil phase; -99.0 everywhere at inactive pixels. In raster order.
struct CanopyWaterFluxes {
    float interceptedEvap;   // Canopy_Evap
    float transpUnsat;       // Canopy_TranspUnsat
    float transpSat;         // Canopy_TranspSat
    float intercepted;       // Canopy_Intercepted
    float understoryTransp;  // Canopy_LitterEvap
    float mossTransp;        // Canopy_MossTransp
    float groundEvap;        // Canopy_SoilEvap
    float conductanceOut;    // the canopy conductance raster
};

// Every field of a canopy-water record set to `value`.
inline CanopyWaterFluxes UniformCanopyWater(float value) {
    return CanopyWaterFluxes{value, value, value, value, value, value, value, value};
}

// Snowmelt terms copied from the canopy step's flux work record; written to NR,
// SensibleHeatFlux and LatentHeatFlux.
struct EnergyFluxes {
    float snowmelt;
    float radiationMelt;
    float temperatureMelt;
};
static_assert(sizeof(EnergyFluxes) == 3 * sizeof(float));

struct SnowState {
    float swe;      // Climate_SnowSWE
    float depth;    // Climate_SnowDepth
    float density;  // Climate_SnowDensity
};
static_assert(sizeof(SnowState) == 3 * sizeof(float));

}  // namespace ostrel
