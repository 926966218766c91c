// `ostrel-cli run`: the closing summary's class means and the command end to end.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "../../src/cli/RunSummary.h"
#include "common/CommandRunner.h"
#include "core/model/ModelRunFixture.h"

namespace ostrel::cli {
namespace {

using ostrel::testing::Capture;
using ostrel::testing::RunProject;
using ostrel::testing::WriteRaster;

TEST(RunSummary, ClassMeansOverActivePixelsFromTheTotals) {
    // Land cover codes 1, 1, 2, 9 are paired with watershed values 99, 1, 0, 5. The pixel whose
    // watershed value is 0 is the one left out. Conifer then covers pixels 0 and 1, with NPP (2 +
    // 4) / 2 = 3 and ET (1 + 1) / 2 = 1. The 100 and -999 of the masked pixel take no part in any
    // mean.
    RunProject p("summary", 1, 4, 1, 1);
    // Codes 1 and 2 are conifer and deciduous by the fixture's ranges; 9 is in no range.
    WriteRaster(PathField(p.s.landCoverFile), std::vector<uint8_t>{1, 1, 2, 9});
    WriteRaster(PathField(p.s.watershedFile), std::vector<uint8_t>{99, 1, 0, 5});
    // Only the NPP and ET totals are turned on, so names holds these two, in that order.
    p.s.saveTotalNpp = p.s.saveTotalEt = 1;
    WriteRaster(TotalFileName(p.Template(kSlotNpp)), std::vector<float>{2.0f, 4.0f, 100.0f, 8.0f});
    WriteRaster(TotalFileName(p.Template(kSlotEt)), std::vector<float>{1.0f, 1.0f, -999.0f, 3.0f});

    RunTotals totals;
    // An empty result means the totals were read.
    ASSERT_FALSE(ReadRunTotals(p.s, totals).has_value());
    EXPECT_EQ(totals.names, (std::vector<std::string>{"NPP", "ET"}));
    ASSERT_EQ(totals.classes.size(), 2u);  // the deciduous pixel lies outside the mask
    EXPECT_EQ(totals.classes[0].className, "conifer");
    EXPECT_EQ(totals.classes[0].pixels, 2);
    EXPECT_EQ(totals.classes[0].means, (std::vector<double>{3.0, 1.0}));
    EXPECT_EQ(totals.classes[1].className, "other");

    std::ostringstream out;
    // The 4 pixel-days, divided by the 2.0 passed here, give the expected 2 pixel-days/s.
    PrintRunSummary(out, p.s, 2.0, totals);
    EXPECT_NE(out.str().find("Simulated 1 day (days 1..1) on 1 x 4 pixels"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("2 pixel-days/s"), std::string::npos) << out.str();

    std::filesystem::remove(TotalFileName(p.Template(kSlotEt)));
    // Once the ET total file is gone, reading the totals returns a message instead.
    EXPECT_TRUE(ReadRunTotals(p.s, totals).has_value());
}

TEST(RunCommand, RunsAProjectAndPrintsTheSummary) {
    RunProject p("cli", 3, 3, 120, 121);
    p.s.saveTotalGpp = 1;
    // The command has to create the energyflux folder itself.
    std::filesystem::remove_all(p.dir / "out/energyflux");  // created by the command
    const std::string project = (p.dir / "project.qxps").string();
    ASSERT_TRUE(WriteSettingsFile(project, p.s));
    int status = 0;
    const std::string output = Capture(std::string(OSTREL_CLI_PATH) + " run " + project, status);
    EXPECT_EQ(status, 0) << output;
    // Days 120 and 121 make the two simulated days.
    EXPECT_NE(output.find("Simulated 2 days"), std::string::npos) << output;
    EXPECT_NE(output.find("GPP"), std::string::npos) << output;

    // A missing climate day: failure with the file named, exit status 1.
    std::filesystem::remove(p.DayFile(kSlotWind, 121));
    const std::string failed = Capture(std::string(OSTREL_CLI_PATH) + " run " + project, status);
    EXPECT_EQ(status, 1) << failed;
    EXPECT_NE(failed.find("Climate_Wind121.bin"), std::string::npos) << failed;
}

TEST(RunCommand, ThreadsOptionSetsTheCountWithoutChangingTheFiles) {
    RunProject p("cli_threads", 4, 7, 120, 121);
    const std::string project = (p.dir / "project.qxps").string();
    ASSERT_TRUE(WriteSettingsFile(project, p.s));
    const std::string command = std::string(OSTREL_CLI_PATH) + " run " + project;
    int status = 0;
    std::string output = Capture(command + " --threads 1", status);
    ASSERT_EQ(status, 0) << output;
    // Snapshot maps each output path to its bytes; the two maps must match file for file.
    const auto one = p.Snapshot();
    output = Capture(command + " --threads 2", status);
    ASSERT_EQ(status, 0) << output;
    const auto two = p.Snapshot();
    ASSERT_EQ(one.size(), two.size());
    // at throws if a file written with one thread is missing after the run with two.
    for (const auto& [path, bytes] : one) EXPECT_TRUE(two.at(path) == bytes) << path;

    // A thread count of 0 is refused, and the message names the option.
    output = Capture(command + " --threads 0", status);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("--threads"), std::string::npos) << output;
}

}  // namespace
}  // namespace ostrel::cli
