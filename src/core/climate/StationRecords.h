// The base station's header and day records, as read from the station text file.
#pragma once

#include <cstdint>

namespace ostrel {

struct StationHeader {
    double latitude;            // degrees, north positive
    double longitude;           // degrees
    double elevation;           // metres
    double referenceLongitude;  // degrees; with the station longitude it places solar noon
};

// One simulated day of station weather.
struct StationDay {
    int32_t day;
    double tmax;       // degrees C
    double tmin;       // degrees C
    double dewPoint;   // degrees C; 9999 = missing
    double precip;     // mm/day
    double globalRad;  // W/m2 after conversion; 9999 or <= 0 = missing
    double wind;       // negative = missing
};

// Station values that mark a missing observation.
constexpr double kMissingDewPoint = 9999.0;
constexpr double kMissingRadiation = 9999.0;

inline bool IsMissingRadiation(double globalRad) {
    return globalRad == kMissingRadiation || globalRad <= 0.0;
}

}  // namespace ostrel
