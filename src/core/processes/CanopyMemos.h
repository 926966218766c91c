// The terms of the canopy step kept from the pixel before, one set per worker.
#pragma once

#include "processes/CanopyDayTerms.h"
#include "processes/CanopyRadiation.h"
#include "processes/CarbonFluxes.h"
#include "processes/StomatalConductance.h"

namespace ostrel {

// Neighbouring pixels mostly share their day's climate, class and leaf areas, so many terms of
// the canopy step repeat from one pixel to the next. Each memo keeps the last call of one pure
// function, keyed on that function's own arguments (PureCallMemo): a repeat hands back the
// same bits, so outputs do not change. A worker owns one set in its workspace and hands it to
// the canopy step of every pixel it runs; the step itself keeps nothing.
struct CanopyMemos {
    CanopyRadiationMemos radiation;
    PenmanMonteithAirMemo penmanMonteithAir;
    StomatalTemperatureMemo stomatalTemperature;
    CarbonFluxMemos carbon;
};

}  // namespace ostrel
