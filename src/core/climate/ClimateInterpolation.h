// The climate interpolation job: spreads the base station's daily weather over the grid,
// corrects temperatures and dew point for elevation, splits the global radiation into direct
// radiation on each pixel's slope and diffuse radiation, and writes seven int16 rasters of
// tenths per simulated day (Climate_Rad_r, Climate_Rad_f, Climate_Ti, Climate_Tm,
// Climate_Prec, Climate_Dew, Climate_Wind) for the model run to read.
#pragma once

#include <cmath>
#include <cstdint>

#include "jobs/Job.h"
#include "climate/SolarGeometry.h"
#include "climate/StationRecords.h"
#include "project/SentinelValues.h"

namespace ostrel {

// 10 x value truncated toward zero, saturated to -32767..32767 (NaN gives the no-data value).
// Inline, as every pixel of every day calls it four times.
inline int16_t ClimateTenths(double value) {
    if (std::isnan(value)) return kClimateNoData;
    const double tenths = 10 * value;
    if (tenths >= 32767.0) return 32767;
    if (tenths <= -32767.0) return -32767;
    return static_cast<int16_t>(static_cast<int>(tenths));  // the conversion truncates
}

// The seven climate values of one pixel of one day, before conversion to tenths.
struct PixelClimate {
    double directRad;
    double diffuseRad;
    double tmin;
    double tmax;
    double precip;
    double dewPoint;
    double wind;
};

// The station's global radiation for a day without a measurement: 1370 W/m2 scaled by the
// cosine of the noon zenith angle, 0.707, and 0.75 on a dry day or 0.5 on a day with
// precipitation.
double EstimateMissingRadiation(double noonZenith, double precip);

// The climate of one pixel with data. `day` is the station record of the day; its missing
// radiation must already have been replaced (see EstimateMissingRadiation).
PixelClimate InterpolatePixel(const StationDay& day, double stationElevation,
                              const RadiationSplit& split, float elevation, float slope,
                              float aspect);

// The same with the slope's terms computed beforehand (bit for bit the same climate). Inline
// for the pixel loop of the climate interpolation.
inline PixelClimate InterpolatePixel(const StationDay& r, double stationElevation,
                                     const RadiationSplit& split, float elevation,
                                     const SlopeTerms& slope, float aspect) {
    const double dz = elevation - stationElevation;
    PixelClimate c;
    // Lapse rates per 1000 m: 8.0 degrees for the daily maximum, 1.25 for the minimum and
    // the dew point (night-time air is often decoupled from the free atmosphere).
    c.tmax = r.tmax - 8.0 * dz / 1000;
    c.tmin = r.tmin - 1.25 * dz / 1000;
    c.directRad = DirectOnSlope(split, slope, aspect);
    c.diffuseRad = split.noSun ? 0.0 : split.diffuse;
    c.dewPoint = r.dewPoint == kMissingDewPoint ? c.tmin : r.dewPoint - 1.25 * dz / 1000;
    c.precip = r.precip;
    c.wind = r.wind < 0.0 ? -10.0 : r.wind;
    return c;
}

// A grid whose slope terms would take more bytes than this keeps none and computes them from
// the slope raster every day (the same values, more work); the limit only changes speed and
// memory, so tests lower it to compare both ways.
long long& KeptSlopeTermsLimit();

// Worker of job kind 1. Returns 0 after a complete run and 1 after a failure or a stop; in
// both cases it has called job.Finish exactly once, and job.FailureReason() says what failed.
int RunClimateThread(Job& job);

}  // namespace ostrel
