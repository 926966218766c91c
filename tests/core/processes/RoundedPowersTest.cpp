#include <gtest/gtest.h>

#include <limits>

#include "processes/RoundedPowers.h"

namespace ostrel {
namespace {

// Arguments whose powers taken by plain products, (x * x) * x and the like, round to the
// neighbouring double: only the exact low parts give these values (x^n in 128-bit arithmetic,
// rounded once).
struct PowerCase {
    double x, cube, fourth, fifth;
};
constexpr PowerCase kCases[] = {
    {-0x1.1cbd8972fb056p+4, -0x1.60435f5b78a47p+12, 0x1.87cf8ca925d06p+16, -0x1.b3cc56a48bb7fp+20},
    {-0x1.36d671abc7d36p+3, -0x1.ca4501fef7dcap+9, 0x1.1637b8cb317c2p+13, -0x1.51d087e3d0bcep+16},
    {-0x1.09d4bfe8baca8p+3, -0x1.1ea3e8cb623cap+9, 0x1.29a5e298317eap+12, -0x1.351414108cd7fp+15},
    {0x1.6bda50e90f8acp+2, 0x1.6f822422a22d9p+7, 0x1.052b791b90412p+10, 0x1.73335e4a914a2p+12},
    {1.5, 3.375, 5.0625, 7.59375},
    {0.0, 0.0, 0.0, 0.0},
    {1e120, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
     std::numeric_limits<double>::infinity()},
    {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()},
};

TEST(RoundedPowers, AreTheExactPowerRoundedOnce) {
    for (const PowerCase& c : kCases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RoundedCube(c.x), c.cube);
        EXPECT_EQ(RoundedFourthPower(c.x), c.fourth);
        EXPECT_EQ(RoundedFifthPower(c.x), c.fifth);
    }
}

}  // namespace
}  // namespace ostrel
