// Work records of the canopy step. The driver allocates one set per run and reuses it for
// every pixel; the canopy step clears them at the start of each pixel and fills them.
//
// The step's meteorology, radiation, water, carbon and conductance terms live in named
// members. The comments give the unit and the quantity; the canopy state keeps the field
// layout the driver exchanges (model/PixelRecords.h).
#pragma once

#include "project/PixelRecords.h"

namespace ostrel {

constexpr int kVegetationParameterRows = 36;

// One class column of the project's ecophysiological parameter table (in the row order of
// the table). The canopy step only reads it.
struct VegetationParameters {
    double specificLeafArea;          // 0  m2/kg C
    double interceptionCoeff;         // 1  m/LAI/day
    double waterAbsorption;           // 2
    double snowAbsorption;            // 3  not used: snow absorbs kSnowAbsorptivity
    double snowmeltTempCoeff;         // 4
    double snowpackEnergyDeficit;     // 5
    double soilCharacteristic;        // 6
    double clumpingIndex;             // 7
    double vmax25;                    // 8  umol/m2/s at 25 deg C
    double maxLeafNitrogen;           // 9  %
    double leafNitrogen;              // 10
    double boundaryLayerConductance;  // 11 m/s
    double cuticularConductance;      // 12 m/s
    double maxStomatalConductance;    // 13 m/s
    double minStomatalConductance;    // 14
    double gmaxRatio;                 // 15 overstory to understory
    double gsLightCoeff;              // 16
    double gsVpdCoeff;                // 17
    double lwpOpening;                // 18
    double lwpClosure;                // 19
    double psMinTemp;                 // 20 deg C
    double psMaxTemp;                 // 21 deg C
    double psOptTemp;                 // 22 deg C
    double leafRespCoeff;             // 23 kg C/day/kg
    double stemRespCoeff;             // 24
    double coarseRootRespCoeff;       // 25
    double fineRootRespCoeff;         // 26
    double leafQ10;                   // 27
    double stemQ10;                   // 28
    double rootQ10;                   // 29
    double rootDecayRate;             // 30 root profile decay per cm of depth
    double stemLitterTurnover;        // 31
    double rootLitterTurnover;        // 32
    double leafGrowthResp;            // 33
    double stemGrowthResp;            // 34
    double rootGrowthResp;            // 35
};

// Shortwave absorptivity of snow, for intercepted-snow sublimation and snowmelt: a fixed 0.1
// whatever the class's snow absorption parameter says.
constexpr double kSnowAbsorptivity = 0.1;

// The 36 class parameters of a record as an array in table row order.
inline double* VegetationParameterFields(VegetationParameters& p) { return &p.specificLeafArea; }
inline const double* VegetationParameterFields(const VegetationParameters& p) {
    return &p.specificLeafArea;
}

// Meteorology and radiation of the day, written by the radiation routine.
struct CanopyEnvironment {
    double precipitation;         // m
    double tMax;                  // deg C
    double tMin;                  // deg C
    double relHumidity;           // % at tDay
    double shortwaveDay;          // kJ/m2 over the effective day
    double shortwave;             // W/m2, direct + diffuse
    double lai;                   // m2/m2
    double tDay;                  // deg C, daytime mean
    double vpd;                   // hPa at tDay
    double effDayLength;          // s, 0.85 x day length
    double absorbedShortwaveDay;  // kJ/m2 absorbed by the canopy over the effective day
    double absorbedShortwave;     // W/m2, the same as a mean rate
    double landCover;             // the land-cover code as a double
    double cosNoonZenith;
    double cosMeanZenith;
    double laiSunlit;         // m2/m2
    double laiShaded;         // m2/m2
    double irrSunlit;         // W/m2, daily mean shortwave on sunlit leaves
    double irrShaded;         // W/m2, daily mean shortwave on shaded leaves
    double irrSunlitNoon;     // W/m2
    double irrShadedNoon;     // W/m2
    double netRadSunlit;      // W/m2 per unit leaf area
    double netRadShaded;      // W/m2 per unit leaf area
    double netRadUnderstory;  // W/m2
    double netRadGround;      // W/m2
    double laiUnderstory;     // m2/m2
    double windSpeed;         // m/s
};

// Water, carbon and conductance terms of the day. Water in m/day unless stated.
struct CanopyFluxes {
    double rainThroughfall;
    double snowThroughfall;
    double snowmelt;  // the day's total snowmelt, metres of water (see BookCanopyDay)
    double interceptedEvaporation;
    double interceptedSublimation;
    double interceptedRainLeft;
    double interceptedSnowLeft;
    double radiationMelt;    // radiation-driven part of the snowmelt
    double temperatureMelt;  // temperature-driven part of the snowmelt
    double interception;
    double groundEvaporation;
    double snowSublimation;  // from the snowpack (see BookCanopyDay)
    // Water pressed out of the pack by warm compaction; it reaches the ground with the
    // day's water input (conserving water model only, else 0).
    double compactionWater;
    double overstoryTranspirationRate;  // m/s
    double overstoryTranspiration;
    double understoryConductanceUnsat;   // m/s, understory roots in the unsaturated zone
    double leafConductanceSunlitUnsat;   // m/s
    double leafConductanceShadedUnsat;   // m/s
    double canopyConductance;            // m/s
    double gpp;                          // kg C/m2
    double leafMaintResp;                // kg C/m2
    double npp;                          // kg C/m2
    double assimSunlitUnsat;             // umol/m2/s
    double assimShadedUnsat;             // umol/m2/s
    double stemMaintResp;                // kg C/m2
    double rootMaintResp;                // kg C/m2
    double excessWater;                  // m
    double understoryTranspiration;
    double soilSurfaceConductance;       // m/s
    double assimUnderstory;              // umol/m2/s
    double assimMoss;                    // umol/m2/s
    double leafConductanceSunlitSat;     // m/s
    double leafConductanceShadedSat;     // m/s
    double transpRateSunlitUnsat;        // m/s
    double transpRateShadedUnsat;        // m/s
    double transpRateSunlitSat;          // m/s
    double transpRateShadedSat;          // m/s
    double transpirationUnsat;
    double transpirationSat;
    double aeroConductanceOverstory;     // m/s
    double aeroConductanceUnderstory;    // m/s
    double aeroConductanceGround;        // m/s
    double understoryConductanceSat;     // m/s
    double assimSunlitSat;               // umol/m2/s
    double assimShadedSat;               // umol/m2/s
};

// Everything the canopy step works on besides its inputs and the pixel's canopy state: the
// day's environment and the fluxes. The driver reads `fluxes.snowmelt`,
// `fluxes.radiationMelt` and `fluxes.temperatureMelt` after the step.
struct CanopyWorkAreas {
    CanopyEnvironment env;
    CanopyFluxes fluxes;
};

}  // namespace ostrel
