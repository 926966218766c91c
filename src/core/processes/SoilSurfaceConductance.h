// Conductance of the soil surface to evaporation.
#pragma once

#include "project/PixelRecords.h"
#include "processes/CanopyRecords.h"

namespace ostrel {

// Fills `soilSurfaceConductance` (m/s) from the moisture of the unsaturated zone.
void ComputeSoilSurfaceConductance(const VegetationParameters& params, CanopyFluxes& fluxes,
                                   const CanopyState& state);

}  // namespace ostrel
