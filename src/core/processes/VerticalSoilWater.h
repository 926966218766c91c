// Vertical soil water: water table, saturation deficit, unsaturated storage, runoff,
// capillary rise and percolation of every pixel of a line.
#pragma once

#include <cstdint>

#include "processes/SoilLine.h"
#include "project/PixelRecords.h"
#include "project/ProjectSettings.h"

namespace ostrel {

// Uses the line's water, soil, mask, landCover, texture, soilTextures, waterInput,
// canopyWater, baseflow, runoff, capillaryRise and percolation, and under the conserving
// water model unmetDemand. `baseflow` is the lateral-flow row of the line; its -777.0 fill (no
// exchange computed) counts as no base flow and is kept; inactive pixels get -999.0 in it.
// `runoff` and `unmetDemand` must arrive cleared: the step only adds to them.
void ComputeVerticalSoilWater(const SoilLine& line);

// Drainage rate (m/day) of the unsaturated zone into the saturated zone over one day; reads
// soilB, ksVert, unsatStorage and waterTable. May be negative or NaN; the caller decides.
double PercolationRate(const SoilState& soil, double porosity);

// Suction head (m) of the unsaturated zone at its mean moisture; reads k0DecayM, satSuction,
// unsatStorage and waterTable.
double CapillarySuction(const SoilState& soil, double porosity);

// Capillary rise rate (m/day) from the water table into the unsaturated zone; 0 for a water
// table within 0.1 m of the surface. Not finite, or meaningless, when the suction head reaches
// the water-table depth; the caller then takes its own limit.
double CapillaryRise(const SoilState& soil, double porosity);
// The same rate for a suction head already known (CapillarySuction of the same state).
double CapillaryRiseAtSuction(const SoilState& soil, double suction);

}  // namespace ostrel
