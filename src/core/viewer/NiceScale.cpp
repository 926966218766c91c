#include "viewer/NiceScale.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

AxisScale NiceScale(double low, double high, int maxTicks) {
    AxisScale scale;
    const int allowed = std::max(1, maxTicks);
    if (!std::isfinite(low) || !std::isfinite(high)) return scale;
    if (high < low) std::swap(low, high);
    const double range = high - low;
    if (!std::isfinite(range)) return scale;

    // unit = 10^(p - 1) for the smallest p >= -1 with 2 x 10^p > range.
    int p = -1;
    while (!(2.0 * std::pow(10.0, p) > range) && p < 400) ++p;
    const double unit = std::pow(10.0, p - 1);

    // The low end moves down (a negative low one unit further), also from inside (-unit, 0),
    // where the truncation alone would land on 0 above the lowest point.
    const bool negative = low < 0.0;
    low -= std::fmod(low, unit);
    if (negative) low -= unit;
    high -= std::fmod(high, unit);
    if (high >= 0.0) high += unit;

    const double exact = std::round((high - low) / unit);
    if (exact > allowed) {
        // The smallest multiple of the unit whose `allowed` steps reach the high end; the
        // search always ends because k = exact steps of one tick reach it.
        double k = 1.0;
        while (low + allowed * k * unit < high && k < exact) k += 1.0;
        scale.step = k * unit;
        scale.ticks = allowed;
        high = low + allowed * scale.step;
    } else {
        scale.step = unit;
        scale.ticks = std::max(1, static_cast<int>(exact));
    }
    scale.low = low;
    scale.high = high;
    return scale;
}

AxisScale NiceDayScale(int lowDay, int highDay, int maxTicks) {
    AxisScale scale = NiceScale(lowDay - 0.5, highDay + 0.5, maxTicks);
    scale.low = std::round(scale.low);
    scale.high = std::round(scale.high);
    scale.step = std::max(1.0, std::round(scale.step));
    if (scale.high <= scale.low) scale.high = scale.low + scale.step;
    return scale;
}

}  // namespace ostrel
