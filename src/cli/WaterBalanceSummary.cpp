/*
 * Finds the day whose mean residual has the largest magnitude, prints it, and warns when that
 * magnitude exceeds the tolerance.
 */
#include "WaterBalanceSummary.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace ostrel::cli {

void PrintWaterBalanceSummary(std::ostream& out, std::ostream& warnings,
                              const std::vector<WaterBalanceDay>& days, double tolerance) {
    if (days.empty()) return;
    const WaterBalanceDay* worst = &days.front();
    // The strict comparison keeps the earliest of several days with equal magnitude.
    for (const WaterBalanceDay& d : days)
        if (std::fabs(d.mean[kWbResidual]) > std::fabs(worst->mean[kWbResidual])) worst = &d;
    const double residual = worst->mean[kWbResidual];
    char line[160];
    std::snprintf(line, sizeof line,
                  "Water balance (%s): largest residual %.6f mm on day %d over %lld pixels\n",
                  kWaterBalanceFileName, residual, worst->day, worst->pixels);
    out << line;
    // The sign is ignored: -0.02 against a tolerance of 0.01 warns and is reported as -0.020000.
    if (std::fabs(residual) > tolerance) {
        std::snprintf(line, sizeof line,
                      "warning: the water balance does not close: %.6f mm on day %d is more "
                      "than the tolerance of %g mm/day\n",
                      residual, worst->day, tolerance);
        warnings << line;
    }
}

}  // namespace ostrel::cli
