// Conductance of the soil surface to evaporation.
#pragma once

#include "processes/CanopyRecords.h"
#include "project/PixelRecords.h"

namespace ostrel {

// Fills `soilSurfaceConductance` (m/s) from the moisture of the unsaturated zone.
void ComputeSoilSurfaceConductance(CanopyFluxes& fluxes, const CanopyState& state);

}  // namespace ostrel
