// Snowmelt, snow sublimation and the density and depth of the snowpack.
#pragma once

#include "processes/CanopyRecords.h"
#include "project/PixelRecords.h"

namespace ostrel {

// Melt and sublimation in the spring (days 81..176) and autumn (291..364) windows, the
// snowpack reset on day 1, and the new snow density and depth in `state`.
void ComputeSnowpack(int day, const VegetationParameters& params, CanopyFluxes& fluxes,
                     CanopyState& state, const CanopyEnvironment& env);

}  // namespace ostrel
