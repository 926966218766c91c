// Soil carbon and nitrogen: litter, microbial and humus pools, heterotrophic respiration,
// NEP, nitrogen supply and uptake, and the C:N ratios of every pixel of a line.
#pragma once

#include <cstdint>

#include "processes/PureCallMemo.h"
#include "processes/SoilCarbonParameters.h"
#include "processes/SoilLine.h"
#include "project/PixelRecords.h"
#include "project/ProjectSettings.h"

namespace ostrel {

// The annual decomposition coefficients of a texture's silt and clay fractions.
DecompositionCoefficients AnnualDecompositionRates(double silt, double clay);

// The nitrogen uptake factor 2.5 x 2.5^(ta / 10) of the whole degrees ta.
float NitrogenUptakeFactor(int ta);

// The surface temperature's Q10 term 2^(ts/10) and decomposition factor.
struct SurfaceTemperatureTerms {
    double q;
    double fT;
};
SurfaceTemperatureTerms EvaluateSurfaceTemperatureTerms(double ts);

// The terms of the soil carbon step kept from the pixel before (a worker's own): neighbouring
// pixels mostly share their texture, class, the whole degrees of their day's maximum
// temperature and sometimes their surface temperature.
struct SoilCarbonNitrogenMemos {
    PureCallMemo<&AnnualDecompositionRates> annualDecomposition;
    PureCallMemo<&NitrogenUptakeFactor> nitrogenUptake;
    PureCallMemo<&LookupVegetationCarbon> vegetationCarbon;
    PureCallMemo<&LookupBalancedVegetationCarbon> balancedVegetationCarbon;
    PureCallMemo<&EvaluateSurfaceTemperatureTerms> surfaceTemperature;
};

// Advances every pixel of the line by one day; uses its water, soil, mask, landCover,
// texture, soilTextures, waterInput, npp, tmaxTenths, nep and rh. Reads the water table,
// unsaturated storage and surface temperature that the soil temperature and soil water steps
// have just left; updates the biomass, soil carbon, nitrogen uptake and C:N fields and writes
// the day's heterotrophic respiration and NEP = NPP - Rh. Pixels whose mask byte or land-cover
// code is 0 get -999.0 in those 26 fields, in Rh and in NEP. `npp` is the day's Daily_NPP row
// as written (times nppFactor, -999.0 when inactive), and Rh is in the same unit;
// `waterInput` the day's Climate_WaterIn row (m); the maximum temperature's -9999 fill counts
// as 0 degrees. Under the conserving water rules a class whose allocation fractions do not
// add up to 1 allocates its NPP with the fractions divided by their sum, the litter pools
// respire their updated values (those their implicit update loses) and the slow and passive
// pools receive the start-of-day values of their microbial and slow donors (those the donors
// lose), so that the pools change by exactly NPP - Rh.
void ComputeSoilCarbonNitrogen(const SoilLine& line, SoilCarbonNitrogenMemos& memos);

}  // namespace ostrel
