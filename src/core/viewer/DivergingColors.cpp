#include "viewer/DivergingColors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace ostrel {

namespace {

struct Stop {
    double at;
    double red, green, blue;
};

// Three stops a side: white, a middle tone, a deep tone.
constexpr std::array<Stop, 3> kBlues = {{{0, 255, 255, 255}, {0.5, 67, 147, 195}, {1, 5, 48, 97}}};
constexpr std::array<Stop, 3> kReds = {{{0, 255, 255, 255}, {0.5, 214, 96, 77}, {1, 103, 0, 31}}};

RgbQuad Interpolate(const std::array<Stop, 3>& stops, double t) {
    const Stop& low = t <= stops[1].at ? stops[0] : stops[1];
    const Stop& high = t <= stops[1].at ? stops[1] : stops[2];
    const double f = (t - low.at) / (high.at - low.at);
    const auto mix = [f](double x, double y) {
        return static_cast<uint8_t>(std::lround(x + (y - x) * f));
    };
    return {mix(low.blue, high.blue), mix(low.green, high.green), mix(low.red, high.red), 0};
}

}  // namespace

RgbQuad DivergingColor(double t) {
    t = std::clamp(std::isfinite(t) ? t : 0.0, -1.0, 1.0);
    return t < 0 ? Interpolate(kBlues, -t) : Interpolate(kReds, t);
}

bool ApplyDivergingColors(CMap& map, int32_t classes) {
    if (!map.BeginColorEdit()) return false;
    const CHashTable& table = map.GetHashTable();
    const int32_t keys = table.GetSortedCount();
    const auto giveUp = [&map] {
        map.EndColorEdit(false);
        return false;
    };
    if (keys == 0) return giveUp();
    // Room for the two breakpoints around 0 (256 classes at most, 255 with a background).
    if (classes <= 0 && map.GetIntervalCount() > 254) classes = 254;
    if (classes > 0 && classes != map.GetIntervalCount()) {
        int32_t n = std::min(classes, keys);
        if (n != map.GetIntervalCount() && !map.SetClassCount(n)) return giveUp();
    }
    // 0 alone in its class: a breakpoint at 0 and one at the first value above it. Either
    // fails harmlessly where it exists already or 0 is not on the map.
    if (table.IndexOf(0) >= 0) map.InsertInterval(0);
    for (int32_t k = 0; k < keys; ++k) {
        if (table.GetSorted(k).key > 0) {
            map.InsertInterval(table.GetSorted(k).key);
            break;
        }
    }
    const MapKey lowest = table.GetSorted(0).key;
    const MapKey highest = table.GetSorted(keys - 1).key;
    const double scale =
        std::max(std::fabs(static_cast<double>(lowest)), std::fabs(static_cast<double>(highest)));
    std::array<RgbQuad, kPaletteEntries> palette = map.GetBitmapInfo()->palette;
    const int32_t count = map.GetIntervalCount();
    for (int32_t i = 0; i < count; ++i) {
        // The end of the class farthest from 0 sets its depth, so the outermost classes get
        // the deepest colours and the classes next to 0 a visible tint.
        const MapKey start = map.GetIntervalStart(i);
        const MapKey last = i + 1 < count ? map.GetIntervalStart(i + 1) - 1 : highest;
        double t = 0;
        if (start > 0)
            t = static_cast<double>(last) / scale;
        else if (last < 0)
            t = static_cast<double>(start) / scale;
        // A class that holds 0 stays white; every other one is at least lightly tinted.
        if (t != 0) t = std::copysign(0.15 + 0.85 * std::fabs(t), t);
        palette[map.GetIntervalClass(i)] = DivergingColor(t);
    }
    if (!map.SetPalette(palette)) return giveUp();
    return map.EndColorEdit(true);
}

}  // namespace ostrel
