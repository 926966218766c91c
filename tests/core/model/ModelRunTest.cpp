// End-to-end runs of the model on small grids: the file tree, fill values, retention, annual
// totals, cancel, overwrite, determinism (also across thread counts) and bad input. Values
// computed by the process routines are checked only through what the driver guarantees
// about them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "ModelRunFixture.h"
#include "jobs/Job.h"
#include "model/ModelRun.h"
#include "io/FileFaults.h"

namespace ostrel {
namespace {

using testing::ReadRaster;
using testing::RunProject;
using testing::WriteRaster;
namespace fs = std::filesystem;

// Records what a front end would see.
struct RecordingSink : JobSink {
    std::vector<std::string> texts;
    std::vector<int> positions;
    int finishes = 0;
    bool ok = false;
    std::function<void(const std::string&)> onText;
    std::function<void(int)> onProgress;
    void OnProgress(int position, const std::string&) override {
        positions.push_back(position);
        if (onProgress) onProgress(position);
    }
    void OnStatusText(const std::string& text) override {
        texts.push_back(text);
        if (onText) onText(text);
    }
    void OnFinish(bool success, const std::string&, const std::string&) override {
        ++finishes;
        ok = success;
    }
};

struct RunResult {
    int status;
    bool ok;
    std::string reason;
};

RunResult RunModel(const ProjectSettings& settings, RecordingSink* sink = nullptr, int threads = 0,
                   int bandLines = 0) {
    Job job;
    job.jobKind = kJobModelRun;
    job.settings = settings;
    job.threads = threads;
    job.bandLines = bandLines;
    RecordingSink local;
    RecordingSink& use = sink ? *sink : local;
    job.SetSink(&use);
    job.Begin();
    const int status = RunModelThread(job);
    EXPECT_EQ(use.finishes, 1);
    return {status, job.succeeded.load() == 1, job.FailureReason()};
}

// Replaces one value of a float32 raster.
void Poke(const std::string& path, int index, float value) {
    auto values = ReadRaster<float>(path);
    values.at(index) = value;
    WriteRaster(path, values);
}

std::uintmax_t Size(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

TEST(ModelRun, WritesTheFileTreeWithFillsAtInactivePixels) {
    RunProject p("tree", 3, 4, 100, 101);
    // Land cover 0, mask 0 and mask 1 pixels.
    auto lc = ReadRaster<uint8_t>(PathField(p.s.landCoverFile));
    auto mask = ReadRaster<uint8_t>(PathField(p.s.watershedFile));
    lc[1] = 0;
    mask[2] = 0;
    mask[3] = 1;
    WriteRaster(PathField(p.s.landCoverFile), lc);
    WriteRaster(PathField(p.s.watershedFile), mask);
    p.s.saveTotalGpp = p.s.saveTotalNpp = p.s.saveTotalNep = p.s.saveTotalEt = 1;

    RecordingSink sink;
    const RunResult r = RunModel(p.s, &sink);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.status, 0);

    const std::uintmax_t bytes = p.cells() * sizeof(float);
    for (int slot : {kSlotMaxDepthZ, kSlotK0DecayM, kSlotSoilB, kSlotSatSuction, kSlotSatKv, kSlotSatKh})
        EXPECT_EQ(Size(p.Template(slot)), bytes) << p.Template(slot);
    for (int slot : {kSlotGpp, kSlotNpp, kSlotNep, kSlotEt})
        EXPECT_EQ(Size(TotalFileName(p.Template(slot))), bytes);
    for (int slot = 5; slot <= 77; ++slot) {
        if (slot == kSlotConductance || slot == kSlotDewPoint || slot == kSlotWind ||
            (slot >= kSlotMaxDepthZ && slot <= kSlotSatKh))
            continue;
        for (int day = 99; day <= 101; ++day) {
            const bool state = (slot >= 6 && slot <= 38) || (slot >= 71);
            if (day == 99 && !state) continue;
            EXPECT_EQ(Size(p.DayFile(slot, day)), bytes) << p.DayFile(slot, day);
        }
    }
    EXPECT_FALSE(fs::exists(p.DayFile(kSlotGpp, 99)));
    EXPECT_EQ(p.DayFile(kSlotSurfaceTemp, 100), (p.dir / "out/soiltemp/Surface_Temp-100.bin").string());
    EXPECT_EQ(p.DayFile(kSlotSoilTempFirst, 99), (p.dir / "out/soiltemp/ST_Lyr1_99.bin").string());

    for (int day = 100; day <= 101; ++day) {
        for (int slot : {kSlotGpp, kSlotNpp, kSlotRa, kSlotRh, kSlotEt, kSlotUt}) {
            auto v = ReadRaster<float>(p.DayFile(slot, day));
            EXPECT_EQ(v[1], -999.0f);
            EXPECT_EQ(v[2], -999.0f);
            if (slot == kSlotUt) {
                EXPECT_EQ(v[0], 0.0f);
                EXPECT_EQ(v[3], 0.0f);  // mask 1 is active
            }
        }
        for (int slot : {kSlotCanopyEvap, kSlotTranspUnsat, kSlotTranspSat, kSlotCanopyIntercepted,
                         kSlotLitterEvap, kSlotMossTransp, kSlotSoilEvap, kSlotNetRadiation,
                         kSlotSensibleHeat, kSlotLatentHeat, kSlotSnowSwe, kSlotSnowDepth,
                         kSlotSnowDensity, kSlotWaterIn}) {
            auto v = ReadRaster<float>(p.DayFile(slot, day));
            EXPECT_EQ(v[1], -99.0f) << p.DayFile(slot, day);
            EXPECT_EQ(v[2], -99.0f) << p.DayFile(slot, day);
            EXPECT_NE(v[3], -99.0f) << p.DayFile(slot, day);
        }
    }
    // The initial state comes from the inputs and the table.
    auto n99 = ReadRaster<float>(p.DayFile(kSlotNitrogen, 99));
    EXPECT_EQ(n99[0], 0.013f);
    auto wt99 = ReadRaster<float>(p.DayFile(kSlotWaterTable, 99));
    EXPECT_EQ(wt99[2], 1.0f);  // outside the mask: fallback state
    EXPECT_EQ(wt99[0], ReadRaster<float>(PathField(p.s.initWaterTableFile))[0]);
    auto depth99 = ReadRaster<float>(p.DayFile(kSlotSnowDepth, 99));
    EXPECT_EQ(depth99[5], float(0.05f * 1000.0 / 250.0f));

    const std::vector<std::string> expectedTexts = {
        "Creating initial Soil Data input file..",
        "Running Ecophysiology and Photosynthesis (day 1 of 2)",
        "Now Hydrological and Biogeochemical Part (day 1 of 2)..",
        "Running Ecophysiology and Photosynthesis (day 2 of 2)",
        "Now Hydrological and Biogeochemical Part (day 2 of 2)..",
    };
    // The classes whose allocation the conserving rules rebalance are named in warnings
    // (tested with the soil carbon step); the run's own texts come in this order.
    std::vector<std::string> texts = sink.texts;
    std::erase_if(texts, [](const std::string& t) { return t.rfind("Warning: land cover ", 0) == 0; });
    EXPECT_EQ(texts, expectedTexts);
    // Three lines per pass: the initial state's pass fills the bar on its own (33, 66, 100);
    // then each phase of a day covers its quarter of the two days, starting where it begins,
    // so the percentage agrees with "day N of 2" beside it; then Finish's full bar.
    EXPECT_EQ(sink.positions, (std::vector<int>{33, 66, 100, 0, 8, 16, 25, 25, 33, 41, 50, 50, 58,
                                                 66, 75, 75, 83, 91, 100, 100}));
}

TEST(ModelRun, RetentionKeepsTheSelectedDays) {
    RunProject p("retention", 2, 3, 100, 108);
    p.s.canopyEvapInterval = 0;
    p.s.runoffTotalInterval = 1;
    p.s.baseflowInterval = 7;
    p.s.waterTableInterval = 0;
    p.s.satDeficitInterval = 7;
    p.s.unsatStorageInterval = 1;
    const RunResult r = RunModel(p.s);
    ASSERT_TRUE(r.ok) << r.reason;

    auto kept = [&](int slot) {
        std::set<int> days;
        for (int d = 98; d <= 110; ++d)
            if (fs::exists(p.DayFile(slot, d))) days.insert(d);
        return days;
    };
    EXPECT_EQ(kept(kSlotCanopyEvap), std::set<int>{});
    EXPECT_EQ(kept(kSlotRunoffTotal), (std::set<int>{100, 101, 102, 103, 104, 105, 106, 107, 108}));
    EXPECT_EQ(kept(kSlotBaseflow), (std::set<int>{100, 107}));
    EXPECT_EQ(kept(kSlotWaterTable), std::set<int>{108});
    EXPECT_EQ(kept(kSlotSatDeficit), (std::set<int>{99, 106, 108}));
    EXPECT_EQ(kept(kSlotUnsatStorage).size(), 10u);
    EXPECT_EQ(kept(kSlotGpp).size(), 9u);  // never deleted
    EXPECT_EQ(kept(kSlotSnowDepth).size(), 10u);
}

TEST(ModelRun, TotalsAreSumsOfTheDailyFilesByTheirRules) {
    RunProject p("totals", 3, 3, 10, 13);
    auto lc = ReadRaster<uint8_t>(PathField(p.s.landCoverFile));
    lc[4] = 0;
    WriteRaster(PathField(p.s.landCoverFile), lc);
    p.s.saveTotalGpp = p.s.saveTotalNpp = p.s.saveTotalNep = p.s.saveTotalEt = 1;
    const RunResult r = RunModel(p.s);
    ASSERT_TRUE(r.ok) << r.reason;
    for (int slot : {kSlotGpp, kSlotNpp, kSlotNep, kSlotEt}) {
        std::vector<float> sum(p.cells(), 0.0f);
        for (int day = 10; day <= 13; ++day) {
            auto v = ReadRaster<float>(p.DayFile(slot, day));
            for (int i = 0; i < p.cells(); ++i)
                if (slot == kSlotEt || v[i] > -50.0f) sum[i] += v[i];
        }
        auto total = ReadRaster<float>(TotalFileName(p.Template(slot)));
        ASSERT_EQ(total.size(), sum.size());
        EXPECT_EQ(std::memcmp(total.data(), sum.data(), sum.size() * sizeof(float)), 0) << slot;
    }
    // ET adds the inactive fill every day; GPP leaves it out.
    EXPECT_EQ(ReadRaster<float>(TotalFileName(p.Template(kSlotEt)))[4], -999.0f * 4);
    EXPECT_EQ(ReadRaster<float>(TotalFileName(p.Template(kSlotGpp)))[4], 0.0f);
}

TEST(ModelRun, CancelDuringADayLeavesThePreviousDayComplete) {
    RunProject p("cancel", 4, 3, 50, 53);
    p.s.saveTotalGpp = 1;
    p.s.canopyEvapInterval = 0;
    Job job;
    job.settings = p.s;
    RecordingSink sink;
    sink.onText = [&](const std::string& t) {
        if (t == "Now Hydrological and Biogeochemical Part (day 2 of 4)..") job.RequestStop();
    };
    job.SetSink(&sink);
    job.Begin();
    EXPECT_EQ(RunModelThread(job), 1);
    EXPECT_EQ(sink.finishes, 1);
    EXPECT_FALSE(sink.ok);
    EXPECT_NE(job.FailureReason().find("cancel"), std::string::npos) << job.FailureReason();

    const std::uintmax_t bytes = p.cells() * sizeof(float);
    for (int slot : std::initializer_list<int>{kSlotWaterTable, kSlotNitrogen, kSlotSoilTempFirst + 5, kSlotSnowSwe, kSlotPondWater})
        EXPECT_EQ(Size(p.DayFile(slot, 50)), bytes) << p.DayFile(slot, 50);
    EXPECT_EQ(Size(p.DayFile(kSlotNep, 50)), bytes);
    // Day 51 stopped before its soil phase: its soil state is empty, its canopy files full.
    EXPECT_EQ(Size(p.DayFile(kSlotNitrogen, 51)), 0u);
    EXPECT_EQ(Size(p.DayFile(kSlotGpp, 51)), bytes);
    // The cancelled day deleted nothing (the state of day 50 stays whole for a resumed run).
    EXPECT_TRUE(fs::exists(p.DayFile(kSlotGpp, 50)));
    EXPECT_TRUE(fs::exists(p.DayFile(kSlotCanopyEvap, 51)));
    EXPECT_FALSE(fs::exists(p.DayFile(kSlotGpp, 52)));
    // A run that did not complete writes no total.
    EXPECT_FALSE(fs::exists(TotalFileName(p.Template(kSlotGpp))));
    EXPECT_EQ(sink.texts.back(), "Now Hydrological and Biogeochemical Part (day 2 of 4)..");
}

TEST(ModelRun, ACancelledRunKeepsTheTotalsOfTheLastCompleteRun) {
    // With derived textures too: a cancelled derivation is not a failure of the run.
    for (bool pedotransfer : {false, true}) {
        RunProject p(pedotransfer ? "precancel_pedo" : "precancel", 2, 2, 5, 6);
        std::vector<float> sand(4, 40.0f), silt(4, 40.0f), clay(4, 20.0f), om(4, 1.0f);
        p.Input("sand.bin", sand, p.s.sandFile);
        p.Input("silt.bin", silt, p.s.siltFile);
        p.Input("clay.bin", clay, p.s.clayFile);
        p.Input("om.bin", om, p.s.organicMatterFile);
        p.s.usePedotransfer = pedotransfer;
        p.s.saveTotalGpp = p.s.saveTotalEt = 1;
        ASSERT_TRUE(RunModel(p.s).ok);
        const std::string gpp = TotalFileName(p.Template(kSlotGpp));
        const std::string et = TotalFileName(p.Template(kSlotEt));
        const std::string gppBefore = testing::ReadBytes(gpp), etBefore = testing::ReadBytes(et);
        // Day 6 of the first run is gone: a sum over what is left would differ.
        fs::remove(p.DayFile(kSlotGpp, 6));

        Job job;
        job.settings = p.s;
        RecordingSink sink;
        job.SetSink(&sink);
        job.Begin();
        job.RequestStop();
        EXPECT_EQ(RunModelThread(job), 1);
        EXPECT_EQ(sink.finishes, 1);
        EXPECT_FALSE(sink.ok);
        EXPECT_EQ(job.FailureReason().rfind("cancelled", 0), 0u) << job.FailureReason();
        EXPECT_EQ(testing::ReadBytes(gpp), gppBefore) << pedotransfer;
        EXPECT_EQ(testing::ReadBytes(et), etBefore) << pedotransfer;
    }
}

TEST(ModelRun, AFailedDayDeletesNothing) {
    // Day 31 cannot create its NEP raster: the water table of day 30 is the last complete
    // state and stays, although the interval of 2 would release it at the end of day 31.
    RunProject p("faileddayretention", 2, 2, 30, 32);
    p.s.waterTableInterval = 2;
    fs::create_directories(p.DayFile(kSlotNep, 31));
    EXPECT_FALSE(RunModel(p.s).ok);
    EXPECT_EQ(Size(p.DayFile(kSlotWaterTable, 30)), p.cells() * sizeof(float));
}

TEST(ModelRun, RepeatedRunsGiveIdenticalFilesAndOverwriteOldOnes) {
    RunProject p("repeat", 3, 5, 200, 202);
    p.s.saveTotalNpp = 1;
    ASSERT_TRUE(RunModel(p.s).ok);
    const auto first = p.Snapshot();
    // Leftovers of another run: a longer state file, one of the grid's size (overwritten in
    // place, every byte of it) and a stale total.
    WriteRaster(p.DayFile(kSlotNitrogen, 201), std::vector<float>(100, 7.0f));
    WriteRaster(p.DayFile(kSlotNitrogen, 202), std::vector<float>(15, 7.0f));
    WriteRaster(TotalFileName(p.Template(kSlotNpp)), std::vector<float>(3, 1.0f));
    ASSERT_TRUE(RunModel(p.s).ok);
    const auto second = p.Snapshot();
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [path, bytes] : first) EXPECT_TRUE(second.at(path) == bytes) << path;
}

TEST(ModelRun, EveryOutputByteIsTheSameForEveryThreadCountAndBandHeight) {
    // 5 lines of 11 pixels (more than the thread counts, and no count divides them), four
    // days, several classes, pixels masked out, land cover 0 and an elevation void. Bands of
    // 2 and 3 lines do not divide the 5 lines either: a band starts below a line whose
    // lateral-flow marks it must work out itself, and a band of one line ends the grid.
    struct Case {
        int threads;
        int bandLines;
    };
    std::map<std::string, std::string> reference;
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{1, 2}, Case{2, 2}, Case{3, 3}}) {
        const int threads = c.threads;
        const std::string name = std::to_string(threads) + " threads, bands of " + std::to_string(c.bandLines);
        RunProject p("threads" + std::to_string(threads) + "_" + std::to_string(c.bandLines), 5, 11, 150, 153);
        auto lc = ReadRaster<uint8_t>(PathField(p.s.landCoverFile));
        auto mask = ReadRaster<uint8_t>(PathField(p.s.watershedFile));
        auto dem = ReadRaster<float>(PathField(p.s.demFile));
        for (int i : {0, 5, 12, 20, 21, 32, 43, 54}) mask[i] = 0;
        for (int i : {3, 16, 38}) lc[i] = 0;
        dem[27] = 9999.0f;
        WriteRaster(PathField(p.s.landCoverFile), lc);
        WriteRaster(PathField(p.s.watershedFile), mask);
        WriteRaster(PathField(p.s.demFile), dem);
        p.s.saveTotalGpp = p.s.saveTotalNpp = p.s.saveTotalNep = p.s.saveTotalEt = 1;

        const RunResult r = RunModel(p.s, nullptr, threads, c.bandLines);
        ASSERT_TRUE(r.ok) << name << ": " << r.reason;
        std::map<std::string, std::string> files;
        for (auto& [path, bytes] : p.Snapshot())
            files[fs::relative(path, p.dir).string()] = std::move(bytes);
        if (reference.empty()) {
            reference = std::move(files);
            ASSERT_GT(reference.size(), 100u);
            continue;
        }
        ASSERT_EQ(files.size(), reference.size()) << name;
        for (const auto& [path, bytes] : reference) {
            ASSERT_TRUE(files.count(path)) << path;
            EXPECT_TRUE(files.at(path) == bytes) << name << ": " << path;
        }
    }
}

TEST(ModelRun, OneAndTwoLineGridsRun) {
    for (int lines : {1, 2}) {
        RunProject p("lines" + std::to_string(lines), lines, 4, 1, 2);
        const RunResult r = RunModel(p.s);
        EXPECT_TRUE(r.ok) << lines << ": " << r.reason;
        EXPECT_EQ(Size(p.DayFile(kSlotWaterTable, 2)), p.cells() * sizeof(float));
        EXPECT_EQ(Size(p.DayFile(kSlotOutflow, 2)), p.cells() * sizeof(float));
    }
}

TEST(ModelRun, PedotransferDerivesTheTextureRaster) {
    RunProject p("pedo", 2, 2, 5, 5);
    std::vector<float> sand = {92, 40, -1, 20}, silt = {5, 40, 50, 20}, clay = {3, 20, 50, 60},
                       om = {1, 1, 1, 25};
    p.Input("sand.bin", sand, p.s.sandFile);
    p.Input("silt.bin", silt, p.s.siltFile);
    p.Input("clay.bin", clay, p.s.clayFile);
    p.Input("om.bin", om, p.s.organicMatterFile);
    p.s.usePedotransfer = 1;
    const RunResult r = RunModel(p.s);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(ReadRaster<uint8_t>((p.dir / "in/sand1000.bin").string()),
              (std::vector<uint8_t>{10, 50, 0, 120}));

    fs::remove(p.dir / "in/om.bin");
    const RunResult missing = RunModel(p.s);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.reason.find("om.bin"), std::string::npos) << missing.reason;
}

TEST(ModelRun, BadInputFailsWithItsReason) {
    const struct {
        const char* name;
        std::function<void(RunProject&)> spoil;
        const char* inReason;
    } cases[] = {
        {"missing land cover", [](RunProject& p) { fs::remove(PathField(p.s.landCoverFile)); },
         "landcover.bin"},
        {"wrong-size elevation",
         [](RunProject& p) { WriteRaster(PathField(p.s.demFile), std::vector<float>(5, 1.0f)); },
         "dem.bin"},
        {"missing climate day", [](RunProject& p) { fs::remove(p.DayFile(kSlotPrecip, 31)); },
         "Climate_Prec31.bin"},
        {"missing output sub-directory", [](RunProject& p) { fs::remove_all(p.dir / "out/snow"); },
         "snow"},
        {"impossible grid", [](RunProject& p) { p.s.lines = 0; }, "lines"},
        {"impossible days", [](RunProject& p) { p.s.endDay = 367; }, "367"},
        {"missing initial soil temperature",
         [](RunProject& p) { fs::remove(PathField(p.s.initSoilTempFile)); }, "st.bin"},
        {"full disk",  // the GPP raster of day 31 lands on the always-full device
         [](RunProject& p) {
             // Without the device (never expected on Linux) a directory blocks the write.
             if (fs::exists("/dev/full"))
                 fs::create_symlink("/dev/full", p.DayFile(kSlotGpp, 31));
             else
                 fs::create_directories(p.DayFile(kSlotGpp, 31));
         },
         "Daily_GPP31.bin"},
        {"directory as an input",
         [](RunProject& p) {
             fs::remove(PathField(p.s.laiFile));
             fs::create_directories(PathField(p.s.laiFile));
         },
         "lai.bin' is not a raster file (Is a directory)"},
        {"unwritable output",  // a directory where the NEP raster of day 31 should go
         [](RunProject& p) { fs::create_directories(p.DayFile(kSlotNep, 31)); },
         "Daily_NEP31.bin"},
    };
    for (const auto& c : cases) {
        RunProject p("bad", 3, 2, 30, 32);
        c.spoil(p);
        const RunResult r = RunModel(p.s);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.reason.find(c.inReason), std::string::npos) << c.name << ": " << r.reason;
        if (std::string(c.name) == "missing climate day") {
            // The climate of every day is checked before the first day writes anything.
            EXPECT_FALSE(fs::exists(p.DayFile(kSlotWaterTable, 30)));
            EXPECT_FALSE(fs::exists(p.DayFile(kSlotGpp, 30)));
        }
    }
}

// A NaN or an infinity where the model would compute with it (inside the watershed) is
// refused before the run writes anything, naming the raster file, the line and the pixel;
// outside the watershed it does no harm. Non-finite settings values are refused by name.
TEST(ModelRun, NonFiniteInputsAreRefusedBeforeAnythingIsWritten) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::function<void(RunProject&)> spoil;
        const char* inReason;  // nullptr: the run succeeds
    } cases[] = {
        {"NaN biomass", [&](RunProject& p) { Poke(PathField(p.s.biomassFiles[2]), 3, nan); },
         "biomass2.bin: line 2, pixel 2 holds NaN"},
        {"inf soil carbon", [&](RunProject& p) { Poke(PathField(p.s.soilCarbonFiles[8]), 0, inf); },
         "carbon8.bin: line 1, pixel 1 holds inf"},
        {"-inf water table",
         [&](RunProject& p) { Poke(PathField(p.s.initWaterTableFile), 5, -inf); },
         "wt.bin: line 3, pixel 2 holds -inf"},
        {"NaN soil temperature",
         [&](RunProject& p) { Poke(PathField(p.s.initSoilTempFile), 1, nan); },
         "st.bin: line 1, pixel 2"},
        {"inf elevation", [&](RunProject& p) { Poke(PathField(p.s.demFile), 2, inf); }, "dem.bin"},
        {"inf soil depth", [&](RunProject& p) { Poke(PathField(p.s.soilDepthFile), 4, inf); },
         "depth.bin: line 3, pixel 1"},
        // The rasters are checked side by side: the reason is still the first finding in
        // line order, and at one line the first raster of the check's list.
        {"non-finite values in two rasters",
         [&](RunProject& p) {
             Poke(PathField(p.s.soilCarbonFiles[8]), 4, inf);
             Poke(PathField(p.s.biomassFiles[2]), 3, nan);
         },
         "biomass2.bin: line 2, pixel 2 holds NaN"},
        {"non-finite values in two rasters at one line",
         [&](RunProject& p) {
             Poke(PathField(p.s.biomassFiles[0]), 2, nan);
             Poke(PathField(p.s.soilCarbonFiles[1]), 3, inf);
         },
         "carbon1.bin: line 2, pixel 2 holds inf"},
        {"NaN outside the watershed",
         [&](RunProject& p) {
             auto mask = ReadRaster<uint8_t>(PathField(p.s.watershedFile));
             mask[3] = 0;
             WriteRaster(PathField(p.s.watershedFile), mask);
             Poke(PathField(p.s.biomassFiles[0]), 3, nan);
         },
         nullptr},
        {"inf initial snow", [&](RunProject& p) { p.s.initSnowSwe = inf; }, "initSnowSwe is inf"},
        {"NaN corner", [&](RunProject& p) { p.s.ulLatitude = nan; }, "ulLatitude is nan"},
        {"NaN parameter", [&](RunProject& p) { p.s.vegParams[8][0] = nan; }, "vegParams.Conifer."},
        {"inf soil table", [&](RunProject& p) { p.s.soilTextures[3].porosity = inf; },
         "soilTextures[3].porosity is inf"},
    };
    for (const auto& c : cases) {
        RunProject p("nonfinite", 3, 2, 30, 31);
        c.spoil(p);
        const RunResult r = RunModel(p.s, nullptr, 2);
        if (!c.inReason) {
            EXPECT_TRUE(r.ok) << c.name << ": " << r.reason;
            continue;
        }
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.reason.find(c.inReason), std::string::npos) << c.name << ": " << r.reason;
        EXPECT_FALSE(fs::exists(p.DayFile(kSlotGpp, 30))) << c.name;
        EXPECT_FALSE(fs::exists(p.DayFile(kSlotWaterTable, 30))) << c.name;
    }
}

// Failures of the file layer at chosen points of a run: the run fails with the file named,
// nothing is reported as a success, the files of the completed day stay whole, and the next
// run succeeds.
TEST(ModelRun, FileFaultsFailTheRunAndTheNextRunSucceeds) {
    const struct {
        const char* name;
        FileOperation operation;
        const char* pathPart;
        const char* inReason;
    } cases[] = {
        {"climate raster cannot be opened", FileOperation::Open, "Climate_Tm31.bin", "Climate_Tm31.bin"},
        {"short read of an input", FileOperation::Read, "landcover.bin", "landcover.bin"},
        {"output cannot be created", FileOperation::Create, "Daily_NPP31.bin", "Daily_NPP31.bin"},
        {"disk full on a day file", FileOperation::Write, "Daily_GPP31.bin", "Daily_GPP31.bin"},
        {"disk full on a state file", FileOperation::Write, "Soil_WaterTable31", "Soil_WaterTable31"},
        {"total cannot be renamed", FileOperation::Rename, "Daily_GPP.bin.total", "Daily_GPP.bin.total"},
        // The totals name the system's reason, kept by the writer itself.
        {"total cannot be created", FileOperation::Create, "Daily_GPP.bin.total.part",
         "Daily_GPP.bin.total.part': No space left on device"},
        {"disk full on a total", FileOperation::Write, "Daily_GPP.bin.total.part",
         "Daily_GPP.bin.total.part': No space left on device"},
    };
    for (const auto& c : cases) {
        RunProject p("faults", 3, 2, 30, 31);
        p.s.saveTotalGpp = 1;
        const std::string part = c.pathPart;
        const FileOperation operation = c.operation;
        SetFileFaultHook([operation, part](FileOperation op, const std::string& path) {
            return op == operation && path.find(part) != std::string::npos;
        });
        const RunResult failed = RunModel(p.s);
        SetFileFaultHook({});
        EXPECT_FALSE(failed.ok) << c.name;
        EXPECT_EQ(failed.status, 1) << c.name;
        EXPECT_NE(failed.reason.find(c.inReason), std::string::npos) << c.name << ": " << failed.reason;
        // The inputs are all checked before day 30, the outputs fail in day 31.
        if (operation != FileOperation::Read && operation != FileOperation::Open) {
            EXPECT_EQ(Size(p.DayFile(kSlotGpp, 30)), p.cells() * sizeof(float)) << c.name;
            EXPECT_EQ(Size(p.DayFile(kSlotWaterTable, 30)), p.cells() * sizeof(float)) << c.name;
        }
        EXPECT_FALSE(fs::exists(TotalFileName(p.Template(kSlotGpp)))) << c.name;
        EXPECT_FALSE(fs::exists(TotalFileName(p.Template(kSlotGpp)) + ".part")) << c.name;
        const RunResult next = RunModel(p.s);
        EXPECT_TRUE(next.ok) << c.name << ": " << next.reason;
        EXPECT_TRUE(fs::exists(TotalFileName(p.Template(kSlotGpp)))) << c.name;
    }
}

// Climate far outside nature (3276.7 degrees C, the largest a climate raster holds) runs to
// the end; whatever NaN or infinity it produces is named in the job's warnings, and only
// then, each file once and in the same words whatever the thread count (every worker has its
// own handle on a file).
TEST(ModelRun, NonFiniteOutputsAreReportedNeverSilent) {
    RunProject p("extremeclimate", 3, 2, 30, 31);
    std::vector<int16_t> hot(p.cells(), 32767);
    testing::WriteRaster(p.DayFile(kSlotTmax, 31), hot);
    std::vector<std::string> reports;
    for (int threads : {1, 3}) {
        Job job;
        job.settings = p.s;
        job.threads = threads;
        job.bandLines = 1;
        job.Begin();
        ASSERT_EQ(RunModelThread(job), 0) << job.FailureReason();
        auto warnings = job.Warnings();
        std::erase_if(warnings, [](const std::string& w) { return w.rfind("land cover ", 0) == 0; });
        reports.push_back(warnings.empty() ? "" : warnings[0]);
        EXPECT_LE(warnings.size(), 1u);
    }
    EXPECT_EQ(reports[0], reports[1]);
    std::vector<std::string> nonFinite;
    for (const auto& [path, bytes] : p.Snapshot()) {
        if (path.find("climate") != std::string::npos) continue;  // int16 tenths
        std::vector<float> v(bytes.size() / sizeof(float));
        std::memcpy(v.data(), bytes.data(), v.size() * sizeof(float));
        for (float x : v)
            if (!std::isfinite(x)) {
                nonFinite.push_back(fs::path(path).filename().string());
                break;
            }
    }
    if (nonFinite.empty()) {
        EXPECT_EQ(reports[0], "");
        return;
    }
    EXPECT_NE(reports[0].find("NaN or infinite values reached " + std::to_string(nonFinite.size()) +
                              " output file"),
              std::string::npos) << reports[0];
}

}  // namespace
}  // namespace ostrel
