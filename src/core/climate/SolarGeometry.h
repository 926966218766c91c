// Solar geometry of the climate interpolation: day length, the zenith angle at 12:00 and the
// split of a daily global radiation into direct radiation on a slope and diffuse radiation.
// The declination and equation-of-time series are the Fourier fits of Spencer (1971) in the
// day angle 0.0172 x day; the diffuse fraction follows an Erbs-type polynomial in the
// clearness index. Constants are kept exactly as the model defines them (pi = 3.1415926).
#pragma once

#include <cmath>

#include "climate/StationRecords.h"

namespace ostrel {

constexpr double kSolarPi = 3.1415926;

// The day's solar quantities at 12:00 local clock time, shared by every pixel of the day.
struct SolarNoon {
    double declination;  // radians
    double latitude;     // radians
    double hourAngle;    // radians, of 12:00 relative to solar noon
    double cosZenith12;  // cosine of the zenith angle at 12:00
};

SolarNoon ComputeSolarNoon(const StationHeader& header, int day);

// Day length in hours. The cosine of the sunset hour angle is held within -1..1, so polar
// day and polar night give 24 and 0 hours instead of NaN.
double DayLength(const StationHeader& header, int day);

// The solar zenith angle at 12:00, radians.
double NoonZenith(const StationHeader& header, int day);

// The slope-independent part of the radiation split of one day and one global radiation.
struct RadiationSplit {
    double horizontalDirect;  // W/m2
    double diffuse;           // W/m2
    double sinElevation;      // sine of the effective solar elevation
    double cosElevation;
    double azimuth;           // radians
    bool noSun;               // effective zenith below 0.01: direct and diffuse are 0
};

RadiationSplit SplitGlobalRadiation(const SolarNoon& noon, double globalRad);

// The part of a pixel's direct radiation that only its slope decides: the same every day, so
// the climate interpolation computes it once per pixel instead of once per pixel and day.
struct SlopeTerms {
    double sinSlope;
    double cosSlope;
};

inline SlopeTerms SlopeTermsOf(double slopeDegrees) {
    const double slope = slopeDegrees * kSolarPi / 180;
    return {std::sin(slope), std::cos(slope)};
}

// Direct radiation on a slope (degrees) facing `aspect` (degrees, 0 = north, clockwise;
// exactly -1 = flat).
double DirectOnSlope(const RadiationSplit& split, double slopeDegrees, double aspectDegrees);

// The same from the slope's terms: bit for bit the value of the form above. Inline, as the
// climate interpolation calls it once per pixel and day.
inline double DirectOnSlope(const RadiationSplit& split, const SlopeTerms& slope,
                            double aspectDegrees) {
    if (split.noSun) return 0.0;
    if (aspectDegrees == -1.0) return split.horizontalDirect;
    const double aspect = aspectDegrees * kSolarPi / 180;
    const double cosIncidence =
        slope.sinSlope * std::cos(aspect - split.azimuth) * split.cosElevation +
        slope.cosSlope * split.sinElevation;
    // The magnitude is used: a face turned away from the noon sun is not clipped to zero.
    return split.horizontalDirect * std::fabs(cosIncidence) / split.sinElevation;
}

// Splits a global radiation (W/m2) into direct radiation on the slope and diffuse radiation.
void SlopeRadiation(const StationHeader& header, int day, double slopeDegrees,
                    double aspectDegrees, double globalRad, double& direct, double& diffuse);

}  // namespace ostrel
