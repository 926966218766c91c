// The water-balance section of `ostrel-cli run`'s summary: the largest absolute residual of
// the run's days and its day, and a warning when it passes the tolerance.
#pragma once

#include <iosfwd>
#include <vector>

#include "model/WaterBalance.h"

namespace ostrel::cli {

// Prints the section to `out` and the warning, if any, to `warnings`; nothing without days.
void PrintWaterBalanceSummary(std::ostream& out, std::ostream& warnings,
                              const std::vector<WaterBalanceDay>& days, double tolerance);

}  // namespace ostrel::cli
