// Vegetation class of a land-cover code. The project assigns each of eight classes an
// inclusive range of land-cover codes; a routine that needs the class of a pixel tests the
// classes in its own order and takes the first range that holds the code.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "project/ProjectSettings.h"

namespace ostrel {

// Returned by landCoverClass for a code that lies in none of the tested ranges.
constexpr int kNoClass = -1;

// True when `code` lies in the inclusive range of `vegClass` (Conifer .. Water; Other has
// no range). `landCoverRanges` are the sixteen values in their stored order.
bool InLandCoverRange(int code, VegClass vegClass, const int32_t* landCoverRanges);

// The first class of `order` whose range holds `code`, or kNoClass.
int landCoverClass(int code, const int32_t* landCoverRanges, std::initializer_list<VegClass> order);

// The class the canopy step gives a code: the first of Conifer, Deciduous, Mixed, Agricultural,
// Pasture, Open, Water, Urban whose range holds it, or kNoClass. The understory's leaf area
// (which tells Conifer, Deciduous and Mixed from the rest) and the maintenance respiration
// both read this one class, worked out once for each code the driver meets.
int CanopyClassOf(int code, const int32_t* landCoverRanges);

}  // namespace ostrel
