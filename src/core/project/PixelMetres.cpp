/*
 * Converts a grid's pixel size from degrees to metres on the WGS 84 ellipsoid and compares the
 * result with the metre resolutions stored in the project settings; ResolutionMismatch builds the
 * grid from those settings and reports the first axis that disagrees.
 */
#include "project/PixelMetres.h"

#include <cmath>
#include <cstdio>

namespace ostrel {

std::optional<PixelMetres> PixelSizeInMetres(const GridGeoreference& grid) {
    if (!grid.HasExtent()) return std::nullopt;
    constexpr double kPi = 3.14159265358979323846;
    constexpr double a = 6378137.0, f = 1.0 / 298.257223563;
    const double e2 = f * (2.0 - f);
    // Latitude of the grid's vertical centre, origin plus half the span; a 0.01 degree pixel at 45
    // degrees comes out about 788 m wide and 1111 m high.
    const double latitude = (grid.originY + grid.pixelY * grid.lines / 2.0) * kPi / 180.0;
    const double s = std::sin(latitude);
    const double w = std::sqrt(1.0 - e2 * s * s);
    const double primeVertical = a / w;                    // radius along the parallel's normal
    const double meridional = a * (1.0 - e2) / (w * w * w);  // radius of the meridian
    const double radian = kPi / 180.0;
    return PixelMetres{std::fabs(grid.pixelX) * radian * primeVertical * std::cos(latitude),
                       std::fabs(grid.pixelY) * radian * meridional};
}

std::optional<std::string> ResolutionMismatch(const ProjectSettings& s, double tolerance) {
    const auto metres = PixelSizeInMetres(GeoreferenceOf(s));
    if (!metres) return std::nullopt;
    struct Check {
        const char* field;
        int stated;
        double measured;
        const char* direction;
    };
    for (const Check& c : {Check{"horzResolution", s.horzResolution, metres->eastWest, "wide"},
                           Check{"vertResolution", s.vertResolution, metres->northSouth, "high"}}) {
        // The tolerance is relative to the measured size: measured 788.46, stated 800 and
        // tolerance 0.01 differ by more than 7.88 m and report +1.5 %; the horizontal check runs
        // first, so only its message shows when both differ.
        if (std::fabs(c.stated - c.measured) <= tolerance * c.measured) continue;
        char text[256];
        std::snprintf(text, sizeof text,
                      "%s is %d m, but the project's corners make a pixel %.2f m %s (%+.1f %%)",
                      c.field, c.stated, c.measured, c.direction,
                      100.0 * (c.stated - c.measured) / c.measured);
        return std::string(text);
    }
    return std::nullopt;
}

}  // namespace ostrel
