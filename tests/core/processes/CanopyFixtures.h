// Shared fixtures of the canopy tests: the default vegetation parameter table of the
// settings wizard, a set of class ranges, and realistic pixel states and weather.
#pragma once

#include <cstring>

#include "model/PixelRecords.h"
#include "processes/CanopyRecords.h"
#include "project/VEROD_ProjectSettings.h"

namespace ostrel::testing {

// Rows as in vegParams; columns Conifer, Deciduous, Mixed, Agricultural, Pasture, Open,
// Water, Urban, Other.
inline constexpr double kDefaultVegParams[kVegParamRows][kVegClasses] = {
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

// Class codes of the fixture project: Conifer 1, Deciduous 2, Mixed 3, Water 4,
// Agricultural 10..19, Pasture 20..29, Open 30..39, Urban 40..49.
inline constexpr int kCodeConifer = 1;
inline constexpr int kCodeDeciduous = 2;
inline constexpr int kCodeMixed = 3;
inline constexpr int kCodeWater = 4;
inline constexpr int kCodeAgricultural = 12;
inline constexpr int kCodePasture = 22;
inline constexpr int kCodeOpen = 33;
inline constexpr int kCodeUrban = 44;
inline constexpr int kCodeNoClass = 60;

// In the stored order: Conifer (min, max), Deciduous (min, max), Mixed (min, max), then
// Agricultural, Pasture, Open, Urban, Water each as (max, min).
inline constexpr int32_t kRanges[16] = {1, 1, 2, 2, 3, 3, 19, 10, 29, 20, 39, 30, 49, 40, 4, 4};

inline ProjectSettings MakeVegetationSettings() {
    ProjectSettings s{};
    std::memcpy(s.landCoverRanges, kRanges, sizeof kRanges);
    std::memcpy(s.vegParams, kDefaultVegParams, sizeof kDefaultVegParams);
    return s;
}

// The default parameter column of a class.
inline VegetationParameters DefaultParameters(VegClass column) {
    VegetationParameters p{};
    double* f = VegetationParameterFields(p);
    for (int row = 0; row < kVegParamRows; ++row) f[row] = kDefaultVegParams[row][column];
    return p;
}

// A loamy pixel with a water table at 0.6 m and some snow, as the driver loads it.
inline CanopyState MakePixelState() {
    CanopyState s{};
    s.snowSwe = 0.05;
    s.unsatStorage = 0.15;
    s.waterTable = 0.6;
    s.wiltingPoint = 0.1;
    s.fieldCapacity = 0.3;
    s.porosity = 0.45;
    s.maxSurfaceConductance = 0.01;
    s.snowDensity = 250.0;
    s.snowDepth = 0.2;
    s.pondWater = 0.003;
    s.textureId = 50.0;
    s.surfaceTemp = 5.0;
    s.nitrogen = 1.0;
    s.ksHorizontal = 1e-5;
    s.snowDepthPrev = 0.2;
    s.biomass[0] = 8000.0;  // wood, g C/m2
    s.biomass[1] = 2000.0;  // coarse root
    s.biomass[2] = 400.0;   // leaf
    s.biomass[3] = 300.0;   // fine root
    return s;
}

inline DailyClimate MakeClimate(double tmax, double tmin, double dew, double wind, double direct,
                                double diffuse, double precipMm) {
    DailyClimate c{};
    c.tmax = tmax;
    c.tmin = tmin;
    c.wind = wind;
    c.dewPoint = dew;
    c.directRad = direct;
    c.diffuseRad = diffuse;
    c.precip = precipMm;
    return c;
}

}  // namespace ostrel::testing
