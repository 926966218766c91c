// Daily meteorology and the radiation regime of a two-layer canopy (overstory, understory)
// over the ground: sunlit and shaded leaf area, leaf irradiances, net radiation.
#pragma once

#include <cstdint>

#include "processes/CanopyRecords.h"
#include "processes/PureCallMemo.h"
#include "project/PixelRecords.h"

namespace ostrel {

// Shortwave irradiance (W/m2) per unit area of sunlit and of shaded leaves.
struct LeafIrradiance {
    double sunlit;
    double shaded;
};

// Leaf irradiances plus the net shortwave of sunlit leaves, shaded leaves (per unit leaf
// area), the understory and the ground.
struct ShortwaveSplit {
    double sunlit;
    double shaded;
    double netSunlit;
    double netShaded;
    double netUnderstory;
    double netGround;
};

// Net longwave per unit leaf area of the overstory and of the understory, and of the ground.
struct NetLongwave {
    double overstory;
    double understory;
    double ground;
};

// Saturation vapour pressure (hPa) of the daily meteorology: Magnus-Tetens form with 237.3.
double SaturationVapourPressure(double tCelsius);

// Leaf irradiances from direct and diffuse shortwave, the cosine of the solar zenith angle,
// the leaf area index and the clumping index.
LeafIrradiance SplitLeafIrradiance(double direct, double diffuse, double cosZenith, double lai,
                                   double clumping);

// As SplitLeafIrradiance, with the net shortwave of the four surfaces (canopy reflectance
// 0.25, ground reflectance 0.2) under an understory of leaf area `laiUnderstory`.
ShortwaveSplit SplitShortwave(double direct, double diffuse, double cosZenith, double lai,
                              double clumping, double laiUnderstory);

// Net longwave of the two leaf layers and the ground, all radiating at air temperature tK
// (kelvin) under an atmosphere of vapour pressure ea (hPa).
NetLongwave ComputeLongwave(double lai, double laiUnderstory, double clumping, double ea,
                            double tK);

// The sun of one day at one latitude, the same for every pixel of a line: the effective day
// length (s), the cosines of the noon zenith angle and of the day's representative zenith,
// and the shape factor of the daily absorbed shortwave (fixed values when the noon sun is
// within 0.01 rad of the zenith). exp(-cos) of both zenith angles (the beam scattered onto
// shaded leaves) is the same for every pixel of the line, so it is taken here too.
struct DaySun {
    double effDayLength = 0.0;
    double cosNoonZenith = 0.0;
    double cosMeanZenith = 0.0;
    double expCosNoonZenith = 0.0;  // exp(-cosNoonZenith)
    double expCosMeanZenith = 0.0;  // exp(-cosMeanZenith)
    bool overhead = false;
    double shape = 0.0;
};
DaySun ComputeDaySun(int day, double latitude);

// The understory leaf area below a conifer overstory of leaf area index `lai`.
double ConiferUnderstoryLeafArea(double lai);

// T^4 of the air (kelvin) and the atmosphere's emissivity under vapour pressure ea (hPa).
struct AirEmission {
    double tK4;
    double emissivity;
};
AirEmission EvaluateAirEmission(double ea, double tK);

// The exponentials of the beam and the diffuse light reaching the understory and the ground.
struct BelowCanopyTerms {
    double beamExtinction;        // exp(-0.5 clumping lai / cosZenith)
    double groundBeamExtinction;  // exp(-0.5 clumping (lai + laiUnderstory) / cosZenith)
    double groundDiffuseFraction;  // exp(-0.5 clumping laiUnderstory / k(laiUnderstory))
};

// Every exponential of the canopy's light extinction of a pixel-day: they depend on the leaf
// areas, the clumping and the sun of the line alone, which neighbouring pixels often share.
struct CanopyExtinction {
    double noonBeam;  // exp(-0.4 clumping lai / cosNoonZenith); not with the sun overhead
    double diffuseFraction;
    BelowCanopyTerms below;  // the beam terms only with a direct beam
    double longwaveOverstory;
    double longwaveUnderstory;
};
CanopyExtinction EvaluateCanopyExtinction(double lai, double laiUnderstory, double clumping,
                                          double cosNoonZenith, double cosMeanZenith,
                                          double expCosMeanZenith, bool overhead);

// The terms of the radiation routine kept from the pixel before (a worker's own): the
// vapour pressures of the dew point and of the day temperature, the conifer understory, the
// air emission and the canopy extinction.
struct CanopyRadiationMemos {
    PureCallMemo<&SaturationVapourPressure> dewPointVapourPressure;
    PureCallMemo<&SaturationVapourPressure> dayVapourPressure;
    PureCallMemo<&ConiferUnderstoryLeafArea> coniferUnderstory;
    PureCallMemo<&EvaluateAirEmission> airEmission;
    PureCallMemo<&EvaluateCanopyExtinction> extinction;
};

// Fills `env` for the day from the pixel's climate, leaf area index, land-cover code and its
// class (CanopyClassOf) under the sun of the pixel's line and day.
void ComputeCanopyRadiation(const DaySun& sun, int landCoverCode, double lai,
                            const VegetationParameters& params, CanopyEnvironment& env,
                            const DailyClimate& climate, int canopyClass,
                            CanopyRadiationMemos& memos);

}  // namespace ostrel
