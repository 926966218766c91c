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

constexpr int kCanopyStateFields = 37;

// 37 doubles exchanged between the driver and the canopy step.
struct CanopyState {
    double field0;                 // 0  not carried
    double snowSwe;                // 1
    double unsatStorage;           // 2
    double excessWater;            // 3
    double transpiration;          // 4
    double canopyEvaporation;      // 5
    double npp;                    // 6
    double field7;                 // 7  cleared and carried
    double leafCarbonFromLai;      // 8
    double field9;                 // 9
    double field10;                // 10
    double field11;                // 11
    double field12;                // 12 set to 0.0 by the driver
    double field13;                // 13
    double gpp;                    // 14
    double field15;                // 15 untouched by the canopy step (NEP placeholder)
    double ra;                     // 16
    double rh;                     // 17
    double field18;                // 18
    double waterTable;             // 19
    double wiltingPoint;           // 20
    double fieldCapacity;          // 21
    double porosity;               // 22
    double maxSurfaceConductance;  // 23
    double snowDensity;            // 24
    double snowDepth;              // 25
    double waterInput;             // 26
    double pondWater;              // 27
    double textureId;              // 28
    double surfaceTemp;            // 29
    double nitrogen;               // 30
    double ksHorizontal;           // 31
    double snowDepthPrev;          // 32
    double biomass[4];             // 33-36: wood, coarse root, leaf, fine root
};
static_assert(sizeof(CanopyState) == kCanopyStateFields * sizeof(double));

inline double* CanopyStateFields(CanopyState& s) { return &s.field0; }
inline const double* CanopyStateFields(const CanopyState& s) { return &s.field0; }

// 8 doubles decoded from the seven int16 climate rasters of the day (tenths).
struct DailyClimate {
    double field0;      // 0 not set
    double tmax;        // 1
    double tmin;        // 2
    double wind;        // 3
    double dewPoint;    // 4
    double directRad;   // 5
    double diffuseRad;  // 6
    double precip;      // 7 mm/day
};
static_assert(sizeof(DailyClimate) == 8 * sizeof(double));

// 10 float32 written by the canopy step; -99.0 everywhere at inactive pixels.
struct CanopyWaterFluxes {
    float field0;            // 0 not set by the canopy step
    float interceptedEvap;   // 1 Canopy_Evap
    float transpUnsat;       // 2 Canopy_TranspUnsat
    float transpSat;         // 3 Canopy_TranspSat
    float intercepted;       // 4 Canopy_Intercepted
    float understoryTransp;  // 5 Canopy_LitterEvap
    float mossTransp;        // 6 Canopy_MossTransp
    float groundEvap;        // 7 Canopy_SoilEvap
    float field8;            // 8 not set by the canopy step
    float conductanceOut;    // 9 output slot 56
};
static_assert(sizeof(CanopyWaterFluxes) == 10 * sizeof(float));

inline float* CanopyWaterFields(CanopyWaterFluxes& f) { return &f.field0; }
inline const float* CanopyWaterFields(const CanopyWaterFluxes& f) { return &f.field0; }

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
