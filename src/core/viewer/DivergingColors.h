// The colours of a difference map: a diverging scale centred on 0, negative values in blues,
// 0 in white, positive values in reds, the depth of a colour growing with the distance from 0
// relative to the largest magnitude on the map, so that equal magnitudes look alike on both
// sides.
#pragma once

#include <cstdint>

#include "viewer/DeviceBitmap.h"
#include "viewer/Map.h"

namespace ostrel {

// Colour classes a difference map gets before the two breakpoints around 0: few enough for
// a legend read at a glance.
constexpr int32_t kDifferenceClasses = 14;

// The colour of t in [-1, 1]: -1 deepest blue, 0 white, 1 deepest red.
RgbQuad DivergingColor(double t);

// Recolours a loaded map. With `classes` > 0 the values are first regrouped into that many
// classes (with 0, the map's classes are kept where room is left for the breakpoints). Breakpoints
// at 0 and at the smallest positive value give 0 a class of its own where the map has room for
// them. The colour file keeps the result. False when the map cannot be recoloured (its error reason
// says why).
bool ApplyDivergingColors(CMap& map, int32_t classes = kDifferenceClasses);

}  // namespace ostrel
