// Phase 1 of a simulated day for one active pixel: radiation, interception and snow,
// conductances, transpiration and evaporation, photosynthesis and respiration.
#pragma once

#include <cstdint>

#include "processes/CanopyMemos.h"
#include "processes/CanopyRadiation.h"
#include "processes/CanopyRecords.h"
#include "project/PixelRecords.h"
#include "project/ProjectSettings.h"
#include "project/WaterModel.h"

namespace ostrel {

// Copies the class column of the pixel's land-cover code into the 36 parameters of
// `params`: codes 1, 2, 3 take the Conifer, Deciduous, Mixed columns; then the
// Agricultural range; any other code of 5 or more Pasture; then the Water range; else Other.
void LookupClassParameters(VegetationParameters& params, int landCoverCode,
                           const ProjectSettings& settings);

// Runs the canopy step of one active pixel under the sun of its line (ComputeDaySun of the
// day and the line's latitude, which the driver works out once per line). Reads and updates
// `state`, writes `water` and the work areas (whose `fluxes.snowmelt`, `radiationMelt`,
// `temperatureMelt` the driver stores). `canopyClass` is the code's class (CanopyClassOf of the
// project's ranges); `memos` are the calling worker's (they change no result). `waterModel`
// chooses the snow rules and what reaches the ground.
void RunCanopyStep(int day, int startDay, const DaySun& sun, double lai, int landCoverCode,
                   VegetationParameters& params, const DailyClimate& climate, CanopyState& state,
                   CanopyWaterFluxes& water, CanopyWorkAreas& work, int canopyClass,
                   CanopyMemos& memos, WaterModel waterModel);

}  // namespace ostrel
