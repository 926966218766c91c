// Slope and aspect of simple surfaces: a plane's slope is the angle of its gradient and its
// aspect the compass direction it faces; flat ground has aspect -1; no-data stays no-data.
#include <gtest/gtest.h>

#include <cmath>

#include "climate/TerrainGradient.h"
#include "common/FloatTolerance.h"

using ostrel::testing::IsClose;

namespace ostrel {
namespace {

std::vector<float> Plane(int lines, int pixels, double eastRise, double southRise) {
    std::vector<float> dem(lines * pixels);
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < pixels; ++x)
            dem[y * pixels + x] = static_cast<float>(100.0 + eastRise * x + southRise * y);
    return dem;
}

TEST(SlopeAspect, PlanesFaceTheirDownhillDirection) {
    struct Case {
        double eastRise, southRise;  // metres per pixel
        double aspect;
    };
    // Pixels are 30 m wide and 20 m high.
    const Case cases[] = {
        {3.0, 0.0, 270.0},   // rises to the east: faces west
        {-3.0, 0.0, 90.0},   // faces east
        {0.0, 2.0, 0.0},     // rises to the south: faces north
        {0.0, -2.0, 180.0},  // faces south
        {3.0, 2.0, 315.0},   // rises east and south equally steeply: faces north-west
    };
    for (const Case& c : cases) {
        const auto dem = Plane(5, 6, c.eastRise, c.southRise);
        const auto slope = ComputeTerrain(dem, 5, 6, 30.0, 20.0, TerrainMeasure::Slope);
        const auto aspect = ComputeTerrain(dem, 5, 6, 30.0, 20.0, TerrainMeasure::Aspect);
        const double gradient = std::hypot(c.eastRise / 30.0, c.southRise / 20.0);
        const double expectedSlope = std::atan(gradient) * 180.0 / 3.14159265358979;
        // Inner pixels and the edges (extrapolated from inside) see the same plane.
        for (int i : {2 * 6 + 3, 0, 5, 4 * 6 + 2}) {
            EXPECT_TRUE(IsClose(slope[i], expectedSlope, 0.0, 1e-4)) << i;
            EXPECT_TRUE(IsClose(aspect[i], c.aspect, 0.0, 1e-3)) << c.eastRise << "," << c.southRise << " at " << i;
        }
    }
}

TEST(SlopeAspect, FlatGroundAndNoData) {
    std::vector<float> dem(3 * 3, 250.0f);
    dem[8] = 9999.0f;  // no data in the lower-right corner: neighbours use the centre instead
    const auto slope = ComputeTerrain(dem, 3, 3, 10.0, 10.0, TerrainMeasure::Slope);
    const auto aspect = ComputeTerrain(dem, 3, 3, 10.0, 10.0, TerrainMeasure::Aspect);
    EXPECT_EQ(slope[4], 0.0f);
    EXPECT_EQ(aspect[4], kFlatAspect);
    EXPECT_EQ(slope[8], kTerrainNoData);
    EXPECT_EQ(aspect[8], kTerrainNoData);
}

}  // namespace
}  // namespace ostrel
