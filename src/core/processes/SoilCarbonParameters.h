// Parameters of the soil carbon and nitrogen step: the texture values that steer litter and
// humus decomposition, the allocation and turnover of the vegetation pools by land-cover
// code, and the annual decomposition coefficients of the nine litter and soil organic
// matter pools.
//
// The pool structure follows the CENTURY family of soil organic matter models (Parton et al.
// 1987, 1993) as carried into daily, spatially distributed ecosystem models: surface and
// below-ground structural and metabolic litter, coarse woody debris, surface and soil
// microbes, a slow and a passive humus pool. Structural litter decay slows with the lignin
// fraction as exp(-3 x lignin); the microbial efficiency and the flows into the slow and
// passive pools depend on the soil's silt and clay fractions.
#pragma once

#include <cstdint>

#include "project/ProjectSettings.h"

namespace ostrel {

// Positions inside SoilState::soilCarbon (fmd before fsd here) ...
namespace carbon_pool {
constexpr int kCd = 0;   // coarse woody debris
constexpr int kSsd = 1;  // surface structural litter
constexpr int kSmd = 2;  // surface metabolic litter
constexpr int kFmd = 3;  // below-ground metabolic litter
constexpr int kFsd = 4;  // below-ground structural litter
constexpr int kM = 5;    // soil microbes
constexpr int kS = 6;    // slow pool
constexpr int kP = 7;    // passive pool
constexpr int kSm = 8;   // surface microbes
}  // namespace carbon_pool

// ... inside SoilState::cnRatio (fsd before fmd here) ...
namespace cn_ratio {
constexpr int kCd = 0;
constexpr int kSsd = 1;
constexpr int kSmd = 2;
constexpr int kFsd = 3;
constexpr int kFmd = 4;
constexpr int kSm = 5;
constexpr int kM = 6;
constexpr int kS = 7;
constexpr int kP = 8;
constexpr int kW = 9;  // wood and coarse root together
constexpr int kFr = 10;
constexpr int kL = 11;
}  // namespace cn_ratio

// ... and inside SoilState::biomass.
namespace biomass_pool {
constexpr int kWood = 0;
constexpr int kCoarseRoot = 1;
constexpr int kLeaf = 2;
constexpr int kFineRoot = 3;
}  // namespace biomass_pool

// Porosity and silt and clay fractions (0..1) of a pixel, by its raw texture id byte.
struct SoilCarbonTexture {
    double porosity;
    double silt;
    double clay;
};

// Ids 20, 30, 40 and 120 carry their own porosity; every other id takes the porosity of its
// class row of the soil texture table. Silt and clay come from the id's texture class
// centroid where no measured pair is given; unknown ids use loam's (0.40, 0.20).
SoilCarbonTexture LookupSoilCarbonTexture(uint8_t textureId, const SoilTextureRow* soilTextures);

// How the vegetation turnover and the decomposition of a land-cover code are scaled.
enum class CarbonRateScaling {
    kAnnual,        // decomposition r E / 365, vegetation turnover r / 365
    kSlowedByCode5  // decomposition r 0.25 E / 365 (0.025 for SSD->CO2), turnover follows E too
};

// Allocation fractions of NPP and annual turnover rates, in biomass_pool order.
struct VegetationCarbonParameters {
    double allocation[4];
    double turnover[4];
    CarbonRateScaling scaling;
};

// Codes 1..5 have their own rows; 7 and 9 take code 5's allocation and no turnover; 6, 8 and
// 10 and above take code 5's allocation and turnover at the plain annual scaling.
VegetationCarbonParameters LookupVegetationCarbon(uint8_t landCover);

// The sum of a code's allocation fractions as the table gives them (not 1 for every code).
double AllocationSum(uint8_t landCover);
// True when a code's allocation fractions do not add up to 1, so that allocating the day's
// NPP with them would create or destroy carbon.
bool AllocationIsUnbalanced(uint8_t landCover);

// The same as LookupVegetationCarbon, with the allocation fractions divided by their sum where
// they do not add up to 1, so that all of the NPP, and no more, enters the vegetation pools.
VegetationCarbonParameters LookupBalancedVegetationCarbon(uint8_t landCover);

// Daily turnover of the vegetation pools, in biomass_pool order: r / 365, or for code 5
// r 0.25 E / 365 with an extra 0.75 on wood.
void DailyVegetationTurnover(const VegetationCarbonParameters& veg, double e, double daily[4]);

// Decomposition coefficients out of each pool, annual (r) or daily (k): X->CO2 first, then the
// flows to the receiving pools.
struct DecompositionCoefficients {
    double cdCo2, cdM, cdS;
    double ssdCo2, ssdSm, ssdS;
    double smdCo2, smdSm;
    double fsdCo2, fsdM, fsdS;
    double fmdCo2, fmdM;
    double smCo2, smS;
    double mCo2, mP, mS;
    double sCo2, sP, sM;
    double pCo2, pM;
};

// The annual coefficients that do not depend on texture (litter pools, surface microbes,
// passive pool); the microbial and slow-pool entries are left at 0.
DecompositionCoefficients TextureIndependentDecompositionRates();

// Fills the microbial (M) and slow-pool (S) entries from the silt and clay fractions.
void SetTextureDecompositionRates(DecompositionCoefficients& annual, double silt, double clay);

// Daily coefficients from the annual ones and the environmental factor E = fT fW.
DecompositionCoefficients DailyDecompositionRates(const DecompositionCoefficients& annual,
                                                  double e, CarbonRateScaling scaling);

// Decomposition temperature factor of the surface soil temperature (Lloyd and Taylor form).
double DecompositionTemperatureFactor(double surfaceTemp);

// Moisture factor of the relative saturation of the unsaturated zone; at least 0.4.
double DecompositionMoistureFactor(double unsatStorage, double waterTable, double porosity);

}  // namespace ostrel
