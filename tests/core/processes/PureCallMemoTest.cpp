#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "processes/PureCallMemo.h"

namespace ostrel {
namespace {

int g_evaluations = 0;

double Reciprocal(double a, int b) {
    ++g_evaluations;
    return 1.0 / a + b;
}

// The memo hands back a stored result only for the very same argument bits: 0.0 and -0.0
// (which pow, division and the sign of a result tell apart) are different keys, a NaN repeats
// itself, any change of any argument evaluates again, and earlier calls stay at hand.
TEST(PureCallMemo, ReturnsTheStoredResultOnlyForTheSameArgumentBits) {
    PureCallMemo<&Reciprocal> memo;
    g_evaluations = 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a;
        int b;
        int evaluationsAfter;
    };
    const Case cases[] = {
        {0.0, 1, 1},   // first call evaluates
        {0.0, 1, 1},   // repeat
        {-0.0, 1, 2},  // -0.0 is another key: 1 / -0.0 is -inf, not +inf
        {-0.0, 1, 2},  //
        {-0.0, 2, 3},  // the second argument changes
        {nan, 2, 4},   //
        {nan, 2, 4},   // the same NaN repeats
        {0.0, 1, 4},   // earlier calls are kept too
        {0.5, 7, 5},   //
        {-0.0, 2, 5},  //
    };
    for (const Case& c : cases) {
        const double value = memo(c.a, c.b);
        EXPECT_EQ(g_evaluations, c.evaluationsAfter) << c.a << " " << c.b;
        if (!std::isnan(c.a)) {
            EXPECT_EQ(value, 1.0 / c.a + c.b) << c.a << " " << c.b;
        }
    }
}

}  // namespace
}  // namespace ostrel
