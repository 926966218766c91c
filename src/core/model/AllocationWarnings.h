// Land-cover classes whose NPP allocation fractions do not add up to 1: under the conserving
// water rules the soil carbon step divides them by their sum, and the run says so once for
// every such class that its active pixels hold.
#pragma once

#include <cstdint>
#include <string>

#include "model/RunContext.h"

namespace ostrel {

// The warning for land-cover code `code`, naming the code and the sum of its fractions.
std::string AllocationWarning(uint8_t code);

// Reads the land cover and the watershed mask and warns (job.Warn) once for every code of an
// active pixel whose allocation is rescaled. Nothing under the described rules, which keep
// the fractions as given. A raster that cannot be read fails the run.
void WarnUnbalancedAllocation(RunContext& run);

}  // namespace ostrel
