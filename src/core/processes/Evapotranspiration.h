// Overstory transpiration, ground evaporation and understory transpiration of one day.
#pragma once

#include "processes/CanopyDayTerms.h"
#include "processes/CanopyRecords.h"
#include "project/PixelRecords.h"

namespace ostrel {

// Each with the pixel-day's shared terms (MakeCanopyDayTerms):
// the four component rates, overstoryTranspirationRate, overstoryTranspiration,
// transpirationUnsat and transpirationSat;
void ComputeOverstoryTranspiration(CanopyFluxes& fluxes, const CanopyEnvironment& env,
                                   const CanopyDayTerms& terms);
// groundEvaporation: moss and soil surface under the ground's net radiation;
void ComputeGroundEvaporation(int landCoverCode, CanopyFluxes& fluxes,
                              const CanopyEnvironment& env, const CanopyDayTerms& terms);
// understoryTranspiration.
void ComputeUnderstoryTranspiration(int landCoverCode, const VegetationParameters& params,
                                    CanopyFluxes& fluxes, const CanopyState& state,
                                    const CanopyEnvironment& env, const PenmanMonteithAir& air);

}  // namespace ostrel
