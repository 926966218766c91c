// Overstory transpiration, ground evaporation and understory transpiration of one day.
#pragma once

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

}  // namespace ostrel
