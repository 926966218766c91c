// The water, conductance and carbon sub-steps of the canopy step and its bookkeeping.
#pragma once

#include <cstdint>

#include "processes/CanopyMemos.h"
#include "processes/CanopyRecords.h"
#include "project/WaterModel.h"

namespace ostrel {

// Runs interception, snowpack, the conductances, the carbon fluxes, transpiration and
// evaporation in that order on `state` and `work`, then books the day's results into `state`.
void ComputeCanopyWater(int day, int landCoverCode, const VegetationParameters& params,
                        CanopyState& state, CanopyWorkAreas& work, int canopyClass,
                        CanopyMemos& memos, WaterModel water);

// The end-of-step bookkeeping: snow water equivalent, water reaching the ground, excess
// water, transpiration, canopy evaporation and the carbon fluxes of the canopy state.
// Under the conserving water model the pack takes the day's snow first, then loses the
// sublimation and melt it can give; `fluxes.snowSublimation`, `snowmelt`, `radiationMelt`
// and `temperatureMelt` are then the amounts actually taken from it.
void BookCanopyDay(CanopyFluxes& fluxes, CanopyState& state, WaterModel water);

}  // namespace ostrel
