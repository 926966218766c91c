// series, frames, point and scale on a small sample project that has been run for three days.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PrivateTempDir.h"
#include "common/CommandRunner.h"
#include "jobs/Job.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"
#include "viewer/PointRecord.h"
#include "viewer/SeriesGraph.h"
#include "viewer/TimeSeries.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

using Result = ostrel::testing::CommandResult;

// Standard error is left out: the tests read what the commands print.
Result RunCli(const std::string& args) {
    return ostrel::testing::RunCli(args, ostrel::testing::ErrorStream::kDiscarded);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Analysis : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = ostrel::testing::TestTempDir("analysis");
        project = (dir / "p/sample.qxps").string();
        ready = RunCli("sample " + (dir / "p").string() + " --lines 20 --pixels 24").status == 0 &&
                RunCli("settings set " + project + " startDay=180 endDay=182").status == 0 &&
                RunCli("climate " + project).status == 0 && RunCli("run " + project).status == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    void SetUp() override {
        ASSERT_TRUE(ready);
        ASSERT_TRUE(ReadSettingsFile(project, settings));
    }
    static std::string File(const std::string& name) { return (dir / name).string(); }

    // The series as the desktop's window saves it: the averaging job, then the graph with the
    // map's decimals (2 for Daily_NPP), then the graph's points.
    std::string DesktopSeriesText(int x0, int y0, int x1, int y1, int decimals = 2) {
        Job job;
        job.settings = settings;
        auto p = std::make_unique<CurvePointsParameters>();
        EXPECT_FALSE(PrepareCurvePoints(settings, PathField(settings.outputPaths[kSlotNpp]), 4,
                                        x0, y0, x1, y1, *p));
        job.parameters = std::move(p);
        job.Begin();
        EXPECT_EQ(RunCurvePointsThread(job), 0) << job.FailureReason();
        SeriesGraph graph;
        graph.Reset(decimals);
        for (const SeriesPoint& point : job.ParametersAs<CurvePointsParameters>()->m_fSeries)
            graph.AddPoint(point.day, point.value);
        return FormatSeriesText(graph.Points());
    }

    static inline fs::path dir;
    static inline std::string project;
    static inline bool ready = false;
    ProjectSettings settings{};
};

TEST_F(Analysis, SeriesTextIsTheDesktopsSaveAndThePlotIsDrawn) {
    const Result whole = RunCli("series " + project + " Daily_NPP -o " + File("npp.txt") +
                                " --plot " + File("npp.png"));
    ASSERT_EQ(whole.status, 0);
    const std::string text = ReadText(File("npp.txt"));
    EXPECT_EQ(text, DesktopSeriesText(0, 0, 23, 19));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_EQ(text.substr(0, 4), "180\t");
    const std::string png = ReadText(File("npp.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");

    // Standard output carries the same text; a region and a point use 1-based columns, lines.
    const Result region = RunCli("series " + project + " Daily_NPP --region 3,4,24,20");
    ASSERT_EQ(region.status, 0);
    EXPECT_EQ(region.output, DesktopSeriesText(2, 3, 23, 19));
    // A map window whose precision was raised keeps more digits; so does --decimals.
    const Result precise = RunCli("series " + project + " Daily_NPP --point 5,6 --decimals 5");
    ASSERT_EQ(precise.status, 0);
    EXPECT_EQ(precise.output, DesktopSeriesText(4, 5, 4, 5, 5));
}

TEST_F(Analysis, SeriesRefusesBadRegionsAndOutputs) {
    EXPECT_NE(RunCli("series " + project + " Daily_NPP --region 1,1,25,20").status, 0);
    EXPECT_NE(RunCli("series " + project + " Daily_NPP --point 0,1").status, 0);
    EXPECT_NE(RunCli("series " + project + " No_Such_Output").status, 0);
    EXPECT_NE(RunCli("series " + project + " Daily_NPP --point 1,1 --region 1,1,2,2").status, 0);
}

TEST_F(Analysis, PointWritesThePointRecord) {
    const Result r = RunCli("point " + project + " 5 7");
    ASSERT_EQ(r.status, 0);
    const std::string path = PointRecordPath(settings);
    EXPECT_EQ(r.output, path + "\n");
    EXPECT_EQ(ReadText(path), FormatPointRecord(settings, 5, 7));
    EXPECT_NE(RunCli("point " + project + " 21 1").status, 0);
    EXPECT_NE(RunCli("point " + project + " 1 x").status, 0);
}

TEST_F(Analysis, FramesWritesOnePngPerDay) {
    ASSERT_EQ(RunCli("frames " + project + " Daily_NPP -o " + File("frames") + " --size 48x40").status, 0);
    for (int day : {180, 181, 182})
        EXPECT_TRUE(fs::exists(File("frames/Daily_NPP" + std::to_string(day) + ".png"))) << day;
}

// A PNG that cannot be written fails the command and names the file, whether its frame comes
// first (the job is still classifying) or last (only the encoders are left).
TEST_F(Analysis, FramesFailWhenAPngCannotBeWritten) {
    for (int day : {180, 182}) {
        const std::string out = File("frames-blocked" + std::to_string(day));
        const std::string blocked = out + "/Daily_NPP" + std::to_string(day) + ".png";
        fs::create_directories(blocked + "/inside");  // a non-empty directory in the PNG's place
        const Result r = ostrel::testing::RunCli("frames " + project + " Daily_NPP -o " + out,
                                                 ostrel::testing::ErrorStream::kMerged);
        EXPECT_NE(r.status, 0) << day << ": " << r.output;
        EXPECT_NE(r.output.find("Daily_NPP" + std::to_string(day) + ".png"), std::string::npos)
            << r.output;
        EXPECT_TRUE(fs::is_directory(blocked + "/inside")) << day;
    }
}

// A day file cut short inside its last line fails the command with that file's name, and
// leaves no PNG (whole or partial) of that day and no temporary file.
TEST_F(Analysis, FramesFailOnADayFileCutShort) {
    const std::string day = BuildNumberedPath(PathField(settings.outputPaths[kSlotNpp]), 181);
    const std::string saved = ReadText(day);
    fs::resize_file(day, saved.size() - 2);
    const std::string out = File("frames-short");
    const Result r = ostrel::testing::RunCli("frames " + project + " Daily_NPP -o " + out,
                                             ostrel::testing::ErrorStream::kMerged);
    std::ofstream(day, std::ios::binary) << saved;
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Daily_NPP181.bin"), std::string::npos) << r.output;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Daily_NPP180.png" || name == "Daily_NPP182.png") << name;
    }
}

TEST_F(Analysis, ScaledSampleRunsClimateAndModel) {
    const std::string scaled = File("scaled.qxps");
    ASSERT_EQ(RunCli("scale " + project + " --factor 2 --inputs " + File("scaledin") +
                     " --outputs " + File("scaledout") + " -o " + scaled)
                  .status,
              0);
    ProjectSettings s{};
    ASSERT_TRUE(ReadSettingsFile(scaled, s));
    EXPECT_EQ(s.lines, 10);
    EXPECT_EQ(s.pixels, 12);
    EXPECT_TRUE(fs::exists(File("scaledin/LandCoverCountingDump.txt")));
    EXPECT_EQ(RunCli("climate " + scaled).status, 0);
    EXPECT_EQ(RunCli("run " + scaled).status, 0);
    // The folder of the project's own inputs is refused, and nothing is written there.
    EXPECT_NE(RunCli("scale " + project + " --factor 2 --inputs " + File("p") + " --outputs " +
                     File("scaledout") + " -o " + File("bad.qxps"))
                  .status,
              0);
    EXPECT_NE(RunCli("scale " + project + " --factor 1 --inputs " + File("scaledin") +
                     " --outputs " + File("scaledout") + " -o " + File("bad.qxps"))
                  .status,
              0);
    EXPECT_FALSE(fs::exists(File("bad.qxps")));
}

}  // namespace
}  // namespace ostrel
