// The base station's header and day records, as read from the station text file.
#pragma once

#include <cstdint>

#include "project/SentinelValues.h"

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
    double dewPoint;   // degrees C; kMissingDewPoint = missing
    double precip;     // mm/day
    double globalRad;  // W/m2 after conversion; kMissingRadiation or <= 0 = missing
    double wind;       // negative = missing
};

// The values that mark a missing observation are kMissingDewPoint and kMissingRadiation
// (project/SentinelValues.h).

inline bool IsMissingRadiation(double globalRad) {
    return globalRad == kMissingRadiation || globalRad <= 0.0;
}

}  // namespace ostrel
