// Aerodynamic conductances of the overstory, the understory and the ground.
#pragma once

#include "processes/CanopyRecords.h"

namespace ostrel {

// Fills the three aerodynamic conductances (m/s) from the wind speed; all 0 without wind.
void ComputeAeroConductance(CanopyFluxes& fluxes, const CanopyEnvironment& env);

}  // namespace ostrel
