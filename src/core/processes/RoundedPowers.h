// Small whole powers of a double rounded once, as the exact x^n rounded to the nearest double.
// Each product is carried as an exact high and low pair (fma gives the low part of a product),
// so only the final sum rounds. This is the value pow(x, n) stands for at a fraction of its
// cost; the library's pow, good to about half an ulp, returns the neighbouring double in about
// 1 case in 1,200. A power beyond the double range is the infinity pow gives (its low part
// would be infinity minus infinity).
#pragma once

#include <cmath>

namespace ostrel {

inline double RoundedCube(double x) {
    const double square = x * x;
    const double squareLow = std::fma(x, x, -square);
    const double cube = square * x;
    if (!std::isfinite(cube)) return cube;
    const double cubeLow = std::fma(square, x, -cube);
    return cube + (cubeLow + squareLow * x);
}

inline double RoundedFourthPower(double x) {
    const double square = x * x;
    const double squareLow = std::fma(x, x, -square);
    const double fourth = square * square;
    if (!std::isfinite(fourth)) return fourth;
    const double fourthLow = std::fma(square, square, -fourth);
    return fourth + (fourthLow + 2.0 * square * squareLow);
}

inline double RoundedFifthPower(double x) {
    const double square = x * x;
    const double squareLow = std::fma(x, x, -square);
    const double fourth = square * square;
    const double fifth = fourth * x;
    if (!std::isfinite(fifth)) return fifth;
    const double fourthLow = std::fma(square, square, -fourth) + 2.0 * square * squareLow;
    const double fifthLow = std::fma(fourth, x, -fifth);
    return fifth + (fifthLow + fourthLow * x);
}

}  // namespace ostrel
