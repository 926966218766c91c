// Interception of precipitation by the canopy and the fate of the intercepted water.
#pragma once

#include "processes/CanopyRecords.h"
#include "processes/PenmanMonteith.h"

namespace ostrel {

// Splits the day's precipitation into intercepted water and rain or snow throughfall, and
// evaporates (tDay > 0) or sublimates (tDay <= 0) intercepted water. Reads the overstory
// aerodynamic conductance as it stands (still 0 in the canopy step's order).
void ComputeInterception(const VegetationParameters& params, CanopyFluxes& fluxes,
                         const CanopyEnvironment& env);
// The same with the Penman-Monteith air terms of the day temperature already at hand.
void ComputeInterception(const VegetationParameters& params, CanopyFluxes& fluxes,
                         const CanopyEnvironment& env, const PenmanMonteithAir& air);

}  // namespace ostrel
