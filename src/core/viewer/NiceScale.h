// Axis scaling of the time-series graph: widens a value range to round tick marks. The unit
// is the power of ten just below the range's order (10 for a range of 149, 0.01 for an empty
// range); the ends move outwards to multiples of the unit, and when that gives more ticks than
// fit, the step grows to a multiple of the unit so that the allowed ticks cover the range.
#pragma once

namespace ostrel {

struct AxisScale {
    double low = 0.0;
    double high = 1.0;
    double step = 1.0;
    int ticks = 1;
};

// Scales [low, high] for at most `maxTicks` ticks (fewer than 1 counts as 1). Non-finite
// ends give the axis 0 .. 1 in one tick, so the routine always ends with a usable scale.
AxisScale NiceScale(double low, double high, int maxTicks);

// The day axis: the range widened by 0.5 on both sides, scaled, and the results rounded back
// to whole days (the step at least 1).
AxisScale NiceDayScale(int lowDay, int highDay, int maxTicks);

}  // namespace ostrel
