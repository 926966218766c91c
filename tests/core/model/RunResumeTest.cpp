// Resuming an interrupted model run: the files of the resumed days and the annual totals equal
// those of an uninterrupted run byte for byte; a resume without a complete state, or without
// the daily files a total needs, is refused with the file named.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "ModelRunFixture.h"
#include "jobs/Job.h"
#include "model/ModelRun.h"
#include "bands/RunLock.h"
#include "project/CompletedDays.h"

namespace ostrel {
namespace {

using testing::RunProject;
namespace fs = std::filesystem;

struct StopSink : JobSink {
    std::function<void(const std::string&)> onText;
    void OnProgress(int, const std::string&) override {}
    void OnStatusText(const std::string& text) override {
        if (onText) onText(text);
    }
    void OnFinish(bool, const std::string&, const std::string&) override {}
};

struct Outcome {
    int status;
    std::string reason;
};

// Runs the model; `stopAt` (a status text) cancels the run when it appears.
Outcome RunModel(const ProjectSettings& s, int resumeDay, const std::string& stopAt = "",
                 WaterModel water = kDefaultWaterModel) {
    Job job;
    job.settings = s;
    job.resumeDay = resumeDay;
    job.waterModel = water;
    job.threads = 2;
    StopSink sink;
    sink.onText = [&](const std::string& text) {
        if (text == stopAt) job.RequestStop();
    };
    job.SetSink(&sink);
    job.Begin();
    const int status = RunModelThread(job);
    return {status, job.FailureReason()};
}

// Every output file except the climate rasters, by path relative to the output directory.
std::map<std::string, std::string> Outputs(const RunProject& p) {
    std::map<std::string, std::string> files;
    for (const auto& [path, bytes] : p.Snapshot()) {
        const std::string relative = fs::relative(path, p.dir / "out").string();
        if (relative.rfind("climate/", 0) != 0) files[relative] = bytes;
    }
    return files;
}

void RemoveModelOutputs(const RunProject& p) {
    for (const auto& e : fs::recursive_directory_iterator(p.dir / "out"))
        if (e.is_regular_file() && e.path().parent_path().filename() != "climate")
            fs::remove(e.path());
}

TEST(RunResume, AResumedRunEqualsAnUninterruptedOneByteForByte) {
    RunProject p("resume", 5, 4, 50, 55);
    p.s.saveTotalNpp = 1;
    p.s.saveTotalEt = 1;
    p.s.saveTotalNep = 1;
    p.s.waterTableInterval = 2;  // the retention rule deletes some state files on the way
    p.s.canopyEvapInterval = 0;
    ASSERT_EQ(RunModel(p.s, 0).status, 0);
    const auto whole = Outputs(p);

    // Interrupted in the soil phase of day 53 (the 4th day), then resumed at day 53.
    RemoveModelOutputs(p);
    const Outcome stopped = RunModel(p.s, 0, "Now Hydrological and Biogeochemical Part (day 4 of 6)..");
    ASSERT_EQ(stopped.status, 1);
    const Outcome resumed = RunModel(p.s, 53);
    ASSERT_EQ(resumed.status, 0) << resumed.reason;

    const auto again = Outputs(p);
    ASSERT_EQ(again.size(), whole.size());
    for (const auto& [name, bytes] : whole) {
        auto it = again.find(name);
        ASSERT_NE(it, again.end()) << name << " is missing after the resumed run";
        EXPECT_TRUE(it->second == bytes) << name << " differs from the uninterrupted run";
    }
}

TEST(RunResume, RefusesAnIncompleteStateOrTotalsWithoutTheirDays) {
    RunProject p("resumebad", 3, 3, 10, 13);
    p.s.saveTotalGpp = 1;
    ASSERT_EQ(RunModel(p.s, 0).status, 0);

    struct Case {
        const char* what;
        int day;
        std::function<void()> damage;
        const char* expected;
    };
    const std::string waterTable = p.DayFile(kSlotWaterTable, 11);
    const std::string snow = p.DayFile(kSlotSnowDepth, 11);
    const std::string gpp = p.DayFile(kSlotGpp, 10);
    RunLock otherRun;
    const Case cases[] = {
        {"a day outside the run", 14, [] {}, "the project simulates days 10..13"},
        {"a state raster holding NaN", 12,
         [&] { testing::WriteRaster(snow, std::vector<float>(p.cells(), std::nanf(""))); },
         "NaN"},
        {"a state raster cut short", 12, [&] { fs::resize_file(snow, 5); }, snow.c_str()},
        {"a state raster missing", 12, [&] { fs::remove(waterTable); }, waterTable.c_str()},
        {"a day a total needs", 13, [&] { fs::remove(gpp); }, gpp.c_str()},
        // A run killed during day 12 leaves day 11 as its last complete one.
        {"a day the run did not complete", 13,
         [&] { ASSERT_FALSE(WriteCompletedDays(p.s, {10, 11})); },
         "day 12 is not complete (the run stopped during it or before it; the last complete "
         "day is 11)"},
        {"another run writing into the outputs", 12,
         [&] { ASSERT_FALSE(otherRun.Acquire(p.s)); }, "another run is writing into"},
    };
    // The days of one run follow one set of water rules.
    const WaterModel other =
        kDefaultWaterModel == WaterModel::Conserving ? WaterModel::Described : WaterModel::Conserving;
    const Outcome mixed = RunModel(p.s, 12, "", other);
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE(mixed.reason.find(std::string("resume it with --water ") +
                                WaterModelName(kDefaultWaterModel)),
              std::string::npos)
        << mixed.reason;
    for (const Case& c : cases) {
        c.damage();
        const Outcome outcome = RunModel(p.s, c.day);
        EXPECT_EQ(outcome.status, 1) << c.what;
        EXPECT_NE(outcome.reason.find(c.expected), std::string::npos)
            << c.what << ": " << outcome.reason;
    }
    // Nothing of the refused runs was written: day 13's files are those of the first run.
    EXPECT_TRUE(fs::exists(p.DayFile(kSlotNep, 13)));
}

}  // namespace
}  // namespace ostrel
