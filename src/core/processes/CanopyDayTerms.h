// Terms of a pixel-day that several canopy routines take from the same inputs.
#pragma once

#include "processes/CanopyRecords.h"
#include "processes/PenmanMonteith.h"
#include "processes/PureCallMemo.h"
#include "project/PixelRecords.h"

namespace ostrel {

// Worked out once per pixel-day by the canopy water routine and handed to the routines that
// use them: the Penman-Monteith air terms of the daytime temperature (interception,
// transpiration and ground evaporation), the fraction of the overstory roots below the water
// table (carbon fluxes and transpiration) and the moss polynomial of the water-table depth
// (moss photosynthesis and ground evaporation). Neither the temperature nor the water table
// changes during the step, so every routine gets the value it computed itself before.
struct CanopyDayTerms {
    PenmanMonteithAir air;
    double saturatedRootFraction;
    double mossPolynomial;
};

// The air terms depend on the day temperature alone, which neighbouring pixels mostly share:
// `airMemo` keeps them from the pixel before.
using PenmanMonteithAirMemo = PureCallMemo<&PenmanMonteithAirAt>;

CanopyDayTerms MakeCanopyDayTerms(const VegetationParameters& params, const CanopyState& state,
                                  const CanopyEnvironment& env, PenmanMonteithAirMemo& airMemo);

}  // namespace ostrel
