// The ground size of a pixel from the corners, and the resolutions it confirms or refutes.
#include <gtest/gtest.h>

#include "project/PixelMetres.h"
#include "common/FloatTolerance.h"

using ostrel::testing::IsClose;

namespace ostrel {
namespace {

TEST(PixelMetres, CornersGiveThePixelSizeThatTheResolutionsMustMatch) {
    ProjectSettings s = MakeStartupSettings();
    s.lines = 100;
    s.pixels = 100;
    // 100 pixels of 1/3600 degree (1 arc second) at the equator: 30.92 m along the equator,
    // 30.72 m along the meridian on the WGS 84 ellipsoid.
    s.ulLatitude = 0.0138888891f;
    s.lrLatitude = -0.0138888891f;
    s.ulLongitude = 10.0f;
    s.lrLongitude = 10.0277777f;
    const auto metres = PixelSizeInMetres(GeoreferenceOf(s));
    ASSERT_TRUE(metres);
    EXPECT_TRUE(IsClose(metres->eastWest, 30.92, 0.0, 0.01));
    EXPECT_TRUE(IsClose(metres->northSouth, 30.72, 0.0, 0.01));

    struct Case {
        int horz, vert;
        const char* refused;  // the field named, or nullptr
    };
    for (const Case& c : {Case{31, 31, nullptr}, Case{90, 31, "horzResolution is 90 m"},
                          Case{31, 30, "vertResolution is 30 m"}}) {
        s.horzResolution = c.horz;
        s.vertResolution = c.vert;
        const auto mismatch = ResolutionMismatch(s, 0.01);
        if (!c.refused) {
            EXPECT_FALSE(mismatch) << *mismatch;
            continue;
        }
        ASSERT_TRUE(mismatch) << c.horz << " x " << c.vert;
        EXPECT_NE(mismatch->find(c.refused), std::string::npos) << *mismatch;
    }

    s.lrLatitude = s.ulLatitude;  // no extent: nothing to compare
    EXPECT_FALSE(ResolutionMismatch(s, 0.01));
}

}  // namespace
}  // namespace ostrel
