// Fraction of the roots below the water table, for an exponential root profile.
#pragma once

namespace ostrel {

// Overstory: rootDecayRate^(100 waterTable), at most 1; 1 when the water table is at or
// above the surface; never negative.
double SaturatedRootFraction(double rootDecayRate, double waterTable);

// Understory: the same with the shallower profile rootDecayRate / 1.25.
double SaturatedRootFractionUnderstory(double rootDecayRate, double waterTable);

}  // namespace ostrel
