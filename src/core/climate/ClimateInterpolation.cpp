#include "climate/ClimateInterpolation.h"
#include "bands/RunSidecars.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "jobs/JobSettingsCheck.h"
#include "jobs/PeerMeetings.h"
#include "bands/InputRasterCheck.h"
#include "climate/StationFile.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "bands/LineBand.h"
#include "bands/PixelWorkers.h"
#include "bands/RunLock.h"
#include "project/RasterConventions.h"
#include "io/RasterRows.h"
#include "jobs/JobClosing.h"

namespace ostrel {

namespace {

// Opens one of the three terrain rasters after checking that its size fits the grid, so a
// wrong file fails the job before any climate raster is written.
bool OpenTerrain(RasterRowReader& reader, const std::string& path, const char* what,
                 const ProjectSettings& s, Job& job) {
    if (path.empty()) {
        job.Fail(std::string("the project names no ") + what + " raster");
        return false;
    }
    if (!IsValidRasterFile(path, s.lines, s.pixels, sizeof(float))) {
        const long long expected = static_cast<long long>(s.lines) * s.pixels * 4;
        job.Fail(std::string(what) + " raster " + path + " is missing or is not " +
                 std::to_string(s.lines) + " lines x " + std::to_string(s.pixels) +
                 " pixels of float32 (" + std::to_string(expected) + " bytes)");
        return false;
    }
    if (!reader.Open(path)) {
        job.Fail(std::string("cannot open ") + what + " raster " + path + ": " +
                 reader.FailureReason());
        return false;
    }
    return true;
}

// What one worker of the job owns: its handles on the terrain rasters and on the day's
// outputs, and its rows.
struct ClimateWorker {
    RasterRowReader dem, slope, aspect;
    std::array<RasterRowWriter, 7> out;
    std::vector<float> demRow, slopeRow, aspectRow;
    std::vector<SlopeTerms> slopeTermsRow;  // a line's terms when the band keeps none
    std::array<std::vector<int16_t>, 7> outRows;
};

// The slope terms of one band's pixels (line by line), computed on the first day the band is
// interpolated and read on every later day, which then reads no slope raster: a pixel's slope
// is the same every day, and its sine and cosine were most of a pixel-day's work.
struct BandSlopeTerms {
    std::vector<SlopeTerms> terms;  // empty until the band's first day is complete
};

// State the workers of one job share: the first failure and the day's progress.
class ClimateRun {
public:
    explicit ClimateRun(Job& job) : m_job(job), m_progress(job) {}
    bool Failed() const { return m_failed.load(); }
    bool Running() const { return !Failed() && m_job.ShouldContinue(); }
    void Fail(const std::string& reason) {
        std::lock_guard lock(m_mutex);
        if (!m_failed) m_job.Fail(reason);
        m_failed = true;
    }
    // Day `index` (from 0) of `days`: its lines are that day's share of the progress.
    void BeginDay(int index, int days) {
        m_linesDone = 0;
        const float first = static_cast<float>(index) / static_cast<float>(days);
        m_progress.Restart(first, 1.0f / static_cast<float>(days));
        m_job.SetProgress(first, false);  // the bar shows where the day starts at once
    }
    void LineDone(int lines) {
        const long long done = ++m_linesDone;
        std::lock_guard lock(m_mutex);
        m_progress.Step(done - 1, lines);
    }

private:
    Job& m_job;
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;
    std::atomic<long long> m_linesDone{0};
    ProgressReporter m_progress;
};

// Bands of at least this many lines: a line of the climate is little work, so smaller bands
// would cost more in seeking than they gain.
constexpr int kMinClimateBand = 16;

// One band of one day: the worker's own handles, positioned at the band's first line. `kept`
// holds the band's slope terms across days, or is null when the grid is too large to keep
// them.
void InterpolateBand(ClimateRun& run, ClimateWorker& w, const ProjectSettings& s, int day,
                     const StationDay& r, double stationElevation, const RadiationSplit& split,
                     const LineBand& band, BandSlopeTerms* kept, Job& job) {
    if (!run.Running()) return;
    const int pixels = s.pixels;
    const long long rowBytes = static_cast<long long>(pixels);
    if (!w.out[0].IsOpen()) {
        for (std::size_t k = 0; k < w.out.size(); ++k) {
            const std::string path =
                BuildNumberedPath(PathField(s.outputPaths[kClimateSlot[k]]), day);
            if (!w.out[k].OpenForUpdate(path)) {
                run.Fail("cannot create climate raster " + path + ": " + w.out[k].FailureReason());
                return;
            }
        }
    }
    const bool termsKept = kept && !kept->terms.empty();
    if (!w.dem.Seek(band.first * rowBytes * 4) || !w.aspect.Seek(band.first * rowBytes * 4) ||
        (!termsKept && !w.slope.Seek(band.first * rowBytes * 4))) {
        run.Fail("cannot move to line " + std::to_string(band.first + 1) +
                 " of the terrain rasters for day " + std::to_string(day));
        return;
    }
    for (auto& out : w.out)
        if (!out.Seek(band.first * rowBytes * 2)) {
            run.Fail("cannot move to line " + std::to_string(band.first + 1) + " of climate raster " +
                     out.Path() + ": " + out.FailureReason());
            return;
        }
    // The band's first day computes its terms here; they are kept once every line is done.
    std::vector<SlopeTerms> computed;
    if (kept && !termsKept) computed.resize(static_cast<std::size_t>(band.count) * pixels);
    // Diffuse radiation, precipitation and wind are the same at every pixel with data.
    const int16_t diffuseTenths = ClimateTenths(split.noSun ? 0.0 : split.diffuse);
    const int16_t precipTenths = ClimateTenths(r.precip);
    const int16_t windTenths = ClimateTenths(r.wind < 0.0 ? -10.0 : r.wind);
    for (int line = band.first; line < band.End() && run.Running(); ++line) {
        const std::size_t lineStart = static_cast<std::size_t>(line - band.first) * pixels;
        if (!w.dem.ReadRow(w.demRow.data(), pixels) || !w.aspect.ReadRow(w.aspectRow.data(), pixels) ||
            (!termsKept && !w.slope.ReadRow(w.slopeRow.data(), pixels))) {
            run.Fail("short read of the terrain rasters at line " + std::to_string(line + 1) +
                     " (day " + std::to_string(day) + ")");
            return;
        }
        const SlopeTerms* terms = nullptr;
        if (termsKept) {
            terms = kept->terms.data() + lineStart;
        } else {
            SlopeTerms* fresh = kept ? computed.data() + lineStart : w.slopeTermsRow.data();
            for (int p = 0; p < pixels; ++p) fresh[p] = SlopeTermsOf(w.slopeRow[p]);
            terms = fresh;
        }
        auto& outRows = w.outRows;
        for (int p = 0; p < pixels; ++p) {
            if (w.demRow[p] >= kNoDataElevation) {
                for (auto& row : outRows) row[p] = kClimateNoData;
                continue;
            }
            const PixelClimate c = InterpolatePixel(r, stationElevation, split, w.demRow[p],
                                                    terms[p], w.aspectRow[p]);
            outRows[0][p] = ClimateTenths(c.directRad);
            outRows[1][p] = diffuseTenths;
            outRows[2][p] = ClimateTenths(c.tmin);
            outRows[3][p] = ClimateTenths(c.tmax);
            outRows[4][p] = precipTenths;
            outRows[5][p] = ClimateTenths(c.dewPoint);
            outRows[6][p] = windTenths;
        }
        if (!job.ShouldContinue()) return;  // stopped during the line: its rows are not written
        for (std::size_t k = 0; k < w.out.size(); ++k)
            if (!w.out[k].WriteRow(outRows[k].data(), pixels)) {
                run.Fail("cannot write climate raster " + w.out[k].Path() + " at line " +
                         std::to_string(line + 1) + " (disk full?)");
                return;
            }
        run.LineDone(s.lines);
    }
    if (kept && !termsKept && run.Running()) kept->terms = std::move(computed);
}

// Creates the climate rasters of a day. In a distributed job rank 0 alone does it and gives
// them their full size, so that a rank can write its band while others are still creating.
bool CreateDayRasters(Job& job, const ProjectSettings& s, int day, bool sized) {
    for (int k = 0; k < kClimateRows; ++k) {
        const std::string path = BuildNumberedPath(PathField(s.outputPaths[kClimateSlot[k]]), day);
        RasterRowWriter created;
        if (!created.Create(path) || !created.Close()) {
            job.Fail("cannot create climate raster " + path + ": " + created.FailureReason());
            return false;
        }
        if (sized) {
            std::error_code ec;
            std::filesystem::resize_file(
                path, static_cast<std::uintmax_t>(s.lines) * s.pixels * sizeof(int16_t), ec);
            if (ec) {
                job.Fail("cannot give climate raster " + path + " its size: " + ec.message());
                return false;
            }
        }
    }
    return true;
}

// The body of the job; returns true after a complete run. A rank of a distributed job works on
// its band of lines and meets the others after rank 0 has created each day's rasters; the
// caller holds the last meeting, and a rank that returns early leaves the meetings there.
bool InterpolateClimate(Job& job, PeerMeetings& meetings) {
    const ProjectSettings& s = job.settings;
    if (auto reason = CheckJobSettings(s, false)) {
        job.Fail(*reason);
        return false;
    }
    if (auto bad = FindNonFiniteInput(s, false, {}, nullptr, ResolveWorkerCount(job.threads))) {
        job.Fail(*bad);
        return false;
    }
    // The climate rasters are what a model run reads: never written under a running one.
    RunLock lock;
    if (auto busy = meetings.Leader() ? lock.Acquire(s) : std::nullopt) {
        job.Fail(*busy);
        return false;
    }
    const int startDay = s.startDay, endDay = s.endDay;
    const int lines = s.lines, pixels = s.pixels;

    PixelWorkers workers(ResolveWorkerCount(job.threads));
    std::vector<ClimateWorker> pool(static_cast<std::size_t>(workers.Count()));
    for (ClimateWorker& w : pool) {
        if (!OpenTerrain(w.dem, PathField(s.demFile), "elevation", s, job) ||
            !OpenTerrain(w.slope, PathField(s.slopeFile), "slope", s, job) ||
            !OpenTerrain(w.aspect, PathField(s.aspectFile), "aspect", s, job))
            return false;
        w.demRow.resize(pixels);
        w.slopeRow.resize(pixels);
        w.aspectRow.resize(pixels);
        w.slopeTermsRow.resize(pixels);
        for (auto& row : w.outRows) row.resize(pixels);
    }

    StationData station;
    std::string error;
    if (!ReadStationFile(PathField(s.climateFile), startDay, endDay, station, error)) {
        job.Fail(error);
        return false;
    }
    for (const std::string& warning : station.warnings) job.Warn(warning);

    if (meetings.Distributed() && !meetings.Meet(true)) return false;
    ClimateRun run(job);
    const LineBand grid = RankBand(lines, meetings.Rank(), meetings.Size());
    const std::vector<LineBand> bands =
        PhaseBands(grid, workers.Count(), job.bandLines, kMinClimateBand);
    const int dayCount = endDay - startDay + 1;
    const bool keepSlopeTerms = static_cast<long long>(grid.count) * pixels *
                                    static_cast<long long>(sizeof(SlopeTerms)) <=
                                KeptSlopeTermsLimit();
    std::vector<BandSlopeTerms> bandTerms(keepSlopeTerms ? bands.size() : 0);
    for (int d = startDay; d <= endDay && job.ShouldContinue(); ++d) {
        StationDay& r = station.days[d - startDay];

        // Every raster of the day is created here; the workers fill their bands of it.
        if (meetings.Leader() && !CreateDayRasters(job, s, d, meetings.Distributed())) return false;
        if (meetings.Distributed() && !meetings.Meet(true)) return false;
        char status[96];
        std::snprintf(status, sizeof status, "Running Climate Calculation (day %d of %d)..",
                      d - startDay + 1, dayCount);
        job.SetStatusText(status);
        run.BeginDay(d - startDay, dayCount);

        const double theta = NoonZenith(station.header, d);
        if (IsMissingRadiation(r.globalRad))
            r.globalRad = EstimateMissingRadiation(theta, r.precip);
        const RadiationSplit split =
            SplitGlobalRadiation(ComputeSolarNoon(station.header, d), r.globalRad);

        workers.RunTasks(static_cast<int>(bands.size()), [&](int worker, int task) {
            InterpolateBand(run, pool[static_cast<std::size_t>(worker)], s, d, r,
                            station.header.elevation, split,
                            bands[static_cast<std::size_t>(task)],
                            keepSlopeTerms ? &bandTerms[static_cast<std::size_t>(task)] : nullptr,
                            job);
        });
        for (ClimateWorker& w : pool)
            for (auto& writer : w.out) {
                const std::string path = writer.Path();
                if (!writer.Close()) run.Fail("cannot finish writing climate raster " + path + " (disk full?)");
            }
        if (run.Failed()) return false;
        if (!job.ShouldContinue())
            job.Fail("stopped by the user during day " + std::to_string(d) +
                     "; the climate rasters of that day are incomplete");
    }
    return job.ShouldContinue();
}

}  // namespace

long long& KeptSlopeTermsLimit() {
    // 16 bytes a pixel: 77 MB for 2000 x 2400 keeps them.
    static long long limit = 256LL << 20;
    return limit;
}

double EstimateMissingRadiation(double noonZenith, double precip) {
    const double wetOrDry = precip <= 0.0 ? 0.75 : 0.5;
    return 1370.0 * std::cos(noonZenith) * 0.707 * wetOrDry;
}

PixelClimate InterpolatePixel(const StationDay& r, double stationElevation,
                              const RadiationSplit& split, float elevation, float slope,
                              float aspect) {
    return InterpolatePixel(r, stationElevation, split, elevation, SlopeTermsOf(slope), aspect);
}

int RunClimateThread(Job& job) {
    PeerMeetings meetings(job);
    const JobFailureTexts texts{"not enough memory for the climate interpolation",
                                "the climate interpolation stopped"};
    return RunJobToItsEnd(job, texts, [&] {
        bool ok = InterpolateClimate(job, meetings);
        // Rank 0 alone writes the sidecars of a distributed job.
        if (job.sidecars && meetings.Leader())
            if (auto failed = WriteClimateSidecars(job.settings)) {
                job.Fail(*failed);
                ok = false;
            }
        // The last meeting: every rank's bands are written.
        if (ok && meetings.Distributed()) {
            ok = meetings.Meet(true);
            meetings.Close();
        }
        return ok;
    }, &meetings);
}

}  // namespace ostrel
