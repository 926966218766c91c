// Snowmelt, snow sublimation and the density and depth of the snowpack.
#pragma once

#include "processes/CanopyRecords.h"
#include "project/PixelRecords.h"
#include "project/WaterModel.h"

namespace ostrel {

// Melt and sublimation in the spring (days 81..176) and autumn (291..364) windows, and the
// new snow density and depth in `state`. The described model resets the pack on day 1 and
// lets warm compaction remove water; the conserving model keeps the pack as loaded and
// moves the compaction loss, at most the pack, into `fluxes.compactionWater`.
void ComputeSnowpack(int day, const VegetationParameters& params, CanopyFluxes& fluxes,
                     CanopyState& state, const CanopyEnvironment& env, WaterModel water);

}  // namespace ostrel
