// Floating-point expectations with a relative tolerance, for the tests of every layer.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

namespace ostrel::testing {

// True when |actual - expected| <= relative x |expected| + absolute; the message shows both
// values and the difference at full precision.
inline ::testing::AssertionResult IsClose(double actual, double expected, double relative,
                                          double absolute = 0.0) {
    const double difference = std::fabs(actual - expected);
    if (difference <= relative * std::fabs(expected) + absolute)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << ::testing::PrintToString(actual) << " differs from "
           << ::testing::PrintToString(expected) << " by " << difference << " (allowed: "
           << relative << " relative + " << absolute << " absolute)";
}

}  // namespace ostrel::testing
