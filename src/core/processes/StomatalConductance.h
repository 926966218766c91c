// Stomatal and leaf conductances of the overstory (sunlit and shaded leaves, each supplied
// from the unsaturated or the saturated zone) and of the understory.
#pragma once

#include "processes/CanopyRecords.h"
#include "processes/PureCallMemo.h"
#include "project/PixelRecords.h"

namespace ostrel {

// Temperature factor of stomatal opening before the seasonal scaling: 0 below psMinTemp,
// with psMaxTemp above 40, where the curve has no value and where it would be negative
// (see the source).
double StomatalTemperatureFactor(double tDay, double psMinTemp, double psMaxTemp,
                                 double psOptTemp);
using StomatalTemperatureMemo = PureCallMemo<&StomatalTemperatureFactor>;

// Vapour pressure deficit factor before the seasonal scaling; vpd in hPa.
double StomatalVpdFactor(double vpd);

// Fills the four overstory leaf conductances, the canopy conductance and the two
// understory conductances (m/s).
void ComputeStomatalConductance(int day, int landCoverCode, const VegetationParameters& params,
                                CanopyFluxes& fluxes, const CanopyState& state,
                                const CanopyEnvironment& env,
                                StomatalTemperatureMemo& temperatureMemo);

}  // namespace ostrel
