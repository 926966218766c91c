/*
 * Runs the climate job. It checks the settings and inputs, opens the elevation, slope and aspect
 * rasters and reads the station file for the run's days. Then, for each day, it writes seven int16
 * rasters whose pixels hold that station day carried to the pixel's elevation and terrain, stored
 * as tenths. The terrain rasters are rewound and read again line by line every day, so only one
 * line of each is held in memory. Each output line is written only after all its pixels are
 * computed. RunClimateThread wraps the job body, writes the sidecars when the job asks for them,
 * turns a std::bad_alloc into a job failure and finishes the job.
 */
#include "model/ClimateInterpolation.h"
#include "model/RunSidecars.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "jobs/JobSettingsCheck.h"
#include "model/InputRasterCheck.h"
#include "model/StationFile.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/RasterConventions.h"
#include "project/RasterRows.h"

namespace ostrel {

namespace {

// Appends the C library's message for the current errno. Callers set errno to 0 just before the
// call they report on, so a stale value is not shown; when errno is still 0, nothing is added.
std::string SystemError() { return errno ? std::string(": ") + std::strerror(errno) : ""; }

// Opens one of the three terrain rasters after checking that its size fits the grid, so a
// wrong file fails the job before any climate raster is written.
bool OpenTerrain(RasterRowReader& reader, const std::string& path, const char* what,
                 const ProjectSettings& s, Job& job) {
    if (path.empty()) {
        job.Fail(std::string("the project names no ") + what + " raster");
        return false;
    }
    if (!IsValidRasterFile(path, s.lines, s.pixels, sizeof(float))) {
        // The expected size in bytes, worked out in long long so large grids do not overflow int.
        // For 1000 lines of 1200 pixels it is 1000 x 1200 x 4 = 4800000.
        const long long expected = static_cast<long long>(s.lines) * s.pixels * 4;
        job.Fail(std::string(what) + " raster " + path + " is missing or is not " +
                 std::to_string(s.lines) + " lines x " + std::to_string(s.pixels) +
                 " pixels of float32 (" + std::to_string(expected) + " bytes)");
        return false;
    }
    errno = 0;
    if (!reader.Open(path)) {
        job.Fail(std::string("cannot open ") + what + " raster " + path + SystemError());
        return false;
    }
    return true;
}

// The body of the job; returns true after a complete run.
bool InterpolateClimate(Job& job) {
    const ProjectSettings& s = job.settings;
    // Either check fails the job with its reason before any raster is opened or written.
    if (auto reason = CheckJobSettings(s, false)) {
        job.Fail(*reason);
        return false;
    }
    if (auto bad = FindNonFiniteInput(s, false)) {
        job.Fail(*bad);
        return false;
    }
    const int startDay = s.startDay, endDay = s.endDay;
    const int lines = s.lines, pixels = s.pixels;

    RasterRowReader dem, slope, aspect;
    // The || stops at the first terrain raster that fails; OpenTerrain has already failed the job
    // with its own message.
    if (!OpenTerrain(dem, PathField(s.demFile), "elevation", s, job) ||
        !OpenTerrain(slope, PathField(s.slopeFile), "slope", s, job) ||
        !OpenTerrain(aspect, PathField(s.aspectFile), "aspect", s, job))
        return false;

    StationData station;
    std::string error;
    if (!ReadStationFile(PathField(s.climateFile), startDay, endDay, station, error)) {
        job.Fail(error);
        return false;
    }
    // Station warnings reach the job without stopping it.
    for (const std::string& warning : station.warnings) job.Warn(warning);

    // These buffers are allocated once and reused for every line of every day. A std::bad_alloc
    // here is caught in RunClimateThread.
    std::vector<float> demRow(pixels), slopeRow(pixels), aspectRow(pixels);
    // Index k matches out[k] and kClimateSlot[k], in the order filled below: direct, diffuse,
    // tmin, tmax, precip, dew point, wind.
    std::array<std::vector<int16_t>, 7> outRows;
    for (auto& row : outRows) row.resize(pixels);

    ProgressReporter progress(job);
    const int dayCount = endDay - startDay + 1;
    for (int d = startDay; d <= endDay && job.ShouldContinue(); ++d) {
        // This is a reference, so a global radiation filled in below is written back into the
        // station data. Day startDay sits at index 0.
        StationDay& r = station.days[d - startDay];

        // The seven writers are created anew each day; each path is numbered with the day.
        std::array<RasterRowWriter, 7> out;
        for (std::size_t k = 0; k < out.size(); ++k) {
            const std::string path =
                BuildNumberedPath(PathField(s.outputPaths[kClimateSlot[k]]), d);
            errno = 0;
            if (!out[k].Create(path)) {
                job.Fail("cannot create climate raster " + path + SystemError());
                return false;
            }
        }
        char status[96];
        // For startDay 100 and endDay 129, day 105 shows as "day 6 of 30".
        std::snprintf(status, sizeof status, "Running Climate Calculation (day %d of %d)..",
                      d - startDay + 1, dayCount);
        job.SetStatusText(status);
        progress.Restart();

        const double theta = NoonZenith(station.header, d);
        // A missing global radiation is estimated from the noon zenith angle and whether the day
        // had precipitation, before the split into direct and diffuse parts uses it.
        if (IsMissingRadiation(r.globalRad))
            r.globalRad = EstimateMissingRadiation(theta, r.precip);
        const RadiationSplit split =
            SplitGlobalRadiation(ComputeSolarNoon(station.header, d), r.globalRad);

        // Every day reads the terrain from its first line again; a failed rewind fails the job.
        if (!dem.Rewind() || !slope.Rewind() || !aspect.Rewind()) {
            job.Fail("cannot rewind the terrain rasters for day " + std::to_string(d));
            return false;
        }
        for (int line = 0; line < lines && job.ShouldContinue(); ++line) {
            if (!dem.ReadRow(demRow.data(), pixels) || !slope.ReadRow(slopeRow.data(), pixels) ||
                !aspect.ReadRow(aspectRow.data(), pixels)) {
                job.Fail("short read of the terrain rasters at line " + std::to_string(line + 1) +
                         " (day " + std::to_string(d) + ")");
                return false;
            }
            int p = 0;
            for (; p < pixels && job.ShouldContinue(); ++p) {
                // Elevations at or above kNoDataElevation mark no-data pixels, and all seven
                // outputs get kClimateNoData for them.
                if (demRow[p] >= kNoDataElevation) {
                    for (auto& row : outRows) row[p] = kClimateNoData;
                    continue;
                }
                const PixelClimate c = InterpolatePixel(r, station.header.elevation, split,
                                                        demRow[p], slopeRow[p], aspectRow[p]);
                outRows[0][p] = ClimateTenths(c.directRad);
                outRows[1][p] = ClimateTenths(c.diffuseRad);
                outRows[2][p] = ClimateTenths(c.tmin);
                outRows[3][p] = ClimateTenths(c.tmax);
                outRows[4][p] = ClimateTenths(c.precip);
                outRows[5][p] = ClimateTenths(c.dewPoint);
                outRows[6][p] = ClimateTenths(c.wind);
            }
            if (p < pixels) break;  // stopped inside the line: its rows are not written
            for (std::size_t k = 0; k < out.size(); ++k)
                if (!out[k].WriteRow(outRows[k].data(), pixels)) {
                    job.Fail("cannot write climate raster " + out[k].Path() + " at line " +
                             std::to_string(line + 1) + " (disk full?)");
                    return false;
                }
            // Progress is reported once per finished line.
            progress.Step(line, lines);
        }
        // Every writer is closed, also after a stop, before the stop is reported as a failure
        // below.
        for (auto& writer : out) {
            const std::string path = writer.Path();
            if (!writer.Close()) {
                job.Fail("cannot finish writing climate raster " + path + " (disk full?)");
                return false;
            }
        }
        if (!job.ShouldContinue())
            job.Fail("stopped by the user during day " + std::to_string(d) +
                     "; the climate rasters of that day are incomplete");
    }
    // After a stop this returns false, even though the files of every earlier day are complete.
    return job.ShouldContinue();
}

}  // namespace

// NaN becomes kClimateNoData. Other values are truncated toward zero in tenths and clamped to plus
// or minus 32767: 12.37 gives 123, -4.56 gives -45 and 4000.0 gives 32767.
int16_t ClimateTenths(double value) {
    if (std::isnan(value)) return kClimateNoData;
    const double tenths = std::trunc(10 * value);
    if (tenths > 32767.0) return 32767;
    if (tenths < -32767.0) return -32767;
    return static_cast<int16_t>(tenths);
}

// On a dry day (precip 0 or less) the factor is 0.75, otherwise 0.5. With a zenith angle of 0, a
// dry day gives 1370 x 1 x 0.707 x 0.75 = 726.44 and a wet day gives 484.30.
double EstimateMissingRadiation(double noonZenith, double precip) {
    const double wetOrDry = precip <= 0.0 ? 0.75 : 0.5;
    return 1370.0 * std::cos(noonZenith) * 0.707 * wetOrDry;
}

PixelClimate InterpolatePixel(const StationDay& r, double stationElevation,
                              const RadiationSplit& split, float elevation, float slope,
                              float aspect) {
    // dz is positive when the pixel lies above the station. At dz = 500, tmax drops by 4.0 and
    // tmin by 0.625.
    const double dz = elevation - stationElevation;
    PixelClimate c;
    // Lapse rates per 1000 m: 8.0 degrees for the daily maximum, 1.25 for the minimum and
    // the dew point (night-time air is often decoupled from the free atmosphere).
    c.tmax = r.tmax - 8.0 * dz / 1000;
    c.tmin = r.tmin - 1.25 * dz / 1000;
    c.directRad = DirectOnSlope(split, slope, aspect);
    // Diffuse radiation is 0 on a day the split marks as having no sun.
    c.diffuseRad = split.noSun ? 0.0 : split.diffuse;
    // A missing dew point takes the pixel's lapsed tmin.
    c.dewPoint = r.dewPoint == kMissingDewPoint ? c.tmin : r.dewPoint - 1.25 * dz / 1000;
    c.precip = r.precip;
    // Negative wind becomes -10, which ClimateTenths stores as -100.
    c.wind = r.wind < 0.0 ? -10.0 : r.wind;
    return c;
}

// The sidecars are written whether or not the interpolation completed, and a sidecar failure turns
// the result into a failure. Only std::bad_alloc is caught here. Finish is called once, after both
// steps.
int RunClimateThread(Job& job) {
    bool ok = false;
    try {
        ok = InterpolateClimate(job);
        if (job.sidecars)
            if (auto failed = WriteClimateSidecars(job.settings)) {
                job.Fail(*failed);
                ok = false;
            }
    } catch (const std::bad_alloc&) {
        job.Fail("not enough memory for the climate interpolation");
    }
    job.Finish(ok);
    return ok ? 0 : 1;
}

}  // namespace ostrel
