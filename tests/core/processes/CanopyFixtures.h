// Shared fixtures of the canopy tests: a set of class ranges, the settings wizard's default
// parameter columns, and realistic pixel states and weather.
#pragma once

#include <cstring>

#include "processes/CanopyRecords.h"
#include "project/DefaultTables.h"
#include "project/PixelRecords.h"
#include "project/ProjectSettings.h"

namespace ostrel::testing {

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
    LoadDefaultVegParams(s.vegParams);
    return s;
}

// The default parameter column of a class.
inline VegetationParameters DefaultParameters(VegClass column) {
    VegetationParameters p{};
    double* f = VegetationParameterFields(p);
    const VegParamTable table = DefaultVegParamTable();
    for (int row = 0; row < kVegParamRows; ++row) f[row] = table[row][column];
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
