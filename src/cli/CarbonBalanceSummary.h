// The carbon-balance line of `ostrel-cli run`'s summary: the largest absolute residual of the
// run's days and its day, in the unit of Daily_NPP. No tolerance: the model does not close its
// carbon exactly (docs/carbon-balance.md), and the figure is there to be read.
#pragma once

#include <iosfwd>
#include <vector>

#include "model/CarbonBalance.h"

namespace ostrel::cli {

// Prints the line to `out`; nothing without days.
void PrintCarbonBalanceSummary(std::ostream& out, const std::vector<CarbonBalanceDay>& days);

}  // namespace ostrel::cli
