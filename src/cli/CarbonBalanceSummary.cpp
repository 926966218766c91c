/*
 * Prints one line naming the day whose mean residual has the largest magnitude. On ties the
 * earlier day is kept, because only a strictly larger magnitude replaces it.
 */
#include "CarbonBalanceSummary.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace ostrel::cli {

void PrintCarbonBalanceSummary(std::ostream& out, const std::vector<CarbonBalanceDay>& days) {
    if (days.empty()) return;
    const CarbonBalanceDay* worst = &days.front();
    for (const CarbonBalanceDay& d : days)
        if (std::fabs(d.mean[kCbResidual]) > std::fabs(worst->mean[kCbResidual])) worst = &d;
    // snprintf cuts a longer line at 159 characters.
    char line[160];
    std::snprintf(line, sizeof line,
                  "Carbon balance (%s): largest residual %.6f on day %d over %lld pixels "
                  "(the unit of Daily_NPP)\n",
                  kCarbonBalanceFileName, worst->mean[kCbResidual], worst->day, worst->pixels);
    out << line;
}

}  // namespace ostrel::cli
