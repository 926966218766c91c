// Values that mark missing data, fills and processing flags in the model's rasters and rows.
// Every layer reads and writes them, so they are defined once here.
#pragma once

#include <cstdint>

namespace ostrel {

// Elevation (DEM) of this value or more: a pixel without terrain data. It takes no part in the
// lateral exchange, and its climate rasters hold kClimateNoData.
constexpr float kNoDataElevation = 9999.0f;

// Climate rasters (int16, tenths) at a pixel whose elevation has no data.
constexpr int16_t kClimateNoData = -9999;

// Soil depth raster: values above this count as a depth; this value or less leaves the soil
// texture table's depth in place.
constexpr float kSoilDepthNoData = -9999.0f;

// Fill of the canopy phase's rasters at inactive pixels (canopy water, energy, snow, GPP, NPP,
// Ra, Rh, water input).
constexpr float kInactiveFill = -99.0f;

// Fill of the carbon outputs at inactive pixels (ET, understory transpiration, the written NPP,
// soil carbon, biomass, nitrogen, C:N ratios, NEP), and the floor of NEP.
constexpr float kInactiveCarbonFill = -999.0f;

// Fill of the soil step's outputs at inactive pixels (soil temperature, the vertical water
// step, inflow and outflow of the lateral exchange).
constexpr float kInactiveSoilFill = -999.0f;

// Lateral-flow base flow where no exchange was computed (an active pixel on no-data terrain).
constexpr float kBaseflowFill = -777.0f;

// Lateral-flow marks of a window cell: a valid cell not yet processed in this day's pass, and a
// cell that is no-data or already processed.
constexpr int32_t kFlowUnprocessed = -9999;
constexpr int32_t kFlowDone = 9999;

// Slope and aspect rasters derived from a DEM, where the elevation is no data (9999 or more),
// and the aspect of a flat pixel, as the climate interpolation reads it.
constexpr float kTerrainNoData = -9999.0f;
constexpr float kFlatAspect = -1.0f;

// Station file values that mark a missing observation.
constexpr double kMissingDewPoint = 9999.0;
constexpr double kMissingRadiation = 9999.0;

// The scaling job: the no-data value of the continuous rasters it averages (skipped in the
// mean and written where nothing is left), and the mask value it writes inside the watershed.
constexpr float kScalingNoData = -9999.0f;
constexpr int32_t kScaledMaskInside = 99;

// The point record prints this for a value whose day file is missing or too short.
constexpr double kPointNoData = -9999.0;

}  // namespace ostrel
