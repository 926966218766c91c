#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "processes/LastCallMemo.h"

namespace ostrel {
namespace {

// The memo hands back a stored result only for the very same input bits: 0.0 and -0.0 (which
// pow, division and the sign of a result tell apart) are different keys, a NaN repeats
// itself, and any change of any input evaluates again.
TEST(LastCallMemo, ReturnsTheStoredResultOnlyForTheSameInputBits) {
    LastCallMemo<double, 2> memo;
    int evaluations = 0;
    auto get = [&](double a, double b) {
        return memo.Get({a, b}, [&] {
            ++evaluations;
            return 1.0 / a + b;
        });
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        int evaluationsAfter;
    };
    const Case cases[] = {
        {0.0, 1.0, 1},   // first call evaluates
        {0.0, 1.0, 1},   // repeat
        {-0.0, 1.0, 2},  // -0.0 is another key: 1 / -0.0 is -inf, not +inf
        {-0.0, 1.0, 2},  //
        {-0.0, 2.0, 3},  // the second input changes
        {nan, 2.0, 4},   //
        {nan, 2.0, 4},   // the same NaN repeats
        {0.0, 1.0, 5},   // only the last call is kept
    };
    for (const Case& c : cases) {
        const double value = get(c.a, c.b);
        EXPECT_EQ(evaluations, c.evaluationsAfter) << c.a << " " << c.b;
        if (!std::isnan(c.a)) {
            EXPECT_EQ(value, 1.0 / c.a + c.b) << c.a << " " << c.b;
        }
    }
}

}  // namespace
}  // namespace ostrel
