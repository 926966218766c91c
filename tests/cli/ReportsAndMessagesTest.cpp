// What the commands say: refusals name what is wrong in the user's own terms (1-based
// regions, the limits of a size, the day a run has not written), reports count what
// happened (the days a resumed run simulated, the threads an open-file limit allows).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "PrivateTempDir.h"
#include "common/CommandRunner.h"

namespace {

namespace fs = std::filesystem;

using Outcome = ostrel::testing::CommandResult;
using ostrel::testing::RunCommand;

// Standard error is captured along with standard output, because many of the expected messages are
// refusals.
Outcome Cli(const std::string& args) { return ostrel::testing::RunCli(args); }

// All tests in the suite share one project, built once: 20 lines by 24 pixels, days 180..182, with
// the three water intervals set to 1. The set-up steps are joined with &&, so once one step fails
// the later steps are skipped and ready stays false. Each test then checks ready first.
class Messages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = ostrel::testing::TestTempDir("messages");
        project = (dir / "p/sample.qxps").string();
        ready = Cli("sample " + (dir / "p").string() + " --lines 20 --pixels 24").status == 0 &&
                Cli("settings set " + project + " startDay=180 endDay=182 satDeficitInterval=1 "
                    "unsatStorageInterval=1 waterTableInterval=1").status == 0 &&
                Cli("climate " + project).status == 0 && Cli("run " + project).status == 0;
    }
    // Runs once, after every test in the suite.
    static void TearDownTestSuite() { fs::remove_all(dir); }
    // A path inside the project directory.
    static std::string P(const std::string& name) { return (dir / "p" / name).string(); }

    // Static inline members give one shared copy for the whole suite, without a separate
    // definition.
    static inline fs::path dir;
    static inline std::string project;
    static inline bool ready = false;
};

TEST_F(Messages, EachCaseSaysWhatHappened) {
    ASSERT_TRUE(ready);
    const std::string cli = OSTREL_CLI_PATH;
    // A project on the other side of the globe, and a settings JSON with a negative interval.
    ASSERT_EQ(RunCommand("cp " + project + " " + P("far.qxps")).status, 0);
    ASSERT_EQ(Cli("settings set " + P("far.qxps") +
                  " ulLongitude=100 lrLongitude=101 ulLatitude=10 lrLatitude=9").status, 0);
    // The shell pipe rewrites the interval from 1 to -2. This only works if the exported JSON
    // holds exactly the text "nppInterval": 1.
    ASSERT_EQ(RunCommand(cli + " settings export " + project +
                    " | sed 's/\"nppInterval\": 1/\"nppInterval\": -2/' > " + P("neg.json"))
                  .status, 0);
    // Worked cases: the grid is 24 columns wide, so column 25 is outside the 1-based range 1..24.
    // The run wrote days 180..182, so the range 180..190 is missing 183..190, which is 8 days.
    // Only the first missing day, 183, is named.
    const struct {
        const char* what;
        std::string command;  // a shell command line
        int status;  // -1: any failure (the command-line parser has its own statuses)
        std::string says;
    } cases[] = {
        {"region outside, 1-based", cli + " series " + project + " Daily_NPP --region 1,1,25,20", 1,
         "(1,1)-(25,20) lies outside the grid: columns 1..24, lines 1..20"},
        {"reversed region", cli + " series " + project + " Daily_NPP --region 5,5,2,2", 1,
         "--region 5,5,2,2 is reversed"},
        {"junk after a region", cli + " series " + project + " Daily_NPP --region 1,1,5,5junk", 1,
         "--region must be X0,Y0,X1,Y1"},
        {"half a size", cli + " render --project " + project +
                            " --output Daily_NPP --day 180 -o " + P("a.png") + " --size 1x", 1,
         "--size must be WIDTHxHEIGHT, for example 800x600, not '1x'"},
        {"frames too large", cli + " frames " + project + " Daily_NPP -o " + P("fr") +
                                 " --size 20000x20000", 1, "each side 16..4096 pixels"},
        {"image too large", cli + " render --project " + project +
                                " --output Daily_NPP --day 180 -o " + P("a.png") +
                                " --size 100000x100000", 1, "each side 16..16384 pixels"},
        {"image too small", cli + " render --project " + project +
                                " --output Daily_NPP --day 180 -o " + P("a.png") + " --size 2x2",
         1, "each side 16..16384 pixels"},
        {"junk after a point", cli + " point " + project + " 5 5,5junk", 1, "Invalid Column."},
        {"a day that is no number", cli + " run " + project + " --resume abc", -1,
         "--resume takes a day of the year, not 'abc'"},
        {"export into a missing directory", cli + " export " + project +
                                                " Daily_NPP --format netcdf -o " + P("no/x.nc"), 1,
         "the directory '" + P("no") + "' of '" + P("no/x.nc") + "' does not exist"},
        {"days the run never reached", cli + " export " + project + " Daily_NPP --days 180-190 -o " +
                                           P("x.tif"), 0,
         "8 day(s) of the range have no file and are left out (the run has not written them), "
         "first: day 183"},
        {"a NetCDF variable that is not there", cli + " import " + project + " lai NETCDF:" +
                                                    P("v.nc") + ":nothere -o " + P("l.bin"), 1,
         "holds no variable 'nothere'; its variables: Daily_NPP"},
        {"a source beside the grid", cli + " import " + P("far.qxps") + " lai " + P("x.tif") +
                                         " --resample nearest -o " + P("l.bin"), 1,
         "holds no value on the project's grid"},
        {"an absurd source", cli + " import " + project + " lai " + P("huge.tif") +
                                 " --resample nearest -o " + P("l.bin"), 1,
         "resampling reads at most 100000000 pixels"},
        {"a negative interval", cli + " settings import " + P("neg.json") + " " + P("n.qxps"), 1,
         "nppInterval is -2; an output interval is 0 or more"},
        {"the days a resumed run simulated", cli + " run " + project + " --resume 182", 0,
         "Simulated 1 day (days 182..182)"},
        {"threads beyond the open-file limit",
         "ulimit -n 1024 && " + cli + " run " + project + " --threads 10", 0,
         "10 threads need about 1144 open files, but the limit is 1024 (hard limit 1024); the "
         "run uses 8 thread(s)"},
    };
    // Sources the import cases read.
    ASSERT_EQ(Cli("export " + project + " Daily_NPP --days 180 -o " + P("v.nc")).status, 0);
    // 12000 x 12000 is 144000000 pixels, which is over the 100000000-pixel read limit; SPARSE_OK
    // keeps the file itself small.
    ASSERT_EQ(RunCommand("gdal_create -q -of GTiff -outsize 12000 12000 -ot Byte -co SPARSE_OK=YES "
                    "-a_srs EPSG:4326 -a_ullr 0 1 1 0 " + P("huge.tif")).status, 0);
    for (const auto& c : cases) {
        // x.tif is re-exported just before this case, so it holds day 180 on the original grid
        // whatever the earlier export case wrote to the same path.
        if (c.what == std::string("a source beside the grid"))
            ASSERT_EQ(Cli("export " + project + " Daily_NPP --days 180 -o " + P("x.tif")).status, 0);
        // The command is run by a shell, so a prefix such as "ulimit -n 1024 &&" limits the
        // command that follows it in the same line.
        const Outcome outcome = RunCommand(c.command);
        if (c.status < 0) EXPECT_NE(outcome.status, 0) << c.what << ": " << outcome.output;
        else EXPECT_EQ(outcome.status, c.status) << c.what << ": " << outcome.output;
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << c.what << ": " << outcome.output;
    }
}

// A project made by scale with relative folders, or given a relative path by settings set,
// runs from any directory: the paths are stored absolute.
TEST_F(Messages, CommandsStoreAbsolutePaths) {
    ASSERT_TRUE(ready);
    // Both commands run from inside dir, so the relative folders s/in and s/out are resolved
    // against dir.
    const Outcome scaled = RunCommand("cd " + dir.string() + " && " + OSTREL_CLI_PATH +
                                 " scale p/sample.qxps --factor 2 --inputs s/in --outputs s/out "
                                 "-o new.qxps");
    ASSERT_EQ(scaled.status, 0) << scaled.output;
    ASSERT_EQ(RunCommand("cd " + dir.string() + " && " + OSTREL_CLI_PATH +
                    " settings set new.qxps climateFile=s/in/../in/station.txt").status, 0);
    const Outcome shown = Cli("settings show " + (dir / "new.qxps").string());
    EXPECT_NE(shown.output.find("\"" + (dir / "s/in/station.txt").string() + "\""),
              std::string::npos) << shown.output;
    for (const std::string field : {"demFile", "climateFile", "outputDir"}) {
        // Uses the first occurrence of the field name and checks only the line from that point to
        // the next newline.
        const std::size_t at = shown.output.find(field);
        ASSERT_NE(at, std::string::npos) << field;
        const std::string line = shown.output.substr(at, shown.output.find('\n', at) - at);
        EXPECT_NE(line.find("\"" + (dir / "s").string() + "/"), std::string::npos) << line;
    }
}

// After a run stopped during day 181, the readers use days 180 only, and say so.
TEST_F(Messages, ReadersLeaveOutDaysTheRunDidNotComplete) {
    ASSERT_TRUE(ready);
    // The record of completed days that the run wrote is saved and replaced, so the readers
    // believe the run stopped during day 181.
    const std::string record = P("output/ostrel-completed-days.txt");
    ASSERT_TRUE(fs::exists(record));
    const fs::path saved = dir / "record.saved";
    fs::copy_file(record, saved, fs::copy_options::overwrite_existing);
    // A record in which the run started at day 180 and completed only through day 180.
    std::ofstream(record) << "first-day 180\ncomplete-through-day 180\n";
    const struct {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"series " + project + " Daily_NPP", 0,
         "days 181..182 are left out: the run stopped during day 181 (the last complete day is 180)"},
        {"frames " + project + " Daily_NPP -o " + P("fr-complete"), 0, "days 181..182 are left out"},
        {"export " + project + " Daily_NPP -o " + P("c.tif"), 0, "days 181..182 are left out"},
        {"export " + project + " Daily_NPP --days 182 -o " + P("c.tif"), 1,
         "day 182 is not complete"},
        {"run " + project + " --resume 182", 1, "cannot resume at day 182: day 181 is not complete"},
    };
    // The loop uses EXPECT only, so the record is always restored below once it has been
    // overwritten, and later tests in the suite see the original record.
    for (const auto& c : cases) {
        const Outcome outcome = Cli(c.args);
        EXPECT_EQ(outcome.status, c.status) << c.args << ": " << outcome.output;
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << c.args << ": " << outcome.output;
    }
    // No line of the series begins with day 181.
    EXPECT_EQ(Cli("series " + project + " Daily_NPP").output.find("\n181\t"), std::string::npos);
    // Restoring the saved copy puts back the full record of days 180..182.
    fs::copy_file(saved, record, fs::copy_options::overwrite_existing);
}

}  // namespace

