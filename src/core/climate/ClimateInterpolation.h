// The climate interpolation job: spreads the base station's daily weather over the grid,
// corrects temperatures and dew point for elevation, splits the global radiation into direct
// radiation on each pixel's slope and diffuse radiation, and writes seven int16 rasters of
// tenths per simulated day (Climate_Rad_r, Climate_Rad_f, Climate_Ti, Climate_Tm,
// Climate_Prec, Climate_Dew, Climate_Wind) for the model run to read.
#pragma once

#include <cstdint>

#include "jobs/Job.h"
#include "climate/SolarGeometry.h"
#include "climate/StationRecords.h"
#include "project/SentinelValues.h"

namespace ostrel {

// 10 x value truncated toward zero, saturated to -32767..32767 (NaN gives the no-data value).
int16_t ClimateTenths(double value);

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

// The same with the slope's terms computed beforehand (bit for bit the same climate).
PixelClimate InterpolatePixel(const StationDay& day, double stationElevation,
                              const RadiationSplit& split, float elevation,
                              const SlopeTerms& slope, float aspect);

// A grid whose slope terms would take more bytes than this keeps none and computes them from
// the slope raster every day (the same values, more work); the limit only changes speed and
// memory, so tests lower it to compare both ways.
long long& KeptSlopeTermsLimit();

// Worker of job kind 1. Returns 0 after a complete run and 1 after a failure or a stop; in
// both cases it has called job.Finish exactly once, and job.FailureReason() says what failed.
int RunClimateThread(Job& job);

}  // namespace ostrel
