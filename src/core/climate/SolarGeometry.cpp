/*
 * Computes the sun's position at 12:00 local clock time from a station header and a day of year,
 * and from it the day length, the noon zenith and the split of a daily-mean global radiation into
 * diffuse and horizontal direct parts. ComputeSolarNoon comes first: DayLength, NoonZenith and
 * SlopeRadiation each call it, and SplitGlobalRadiation takes its result, so one split can serve
 * every pixel of a day. DirectOnSlope then scales the split's horizontal direct part to one slope
 * and aspect.
 */
#include "climate/SolarGeometry.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

SolarNoon ComputeSolarNoon(const StationHeader& header, int day) {
    const double pi = kSolarPi;
    const double g = 0.0172 * day;
    const double equationOfTime = (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) -
                                   0.014615 * std::cos(2 * g) - 0.040849 * std::sin(2 * g)) *
                                  12 / pi;
    // Solar noon in clock hours: each 15 degrees between reference and station longitude moves it
    // by one hour, and the equation of time adds its offset. A reference of 15 and a longitude of
    // 10 give 12 - 5/15 = 11.667 before that offset.
    const double solarNoon =
        12.0 - (header.referenceLongitude - header.longitude) / 15.0 + equationOfTime;
    SolarNoon noon;
    noon.declination = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) -
                       0.006758 * std::cos(2 * g) + 0.000907 * std::sin(2 * g) -
                       0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);
    noon.latitude = header.latitude * pi / 180;
    // One hour is pi/12 radians, so a solar noon of 11.667 puts 12:00 at an hour angle of about
    // -0.087.
    noon.hourAngle = (solarNoon - 12.0) * pi / 12.0;
    noon.cosZenith12 = std::cos(noon.hourAngle) * std::cos(noon.declination) *
                           std::cos(noon.latitude) +
                       std::sin(noon.declination) * std::sin(noon.latitude);
    return noon;
}

double DayLength(const StationHeader& header, int day) {
    const SolarNoon noon = ComputeSolarNoon(header, day);
    // The cosine of the sunset hour angle is -tan(latitude) x tan(declination).
    const double cosSunset =
        std::clamp(-std::tan(noon.latitude) * std::tan(noon.declination), -1.0, 1.0);
    // The angle from sunrise to sunset is twice the sunset hour angle; dividing by pi/12 turns it
    // into hours. A cosine of 0 gives 2 x (pi/2) / (pi/12) = 12 hours, -1 gives 24 and 1 gives 0.
    return 2 * std::acos(cosSunset) / (kSolarPi / 12);
}

double NoonZenith(const StationHeader& header, int day) {
    const double c = ComputeSolarNoon(header, day).cosZenith12;
    // sqrt(1 - c^2) is the sine of the zenith, so the quotient is its tangent.
    return std::atan(std::sqrt(1 - c * c) / c);
}

RadiationSplit SplitGlobalRadiation(const SolarNoon& noon, double globalRad) {
    const double pi = kSolarPi;
    RadiationSplit split{};
    // An effective zenith for the daily mean beam: three quarters of the noon zenith plus
    // pi/8, which keeps it from reaching 0.
    const double zenith = 0.75 * std::acos(noon.cosZenith12) + 0.392699075;
    // The elevation is the complement of the effective zenith.
    const double elevation = 1.5707963 - zenith;
    const double s = std::cos(noon.declination) * std::sin(noon.hourAngle) / std::sin(zenith);
    // atan(s / sqrt(1 - s^2)) equals asin(s) for |s| below 1; adding pi turns the result half a
    // circle.
    split.azimuth = std::atan(s / std::sqrt(1 - s * s)) + pi;
    split.sinElevation = std::sin(elevation);
    split.cosElevation = std::cos(elevation);
    if (zenith < 0.01) {
        split.noSun = true;
        return split;
    }
    // Example: a globalRad of 300 at an effective zenith of 0.6 (cosine 0.825) gives a clearness
    // of about 0.266, so the polynomial yields a diffuse fraction of about 0.835: 250.5 diffuse
    // and 49.5 direct.
    const double clearness = globalRad / (1367.0 * std::cos(zenith));
    if (clearness > 0.8)
        split.diffuse = 0.13 * globalRad;
    else
        split.diffuse = globalRad * (0.943 + 0.732 * clearness - 4.9 * std::pow(clearness, 2) +
                                     1.796 * std::pow(clearness, 3) +
                                     2.058 * std::pow(clearness, 4));
    split.horizontalDirect = globalRad - split.diffuse;
    return split;
}

double DirectOnSlope(const RadiationSplit& split, double slopeDegrees, double aspectDegrees) {
    if (split.noSun) return 0.0;
    // An aspect of exactly -1 marks flat ground, which takes the horizontal direct value
    // unchanged.
    if (aspectDegrees == -1.0) return split.horizontalDirect;
    // Both forms run the same inline computation, so they give the same value.
    return DirectOnSlope(split, SlopeTermsOf(slopeDegrees), aspectDegrees);
}

void SlopeRadiation(const StationHeader& header, int day, double slopeDegrees,
                    double aspectDegrees, double globalRad, double& direct, double& diffuse) {
    // The noon geometry and the split are rebuilt on every call.
    const RadiationSplit split = SplitGlobalRadiation(ComputeSolarNoon(header, day), globalRad);
    direct = DirectOnSlope(split, slopeDegrees, aspectDegrees);
    diffuse = split.diffuse;
}

}  // namespace ostrel
