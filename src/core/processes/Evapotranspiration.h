// Overstory transpiration, ground evaporation and understory transpiration of one day.
#pragma once

#include "processes/CanopyDayTerms.h"
#include "processes/CanopyRecords.h"
#include "project/PixelRecords.h"

namespace ostrel {

// The four component rates, overstoryTranspirationRate, overstoryTranspiration,
// transpirationUnsat and transpirationSat.
void ComputeOverstoryTranspiration(const VegetationParameters& params, CanopyFluxes& fluxes,
                                   const CanopyState& state, const CanopyEnvironment& env);

// groundEvaporation: moss and soil surface under the ground's net radiation.
void ComputeGroundEvaporation(int landCoverCode, CanopyFluxes& fluxes, const CanopyState& state,
                              const CanopyEnvironment& env);

// understoryTranspiration.
void ComputeUnderstoryTranspiration(int landCoverCode, const VegetationParameters& params,
                                    CanopyFluxes& fluxes, const CanopyState& state,
                                    const CanopyEnvironment& env);

// The same three with the pixel-day's shared terms already worked out (the canopy water
// routine's path).
void ComputeOverstoryTranspiration(CanopyFluxes& fluxes, const CanopyEnvironment& env,
                                   const CanopyDayTerms& terms);
void ComputeGroundEvaporation(int landCoverCode, CanopyFluxes& fluxes,
                              const CanopyEnvironment& env, const CanopyDayTerms& terms);
void ComputeUnderstoryTranspiration(int landCoverCode, const VegetationParameters& params,
                                    CanopyFluxes& fluxes, const CanopyState& state,
                                    const CanopyEnvironment& env, const PenmanMonteithAir& air);

}  // namespace ostrel
