// run.json of a model run: every input with the SHA-256 that sha256sum gives, the settings'
// digest, the days run and resumed from, the record of the run before kept as run.prev.json,
// a failed run recorded as failed, and `ostrel-cli record`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "PrivateTempDir.h"
#include "common/CommandRunner.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ostrel::testing::RunCommand;

// Reads the whole file as raw bytes, so a comparison with the CLI's printed output sees every byte
// as it was written.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// sha256sum prints 64 hex digits and then the file name, so the first 64 characters are the
// digest; the path is put in single quotes for the shell.
std::string Sha256Sum(const fs::path& path) {
    const auto result = RunCommand("sha256sum '" + path.string() + "'");
    return result.output.substr(0, 64);
}

class RunRecordTest : public ::testing::Test {
protected:
    // A small sample of five days, every output kept so that any day can be resumed.
    void SetUp() override {
        // Builds a five-day sample of 20 lines by 30 pixels in a fresh directory. It then rewrites
        // the settings before the climate step, so that the run each test starts writes every
        // output.
        dir = ostrel::testing::TestTempDir();
        ASSERT_EQ(Cli("sample . --lines 20 --pixels 30 --days 5").status, 0);
        ASSERT_TRUE(ReadSettingsFile((dir / "sample.qxps").string(), s));
        // Treats the kOutputIntervals int32 fields laid out one after another from etInterval as a
        // single array. An interval of 1 keeps the output of every day, which a resume from any
        // day needs.
        int32_t* interval = &s.etInterval;
        for (int k = 0; k < kOutputIntervals; ++k) interval[k] = 1;
        ASSERT_TRUE(WriteSettingsFile((dir / "sample.qxps").string(), s));
        ASSERT_EQ(Cli("climate sample.qxps").status, 0);
        // Taken after the settings are read, so run.json is looked for in the output directory
        // that the project names.
        outputDir = dir / PathField(s.outputDir);
    }
    ostrel::testing::CommandResult Cli(const std::string& arguments) {
        // Runs the CLI from the project directory, so relative paths in the settings resolve
        // against it.
        return RunCommand("cd '" + dir.string() + "' && " + OSTREL_CLI_PATH + " " + arguments);
    }
    json Record(const char* name = "run.json") {
        return json::parse(ReadText(outputDir / name));
    }
    // Paths in the record may be relative to the project directory or absolute; both become a path
    // that can be opened.
    fs::path InDir(const std::string& path) const {
        return fs::path(path).is_absolute() ? fs::path(path) : dir / path;
    }

    fs::path dir, outputDir;
    ProjectSettings s{};
};

TEST_F(RunRecordTest, ListsEveryInputWithTheDigestSha256sumGives) {
    const auto run = Cli("run sample.qxps --threads 2");
    ASSERT_EQ(run.status, 0) << run.output;
    const json record = Record();
    EXPECT_EQ(record["status"], "succeeded");
    EXPECT_TRUE(record["failure"].is_null());
    EXPECT_FALSE(record["end"].is_null());
    EXPECT_EQ(record["threads"], 2);
    EXPECT_EQ(record["ranks"], 1);
    EXPECT_EQ(record["program"]["version"], "2.0.0");
    EXPECT_FALSE(record["program"]["commit"].get<std::string>().empty());
    EXPECT_EQ(record["project_file"], fs::canonical(dir / "sample.qxps").string());
    EXPECT_EQ(record["settings_sha256"], Sha256Sum(dir / "sample.qxps"));
    EXPECT_EQ(record["settings"]["startDay"], s.startDay);
    EXPECT_EQ(record["days"]["first"], s.startDay);
    EXPECT_EQ(record["days"]["last"], s.endDay);
    // A run started from the first day has no resume day, so the field is null.
    EXPECT_TRUE(record["days"]["resumed_from"].is_null());
    EXPECT_EQ(record["days"]["run"], 5);

    // Every input once, with its size and the digest of the file on disk.
    std::set<std::string> paths;
    for (const json& input : record["inputs"]) {
        const fs::path path = InDir(input["path"].get<std::string>());
        // insert returns false in second for a path already seen, so an input listed twice fails
        // here.
        EXPECT_TRUE(paths.insert(input["path"].get<std::string>()).second) << path;
        EXPECT_EQ(input["size"].get<std::uintmax_t>(), fs::file_size(path)) << path;
        EXPECT_EQ(input["sha256"], Sha256Sum(path)) << input["what"] << " " << path;
    }
    std::vector<std::string> expected = {PathField(s.landCoverFile), PathField(s.laiFile),
                                         PathField(s.watershedFile), PathField(s.demFile),
                                         PathField(s.soilDepthFile), PathField(s.initWaterTableFile),
                                         PathField(s.initSoilTempFile)};
    for (const auto& file : s.soilCarbonFiles) expected.push_back(PathField(file));
    for (const auto& file : s.biomassFiles) expected.push_back(PathField(file));
    // The texture inputs depend on the settings: four separate rasters when pedotransfer is used,
    // one texture file otherwise.
    if (s.usePedotransfer)
        for (const auto* file : {&s.sandFile, &s.siltFile, &s.clayFile, &s.organicMatterFile})
            expected.push_back(PathField(*file));
    else
        expected.push_back(PathField(s.soilTextureFile));
    // Each day from start to end adds one numbered raster per climate slot, so five days with N
    // slots give 5×N entries.
    for (int day = s.startDay; day <= s.endDay; ++day)
        for (int slot : kClimateSlot)
            expected.push_back(BuildNumberedPath(PathField(s.outputPaths[slot]), day));
    for (const std::string& path : expected) EXPECT_EQ(paths.count(path), 1u) << path;
    // Each expected path was checked for above; the equal set sizes then mean the record lists
    // nothing beyond the expected inputs.
    EXPECT_EQ(paths.size(), std::set<std::string>(expected.begin(), expected.end()).size());

    std::set<std::string> phases;
    for (const json& phase : record["phases"]) {
        phases.insert(phase["name"].get<std::string>());
        EXPECT_GE(phase["wall_seconds"].get<double>(), 0.0);
        EXPECT_GE(phase["cpu_seconds"].get<double>(), 0.0);
    }
    // Each named phase must appear exactly once among the recorded phases.
    for (const char* name : {"input check", "set-up", "canopy phase", "soil phase", "day records"})
        EXPECT_EQ(phases.count(name), 1u) << name;
    for (const char* balance : {"water_balance", "carbon_balance"}) {
        EXPECT_EQ(record[balance]["days"], 5) << balance;
        EXPECT_FALSE(record[balance]["largest_absolute_residual"].is_null()) << balance;
    }

    // `record` prints the file as it is.
    const auto printed = Cli("record sample.qxps");
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.output, ReadText(outputDir / "run.json"));
}

TEST_F(RunRecordTest, AResumedRunRecordsItsDayAndKeepsTheRecordBefore) {
    ASSERT_EQ(Cli("run sample.qxps").status, 0);
    const std::string first = ReadText(outputDir / "run.json");
    // In the five-day sample, resuming on startDay+3 leaves days startDay+3 and startDay+4, so
    // "run" is endDay − resume + 1 = 2.
    const int resume = s.startDay + 3;
    const auto resumed = Cli("run sample.qxps --resume " + std::to_string(resume));
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    // The record of the earlier run is moved to run.prev.json unchanged, byte for byte.
    EXPECT_EQ(ReadText(outputDir / "run.prev.json"), first);
    const json record = Record();
    EXPECT_EQ(record["status"], "succeeded");
    EXPECT_EQ(record["days"]["resumed_from"], resume);
    EXPECT_EQ(record["days"]["run"], s.endDay - resume + 1);
    // The state it started from is an input of a resumed run, the climate of the days before
    // it is not.
    int stateRasters = 0;
    for (const json& input : record["inputs"]) {
        const std::string what = input["what"];
        // rfind at position 0 is a prefix test: it matches "state raster of day D" followed by
        // anything, where D is the day before the resume day.
        if (what.rfind("state raster of day " + std::to_string(resume - 1), 0) == 0) {
            ++stateRasters;
            EXPECT_EQ(input["sha256"], Sha256Sum(InDir(input["path"])));
        }
        EXPECT_NE(what, "climate raster of day " + std::to_string(resume - 1));
    }
    EXPECT_GT(stateRasters, 0);
    // --previous prints the record that was kept from the earlier run.
    EXPECT_EQ(Cli("record sample.qxps --previous").output, first);
}

TEST_F(RunRecordTest, AFailedRunIsRecordedAsFailed) {
    ASSERT_EQ(Cli("run sample.qxps").status, 0);
    const std::string succeeded = ReadText(outputDir / "run.json");
    // Removing the last day's raster of the first climate slot lets the run start and then fail,
    // after a successful record already exists.
    fs::remove(dir / BuildNumberedPath(PathField(s.outputPaths[kClimateSlot[0]]), s.endDay));
    const auto failed = Cli("run sample.qxps");
    ASSERT_NE(failed.status, 0);
    const json record = Record();
    EXPECT_EQ(record["status"], "failed");
    EXPECT_NE(record["failure"].get<std::string>().find("climate raster"), std::string::npos)
        << record["failure"];
    // The successful record is moved aside even though the new run failed.
    EXPECT_EQ(ReadText(outputDir / "run.prev.json"), succeeded);
}

TEST_F(RunRecordTest, RecordOfAProjectNeverRunIsAClearError) {
    const auto result = Cli("record sample.qxps");
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find("has no run record"), std::string::npos) << result.output;
    // A project file that does not exist is an error too.
    EXPECT_NE(Cli("record missing.qxps").status, 0);
}

}  // namespace
}  // namespace ostrel::cli
