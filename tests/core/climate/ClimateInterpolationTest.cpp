/*
 * Checks the climate arithmetic first: conversion to int16 tenths, lapse rates from the station to
 * a pixel's elevation, and the radiation estimate for days without a measurement. A fixture then
 * writes a 3 x 4 terrain and a station file and runs the whole climate job through
 * RunClimateThread. Its tests compare the seven rasters per day with the formulas and check that
 * thread counts and band heights give identical output. They also cover progress and status texts,
 * a stop request, bad inputs, injected file faults and out-of-range station warnings. The last two
 * tests cover the settings checks and the creation of output directories.
 */
#include <gtest/gtest.h>

#include "PrivateTempDir.h"
#include "common/TestRasters.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

#include "jobs/Job.h"
#include "jobs/JobSettingsCheck.h"
#include "climate/ClimateInterpolation.h"
#include "project/OutputCatalogue.h"
#include "io/FileFaults.h"
#include "project/PathRoutines.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Traced from the cases: the value is multiplied by ten and truncated toward zero (12.39 gives
// 123.9, then 123), clamped to ±32767 (so -32768 is never produced), and NaN becomes -9999.
TEST(ClimateTenths, TruncatesTowardZeroAndSaturates) {
    const struct {
        double value;
        int16_t tenths;
    } cases[] = {
        {12.39, 123},   {-12.39, -123}, {-0.05, 0},          {0.0, 0},
        {3276.7, 32767}, {5000.0, 32767}, {-5000.0, -32767}, {-9999.0, -32767},
        {3276.69, 32766}, {3276.75, 32767}, {-3276.69, -32766}, {-3276.75, -32767},
        {std::numeric_limits<double>::infinity(), 32767},
        {-std::numeric_limits<double>::infinity(), -32767},
        {std::numeric_limits<double>::quiet_NaN(), -9999},
    };
    for (const auto& c : cases) EXPECT_EQ(ClimateTenths(c.value), c.tenths) << c.value;
}

TEST(ClimateInterpolation, LapseRatesAndMissingValues) {
    const StationDay day{200, 20.0, 10.0, 5.0, 2.0, 300.0, -3.0};
    const RadiationSplit split = SplitGlobalRadiation(
        ComputeSolarNoon({45, -75, 500, -75}, 200), day.globalRad);
    // The pixel lies 1000 m above the 500 m station, with slope 0 and aspect -1, so it is flat.
    // tmax falls 8 per km (20 to 12), while tmin and the dew point fall 1.25 per km (10 to 8.75, 5
    // to 3.75). Precipitation is unchanged, and a negative wind of -3 becomes -10.
    const PixelClimate above = InterpolatePixel(day, 500.0, split, 1500.0f, 0.0f, -1.0f);
    EXPECT_DOUBLE_EQ(above.tmax, 12.0);
    EXPECT_DOUBLE_EQ(above.tmin, 8.75);
    EXPECT_DOUBLE_EQ(above.dewPoint, 3.75);
    EXPECT_DOUBLE_EQ(above.precip, 2.0);
    EXPECT_DOUBLE_EQ(above.wind, -10.0);  // negative wind: -100 tenths
    EXPECT_DOUBLE_EQ(above.directRad, split.horizontalDirect);
    // 1000 m below the station the signs flip: 20 + 8 = 28, 10 + 1.25 = 11.25 and 5 + 1.25 = 6.25.
    const PixelClimate below = InterpolatePixel(day, 500.0, split, -500.0f, 0.0f, -1.0f);
    EXPECT_DOUBLE_EQ(below.tmax, 28.0);
    EXPECT_DOUBLE_EQ(below.tmin, 11.25);
    EXPECT_DOUBLE_EQ(below.dewPoint, 6.25);

    StationDay noDew = day;
    // 9999 marks a missing dew point, and the pixel then takes its own lapsed tmin (8.75) as the
    // dew point.
    noDew.dewPoint = 9999.0;
    EXPECT_DOUBLE_EQ(InterpolatePixel(noDew, 500.0, split, 1500.0f, 0, -1).dewPoint, 8.75);
}

TEST(ClimateInterpolation, MissingRadiationUsesTheCosineOfTheNoonZenith) {
    // The second argument is precipitation: any positive amount, even 0.1, lowers the factor from
    // 0.75 to 0.5.
    EXPECT_DOUBLE_EQ(EstimateMissingRadiation(0.5, 0.0), 1370.0 * std::cos(0.5) * 0.707 * 0.75);
    EXPECT_DOUBLE_EQ(EstimateMissingRadiation(0.5, 0.1), 1370.0 * std::cos(0.5) * 0.707 * 0.5);
}

// A 3 x 4 watershed: slopes facing every quadrant, flat pixels, no-data elevations.
class ClimateJob : public ::testing::Test {
public:
    static constexpr int kLines = 3, kPixels = 4;
    // 9998.9 lies just below the no-data test at 9999 and is still computed, while 9999 and 10000
    // are no-data. -900 lies below the 100 m station, so its temperatures rise.
    const std::vector<float> dem = {100, 1100, -900, 9998.9f, 9999, 10000, 2500, 0,
                                    100, 1600, 700,  3000};
    const std::vector<float> slope = {0, 20, 35, 10, 5, 5, 45, 0, 12, 30, 60, 25};
    // -1 marks a flat pixel, and 359.5 tests an aspect just short of a full turn.
    const std::vector<float> aspect = {-1, 0, 90, 180, 270, 45, 135, -1, 225, 315, 359.5f, 200};
    // Matches the first line written to station.txt; its 100 m elevation is the reference for
    // every dz below.
    const StationHeader header{46.5, -81.0, 100.0, -75.0};

    fs::path dir;
    ProjectSettings settings{};

    void SetUp() override {
        dir = testing::TestTempDir();
        WriteRaster("dem.bin", dem);
        WriteRaster("slope.bin", slope);
        WriteRaster("aspect.bin", aspect);
        // Day 199 lies before startDay and must be skipped. On day 201, 9999 marks a missing dew
        // point and radiation. On day 202 the radiation of -5 is also treated as missing, as the
        // expected values below show.
        WriteStation("199 1 1 0 1 0 1 1\n"                // before the run
                     "200 25.4 12.3 0 9.9 0 21000 3.5\n"  // measured
                     "201 18 9 0 9999 4.2 9999 -2\n"      // wet, no radiation, dew or wind
                     "202 22 8.5 0 6 0 -5 1\n");          // dry, no radiation
        settings = MakeStartupSettings();
        settings.startDay = 200;
        settings.endDay = 202;
        settings.lines = kLines;
        settings.pixels = kPixels;
        settings.horzResolution = settings.vertResolution = 30;
        settings.nppFactor = 1000;
        SetPathField(settings.demFile, (dir / "dem.bin").string());
        SetPathField(settings.slopeFile, (dir / "slope.bin").string());
        SetPathField(settings.aspectFile, (dir / "aspect.bin").string());
        SetPathField(settings.climateFile, (dir / "station.txt").string());
        SetPathField(settings.outputDir, (dir / "out").string());
        // BuildOutputTemplates reports success as true. CreateOutputDirectories returns an empty
        // result on success, and with false it creates only what the climate job needs.
        ASSERT_TRUE(BuildOutputTemplates(settings));
        ASSERT_FALSE(CreateOutputDirectories(settings, false));
    }
    // Removing the whole directory lets the looped tests call TearDown and SetUp again to get
    // fresh inputs for each case.
    void TearDown() override { fs::remove_all(dir); }

    void WriteRaster(const char* name, const std::vector<float>& values) {
        testing::WriteRaster((dir / name).string(), values);
    }
    void WriteStation(const std::string& days) {
        std::ofstream(dir / "station.txt") << "46.5 -81.0 100.0 -75.0\n" << days;
    }
    // Adds the day to the slot's template, as in the full-disk test where wind.bin becomes
    // wind200.bin.
    std::string OutputOf(int slot, int day) const {
        return BuildNumberedPath(PathField(settings.outputPaths[slot]), day);
    }
    // A raster must hold exactly lines x pixels int16 values: the peek demands the file ends right
    // after them.
    std::vector<int16_t> ReadOutput(int slot, int day) const {
        std::vector<int16_t> values(kLines * kPixels);
        std::ifstream f(OutputOf(slot, day), std::ios::binary);
        f.read(reinterpret_cast<char*>(values.data()), values.size() * 2);
        EXPECT_TRUE(f && f.peek() == EOF) << "size of " << OutputOf(slot, day);
        return values;
    }
    // Settings are copied at call time, so changes made by a test after SetUp take effect. The
    // result is 0 on success and 1 on failure.
    int Run(Job& job) {
        job.jobKind = kJobClimate;
        job.settings = settings;
        job.Begin();
        return RunClimateThread(job);
    }
};

TEST_F(ClimateJob, RastersOfThreeDaysFollowTheFormulas) {
    Job job;
    ASSERT_EQ(Run(job), 0) << job.FailureReason();
    EXPECT_EQ(job.succeeded.load(), 1);
    EXPECT_EQ(job.StatusText(), "Successful Completion!");

    struct Station {
        double tmax, tmin, dew, precip, rad, wind;
    };
    // Day 200 turns its measured 21000 into a flux by multiplying by 1000 and dividing by 0.85 x
    // day length x 3600. Days 201 and 202 use the noon-zenith estimate, with the wet factor 0.5
    // (4.2 of rain) or the dry factor 0.75.
    const Station days[] = {
        {25.4, 12.3, 9.9, 0, 21000 * 1000 / (0.85 * DayLength(header, 200) * 3600), 3.5},
        {18, 9, 9999, 4.2, 1370.0 * std::cos(NoonZenith(header, 201)) * 0.707 * 0.5, -2},
        {22, 8.5, 6, 0, 1370.0 * std::cos(NoonZenith(header, 202)) * 0.707 * 0.75, 1},
    };
    for (int d = 200; d <= 202; ++d) {
        const Station& st = days[d - 200];
        const auto& slots = kClimateSlot;
        // The expected array below follows this slot order: direct, diffuse, tmin, tmax, precip,
        // dew point, wind.
        std::vector<int16_t> got[7];
        for (int k = 0; k < 7; ++k) got[k] = ReadOutput(slots[k], d);
        for (int i = 0; i < kLines * kPixels; ++i) {
            SCOPED_TRACE(::testing::Message() << "day " << d << " pixel " << i);
            // Pixels at 9999 or above are no-data and hold -9999 in all seven rasters.
            if (dem[i] >= 9999.0f) {
                for (int k = 0; k < 7; ++k) EXPECT_EQ(got[k][i], -9999);
                continue;
            }
            // For example, dem 1100 gives dz 1000, so the day 200 tmax is 25.4 - 8 = 17.4, which
            // is 174 tenths.
            const double dz = static_cast<double>(dem[i]) - 100.0;
            double direct, diffuse;
            SlopeRadiation(header, d, slope[i], aspect[i], st.rad, direct, diffuse);
            const double tmin = st.tmin - 1.25 * dz / 1000;
            const double expected[7] = {direct,
                                        diffuse,
                                        tmin,
                                        st.tmax - 8.0 * dz / 1000,
                                        st.precip,
                                        st.dew == 9999 ? tmin : st.dew - 1.25 * dz / 1000,
                                        st.wind < 0 ? -10.0 : st.wind};
            // Truncation toward zero matches ClimateTenths, so -10 wind gives -100, not -101.
            for (int k = 0; k < 7; ++k)
                EXPECT_EQ(got[k][i], static_cast<int16_t>(std::trunc(10 * expected[k]))) << k;
        }
    }
    // Spot checks a reader can follow: the station pixel of day 200 has the station's values.
    EXPECT_EQ(ReadOutput(kSlotTmax, 200)[0], 254);
    // Pixel 0 lies at the station's 100 m, so dz is 0 and it takes the station values unchanged.
    EXPECT_EQ(ReadOutput(kSlotTmin, 200)[0], 123);
    EXPECT_EQ(ReadOutput(kSlotWind, 201)[0], -100);
    // Pixel 1 on day 201 has no dew point measurement, so its dew point equals its lapsed tmin.
    EXPECT_EQ(ReadOutput(kSlotDewPoint, 201)[1], ReadOutput(kSlotTmin, 201)[1]);
}

TEST_F(ClimateJob, RastersAreTheSameForEveryThreadCountAndBandHeight) {
    // Bands of one and two lines over the three lines, taken by two and three threads; the
    // slope terms kept from the first day or computed every day.
    const int slots[] = {kSlotRadDirect, kSlotRadDiffuse, kSlotTmin, kSlotTmax,
                         kSlotPrecip,    kSlotDewPoint,   kSlotWind};
    struct Case {
        int threads, bandLines;
        bool keepSlopeTerms;
    };
    const long long limit = KeptSlopeTermsLimit();
    std::vector<std::vector<int16_t>> reference;
    for (const Case& c : {Case{1, 0, true}, Case{2, 1, true}, Case{3, 2, true}, Case{1, 0, false},
                          Case{2, 1, false}}) {
        // KeptSlopeTermsLimit returns a settable reference, and 0 forces the slope terms to be
        // recomputed every day. The limit is restored before the ASSERT so a failure cannot leave
        // 0 for later tests.
        KeptSlopeTermsLimit() = c.keepSlopeTerms ? limit : 0;
        Job job;
        job.threads = c.threads;
        job.bandLines = c.bandLines;
        const int status = Run(job);
        KeptSlopeTermsLimit() = limit;
        ASSERT_EQ(status, 0) << job.FailureReason();
        std::vector<std::vector<int16_t>> rasters;
        for (int day = 200; day <= 202; ++day)
            for (int slot : slots) rasters.push_back(ReadOutput(slot, day));
        // The first case (one thread, bandLines 0, terms kept) becomes the reference for the
        // others.
        if (reference.empty()) reference = rasters;
        EXPECT_EQ(rasters, reference) << c.threads << " threads, bands of " << c.bandLines
                                      << (c.keepSlopeTerms ? ", slope terms kept" : "");
    }
}

TEST_F(ClimateJob, StatusTextsAndProgressPerDay) {
    struct Sink : JobSink {
        std::vector<std::string> texts;
        std::vector<int> positions;
        void OnProgress(int p, const std::string&) override { positions.push_back(p); }
        void OnStatusText(const std::string& t) override { texts.push_back(t); }
        void OnFinish(bool, const std::string&, const std::string&) override {}
    } sink;
    Job job;
    job.SetSink(&sink);
    // Nine line steps over three days at 100/9 each, truncated: 11, 22, 33 and so on up to 100.
    // Each day's first report repeats the previous day's end (33, 66), and Finish adds a final
    // 100.
    ASSERT_EQ(Run(job), 0);
    EXPECT_EQ(sink.texts, (std::vector<std::string>{
                              "Running Climate Calculation (day 1 of 3)..",
                              "Running Climate Calculation (day 2 of 3)..",
                              "Running Climate Calculation (day 3 of 3)..",
                          }));
    // Each day's lines cover its third of the bar, starting where the day begins, so the
    // percentage agrees with "day N of 3" beside it; then Finish's full bar.
    EXPECT_EQ(sink.positions,
              (std::vector<int>{0, 11, 22, 33, 33, 44, 55, 66, 66, 77, 88, 100, 100}));
}

TEST_F(ClimateJob, StopRequestedDuringTheFirstDayFailsTheJob) {
    struct StopOnFirstLine : JobSink {
        Job* job = nullptr;
        void OnProgress(int, const std::string& caption) override {
            // Stops at the first progress report that carries a caption; the file sizes below show
            // that exactly one line had been written by then.
            if (!caption.empty()) job->RequestStop();
        }
        void OnStatusText(const std::string&) override {}
        void OnFinish(bool, const std::string&, const std::string&) override {}
    } sink;
    Job job;
    sink.job = &job;
    job.SetSink(&sink);
    EXPECT_EQ(Run(job), 1);
    EXPECT_EQ(job.StatusText(), "Failure To Complete!");
    EXPECT_NE(job.FailureReason().find("stopped by the user during day 200"), std::string::npos);
    // The day in progress keeps the line finished before the stop, in all seven rasters;
    // no later day is started.
    for (int slot : {kSlotRadDirect, kSlotRadDiffuse, kSlotTmin, kSlotTmax, kSlotPrecip,
                     kSlotDewPoint, kSlotWind}) {
        EXPECT_EQ(fs::file_size(OutputOf(slot, 200)), kPixels * sizeof(int16_t)) << slot;
        EXPECT_FALSE(fs::exists(OutputOf(slot, 201))) << slot;
    }
}

TEST_F(ClimateJob, BadInputsFailWithTheirReason) {
    struct Case {
        const char* what;
        std::function<void(ClimateJob&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"missing DEM", [](ClimateJob& t) { fs::remove(t.dir / "dem.bin"); },
         "elevation raster"},
        {"short aspect", [](ClimateJob& t) { fs::resize_file(t.dir / "aspect.bin", 47); },
         "aspect raster"},
        {"station short of days", [](ClimateJob& t) { t.WriteStation("200 1 1 0 1 0 1 1\n"); },
         "no line for day 201"},
        {"invalid record", [](ClimateJob& t) { t.settings.endDay = 199; }, "endDay is 199"},
        {"missing climate directory", [](ClimateJob& t) { fs::remove_all(t.dir / "out"); },
         "does not exist"},
        {"NaN elevation",
         [](ClimateJob& t) {
             auto dem = t.dem;
             // Index 6 is the second line's third pixel (6 = 1 x 4 + 2), as the reason reports it
             // in 1-based numbers.
             dem[6] = std::numeric_limits<float>::quiet_NaN();
             t.WriteRaster("dem.bin", dem);
         },
         "dem.bin: line 2, pixel 3 holds NaN"},
        {"infinite slope",
         [](ClimateJob& t) {
             auto slope = t.slope;
             // Index 11 is the last pixel of the third line.
             slope[11] = std::numeric_limits<float>::infinity();
             t.WriteRaster("slope.bin", slope);
         },
         "slope.bin: line 3, pixel 4 holds inf"},
        {"station file is a directory",
         [](ClimateJob& t) {
             fs::remove(t.dir / "station.txt");
             fs::create_directories(t.dir / "station.txt");
         },
         "is a directory"},
        {"station file is a device",
         [](ClimateJob& t) { SetPathField(t.settings.climateFile, "/dev/zero"); },
         "/dev/zero is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a different input, so every case starts again from fresh files and
        // settings.
        TearDown();
        SetUp();
        c.spoil(*this);
        Job job;
        EXPECT_EQ(Run(job), 1);
        EXPECT_EQ(job.succeeded.load(), 0);
        EXPECT_NE(job.FailureReason().find(c.reason), std::string::npos) << job.FailureReason();
        // Input problems are found before any climate raster is written.
        EXPECT_FALSE(fs::exists(OutputOf(kSlotRadDirect, 200)));
    }
}

TEST_F(ClimateJob, UnwritableOutputFails) {
    // A directory where the first day's raster should go cannot be opened for writing, even
    // by root (for whom permission bits would not block the write).
    fs::create_directories(OutputOf(kSlotRadDirect, 200));
    Job job;
    EXPECT_EQ(Run(job), 1);
    EXPECT_NE(job.FailureReason().find("cannot create climate raster"), std::string::npos)
        << job.FailureReason();
}

TEST_F(ClimateJob, FullDiskIsAFailure) {
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    // The wind raster of day 200 is a link to the always-full device.
    fs::create_directories(dir / "full");
    fs::create_symlink("/dev/full", dir / "full" / "wind200.bin");
    // The template wind.bin is numbered to wind200.bin, which is the link to the full device.
    SetPathField(settings.outputPaths[kSlotWind], (dir / "full" / "wind.bin").string());
    Job job;
    EXPECT_EQ(Run(job), 1);
    EXPECT_NE(job.FailureReason().find("disk full"), std::string::npos) << job.FailureReason();
}

// Failures of the file layer at chosen points: the job fails with the file named, the
// rasters of the days before stay whole, and the next run succeeds.
TEST_F(ClimateJob, FileFaultsFailTheJobAndTheNextRunSucceeds) {
    const struct {
        const char* what;
        FileOperation operation;
        const char* pathPart;
        const char* reason;
    } cases[] = {
        {"terrain cannot be opened", FileOperation::Open, "dem.bin", "cannot open elevation raster"},
        {"station cannot be opened", FileOperation::Open, "station.txt", "cannot open station file"},
        {"short read of the terrain", FileOperation::Read, "aspect.bin", "short read of the terrain"},
        {"raster cannot be created", FileOperation::Create, "Climate_Tm201", "Climate_Tm201"},
        {"disk full", FileOperation::Write, "Climate_Prec201", "Climate_Prec201"},
    };
    // 12 pixels x 2 bytes = 24 bytes per complete raster.
    const std::size_t bytes = kLines * kPixels * sizeof(int16_t);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::string part = c.pathPart;
        const FileOperation operation = c.operation;
        SetFileFaultHook([operation, part](FileOperation op, const std::string& path) {
            return op == operation && path.find(part) != std::string::npos;
        });
        Job failed;
        const int status = Run(failed);
        SetFileFaultHook({});
        EXPECT_EQ(status, 1);
        EXPECT_EQ(failed.succeeded.load(), 0);
        EXPECT_EQ(failed.StatusText(), "Failure To Complete!");
        EXPECT_NE(failed.FailureReason().find(c.reason), std::string::npos) << failed.FailureReason();
        // Faults on day 201 files come after day 200 has finished, so that day's rasters must be
        // complete.
        if (std::string(c.pathPart).find("201") != std::string::npos) {
            for (int slot : {kSlotTmax, kSlotPrecip, kSlotWind})
                EXPECT_EQ(fs::file_size(OutputOf(slot, 200)), bytes);
        }
        Job next;
        // The hook is cleared, so a rerun over the same directory must succeed.
        EXPECT_EQ(Run(next), 0) << next.FailureReason();
    }
}

// A station value far outside nature (a typo such as 500 for 50.0) does not stop the job;
// it is named with its line and day in the job's warnings and status.
TEST_F(ClimateJob, StationValuesFarOutsideNatureAreWarnedAbout) {
    WriteStation("200 25.4 12.3 0 9.9 0 21000 3.5\n"
                 "201 500 9 0 9999 4.2 9999 -2\n"
                 "202 22 8.5 0 6 1e30 -5 1\n");
    struct Sink : JobSink {
        std::vector<std::string> texts;
        void OnProgress(int, const std::string&) override {}
        void OnStatusText(const std::string& text) override { texts.push_back(text); }
        void OnFinish(bool, const std::string&, const std::string&) override {}
    } sink;
    Job job;
    job.SetSink(&sink);
    ASSERT_EQ(Run(job), 0) << job.FailureReason();
    const auto warnings = job.Warnings();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("line 3: day 201: the maximum temperature 500 is far outside nature"),
              std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("day 202: the precipitation 1e+30"), std::string::npos) << warnings[1];
    // Each warning also reaches the sink once as a status text with the "Warning: " prefix.
    EXPECT_EQ(std::count(sink.texts.begin(), sink.texts.end(), "Warning: " + warnings[0]), 1);
}

TEST(JobSettingsCheck, RefusesImpossibleRecords) {
    ProjectSettings s = MakeStartupSettings();
    s.lines = 10;
    s.pixels = 20;
    s.startDay = 1;
    s.endDay = 366;
    s.horzResolution = s.vertResolution = 30;
    s.nppFactor = 1;
    // The baseline passes, so each case below fails only because of its one change.
    EXPECT_FALSE(CheckJobRecordValues(s));
    const struct {
        void (*spoil)(ProjectSettings&);
        const char* reason;
    } cases[] = {
        {[](ProjectSettings& r) { r.lines = 0; }, "lines is 0"},
        {[](ProjectSettings& r) { r.lines = 4801; }, "lines is 4801"},
        {[](ProjectSettings& r) { r.pixels = 5701; }, "pixels is 5701"},
        {[](ProjectSettings& r) { r.startDay = 0; }, "startDay is 0"},
        {[](ProjectSettings& r) { r.endDay = 367; }, "endDay is 367"},
        {[](ProjectSettings& r) { r.startDay = 200, r.endDay = 100; }, "endDay is 100"},
        {[](ProjectSettings& r) { r.vertResolution = 0; }, "vertResolution is 0"},
        {[](ProjectSettings& r) { r.nppFactor = 0; }, "nppFactor is 0"},
        {[](ProjectSettings& r) { r.initSnowSwe = INFINITY; }, "initSnowSwe is inf"},
        {[](ProjectSettings& r) { r.lrLongitude = -INFINITY; }, "lrLongitude is -inf"},
        {[](ProjectSettings& r) { r.soilTextures[11].ksVertical = NAN; },
         "soilTextures[11].ksVertical is nan"},
        {[](ProjectSettings& r) { r.vegParams[35][8] = NAN; }, "vegParams.Other."},
    };
    for (const auto& c : cases) {
        ProjectSettings bad = s;
        c.spoil(bad);
        const auto reason = CheckJobRecordValues(bad);
        ASSERT_TRUE(reason) << c.reason;
        EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
        // The full check also refuses the bad record, even when asked to cover both jobs.
        EXPECT_TRUE(CheckJobSettings(bad, true));
    }
    // Without an output directory neither job may start.
    EXPECT_NE(CheckJobSettings(s, false)->find("empty"), std::string::npos);
    EXPECT_NE(CheckJobSettings(s, true)->find("empty"), std::string::npos);
}

TEST(JobSettingsCheck, CreatesTheSubdirectoriesARunNeeds) {
    ProjectSettings s = MakeStartupSettings();
    s.lines = s.pixels = s.startDay = s.endDay = s.nppFactor = 1;
    s.horzResolution = s.vertResolution = 1;
    const fs::path out = testing::TestTempDir() / "out";
    SetPathField(s.outputDir, out.string());
    ASSERT_TRUE(BuildOutputTemplates(s));
    // The templates are built but no directory exists yet, so the check reports it.
    EXPECT_NE(CheckJobSettings(s, true)->find("does not exist"), std::string::npos);
    // With false only the climate directory is made, so the check for both jobs keeps failing
    // until the call with true.
    EXPECT_FALSE(CreateOutputDirectories(s, false));
    EXPECT_FALSE(CheckJobSettings(s, false));  // the climate job only needs climate/
    EXPECT_TRUE(CheckJobSettings(s, true));
    EXPECT_FALSE(CreateOutputDirectories(s, true));
    EXPECT_FALSE(CheckJobSettings(s, true));
    // The call with true must have created every listed subdirectory.
    for (const auto& sub : OutputSubdirectories()) EXPECT_TRUE(fs::is_directory(out / sub));
    fs::remove_all(out);
}

}  // namespace
}  // namespace ostrel
