/*
 * Tests the axis scaling, the area-averaged daily series and the graph model that stores, lays out
 * and picks series points. NiceScale is checked against a table of ranges and tick limits.
 * SeriesFixture writes a 4 x 3 project into a scratch directory: a mask, a land cover and one
 * float raster per day. Its Run prepares curve-point parameters and runs the job's thread function
 * directly, returning the points or nothing. The SeriesGraph tests draw onto RecordingCanvas,
 * whose fixed text metrics make the pixel layout repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ViewerTestFiles.h"
#include "project/OutputCatalogue.h"
#include "project/ProjectSettings.h"
#include "viewer/NiceScale.h"
#include "viewer/SeriesGraph.h"
#include "viewer/TimeSeries.h"
#include "common/FloatTolerance.h"

using ostrel::testing::IsClose;

namespace ostrel {
namespace {

// Each row traces one scaling rule, e.g. 0.5..149.5 with a unit of 10 becomes 0..150 in 15 ticks,
// and with at most 5 ticks the step grows to 30 so 150 / 30 = 5 ticks.
TEST(NiceScale, RangesAndTickLimits) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double low, high;
        int maxTicks;
        double outLow, outHigh, step;
        int ticks;
    };
    // Fields per row: input low, high and tick limit, then the expected low, high, step and tick
    // count.
    const Case cases[] = {
        {0.5, 149.5, 20, 0.0, 150.0, 10.0, 15},   // unit 10 for a range of 149
        {0.5, 149.5, 5, 0.0, 150.0, 30.0, 5},     // too many ticks: step 3 units
        {-3.2, 7.9, 20, -4.0, 8.0, 1.0, 12},      // negative low moves one unit further
        {-0.0076, -0.0013, 10, -0.01, 0.01, 0.01, 2},  // a low inside (-unit, 0) moves down
        {0.0, 0.0, 0, 0.0, 0.01, 0.01, 1},        // no room: still one tick
        {0.5, 149.5, 0, 0.0, 150.0, 150.0, 1},    // one tick covers it all
        {std::nan(""), 1.0, 10, 0.0, 1.0, 1.0, 1}, // non-finite ends: a usable default
        {0.0, inf, 10, 0.0, 1.0, 1.0, 1},
    };
    // Ends and step go through IsClose with a 1e-9 tolerance because values such as 0.01 have no
    // exact binary form; the streamed range names the failing row.
    for (const Case& c : cases) {
        const AxisScale s = NiceScale(c.low, c.high, c.maxTicks);
        EXPECT_TRUE(IsClose(s.low, c.outLow, 0.0, 1e-9)) << c.low << ".." << c.high;
        EXPECT_TRUE(IsClose(s.high, c.outHigh, 0.0, 1e-9)) << c.low << ".." << c.high;
        EXPECT_TRUE(IsClose(s.step, c.step, 0.0, 1e-9)) << c.low << ".." << c.high;
        EXPECT_EQ(s.ticks, c.ticks) << c.low << ".." << c.high;
    }
    // A constant series gets one tick of 0.01 around its value.
    const AxisScale constant = NiceScale(5.0, 5.0, 10);
    // Only the bracketing is checked for a constant series, not exact ends, so any range that
    // holds 5.0 with a positive width passes.
    EXPECT_LE(constant.low, 5.0);
    EXPECT_GE(constant.high, 5.0);
    EXPECT_GT(constant.high, constant.low);
    EXPECT_EQ(constant.ticks, 1);
    EXPECT_DOUBLE_EQ(constant.step, 0.01);
    // A single day must still give a range that is wider than the day and a step of at least one
    // whole day.
    const AxisScale days = NiceDayScale(152, 152, 10);
    EXPECT_LE(days.low, 152);
    EXPECT_GT(days.high, 152);
    EXPECT_GE(days.step, 1.0);
}

// A 4 x 3 project with a mask, a land cover and daily float outputs.
class SeriesFixture : public ::testing::Test {
protected:
    // Grid indices are line * 4 + pixel, so the 12-entry rasters below are three lines of four
    // pixels, and days 10..12 are simulated.
    void SetUp() override {
        settings = MakeStartupSettings();
        settings.lines = 3;
        settings.pixels = 4;
        settings.startDay = 10;
        settings.endDay = 12;
        SetPathField(settings.watershedFile, dir.File("mask.bin"));
        SetPathField(settings.landCoverFile, dir.File("cover.bin"));
        SetPathField(settings.outputDir, dir.File("out"));
        // BuildOutputTemplates is called only after the output directory has been set.
        BuildOutputTemplates(settings);
        // Column 0 is outside the mask; pixel (1,1) has land cover 0.
        testing::WriteRaster<uint8_t>(dir.File("mask.bin"), {0, 99, 99, 99, 0, 99, 99, 99, 0, 99, 99, 99});
        testing::WriteRaster<uint8_t>(dir.File("cover.bin"), {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1});
        // Day files are named from this template with the day inserted before the extension, e.g.
        // Daily_NPP10.bin.
        outputTemplate = dir.File("Daily_NPP.bin");
        // Only days 10 and 12 are written, so day 11 has no file.
        for (int day : {10, 12}) {
            std::vector<float> v(12);
            // A value is day * 100 + index, e.g. 1011 for index 11 on day 10, so a day's mean is
            // day * 100 plus the mean index.
            for (int i = 0; i < 12; ++i) v[i] = static_cast<float>(day * 100 + i);
            testing::WriteRaster(dir.File("Daily_NPP" + std::to_string(day) + ".bin"), v);
        }
    }

    // Runs the averaging over the rectangle; the points, or nothing on failure.
    std::optional<std::vector<SeriesPoint>> Run(int x0, int y0, int x1, int y1,
                                                std::string* reason = nullptr) {
        // The job carries its own copy of the settings, so later changes to the fixture's settings
        // need a new Run.
        Job job;
        job.jobKind = kJobCurvePoints;
        job.settings = settings;
        auto p = std::make_unique<CurvePointsParameters>();
        // A nonzero return from PrepareCurvePoints means the request was refused, e.g. an off-grid
        // rectangle, and no job is started.
        if (PrepareCurvePoints(settings, outputTemplate, 4, x0, y0, x1, y1, *p)) return {};
        job.parameters = std::move(p);
        // Begin is called before the thread function, which is run here on the test's own thread
        // and returns 0 on success.
        job.Begin();
        const int status = RunCurvePointsThread(job);
        // The reason is copied out even on success, so callers can read it after either result.
        if (reason) *reason = job.FailureReason();
        if (status != 0) return {};
        // The points live in the parameters that the job now owns, so they are copied out before
        // the job is destroyed.
        return job.ParametersAs<CurvePointsParameters>()->m_fSeries;
    }

    // Members are destroyed in reverse order, so the directory and its files are removed last.
    testing::ScratchDir dir;
    ProjectSettings settings{};
    std::string outputTemplate;
};

// Day 11 is skipped instead of failing the run, so two points come back.
TEST_F(SeriesFixture, AveragesActivePixelsOfDaysThatHaveFiles) {
    // Whole grid: active pixels 1,2,3,6,7,9,10,11 (index); day 11 has no file.
    const auto all = Run(0, 0, 3, 2);
    ASSERT_TRUE(all);
    // The eight active indices sum to 50, giving a mean of 6.25 and a day-10 value of 1006.25.
    const double mean = (1 + 2 + 3 + 6 + 7 + 9 + 10 + 11) / 8.0;
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0].day, 10);
    EXPECT_FLOAT_EQ((*all)[0].value, static_cast<float>(1000 + mean));
    EXPECT_EQ((*all)[1].day, 12);
    // A point is the value of its pixel; the last column is included.
    const auto point = Run(3, 2, 3, 2);
    ASSERT_TRUE(point);
    EXPECT_FLOAT_EQ((*point)[1].value, 1211.0f);
}

// Each refusal happens at a different stage: no active pixel, refusal by PrepareCurvePoints, and
// no day file.
TEST_F(SeriesFixture, FailsWithoutActivePixelsOrFiles) {
    std::string reason;
    // x0 = x1 = 0 covers only column 0, which the mask leaves out everywhere.
    EXPECT_FALSE(Run(0, 0, 0, 2, &reason));  // column 0 lies outside the mask
    EXPECT_NE(reason.find("no active pixel"), std::string::npos) << reason;
    // The single pixel at (1,1) is in the mask but has land cover 0, so the region is empty as
    // well.
    EXPECT_FALSE(Run(1, 1, 1, 1, &reason));  // land cover 0
    CurvePointsParameters p;
    // x1 = 4 lies past the last pixel, 3, so preparation refuses it directly.
    EXPECT_TRUE(PrepareCurvePoints(settings, outputTemplate, 4, 0, 0, 4, 2, p));  // off the grid
    // No day file exists under this template, so the job fails and its reason says so.
    outputTemplate = dir.File("Missing.bin");
    EXPECT_FALSE(Run(0, 0, 3, 2, &reason));
    EXPECT_NE(reason.find("has a file"), std::string::npos) << reason;
}

// A day file one float long cannot cover 12 pixels; the run fails as a whole, and its reason names
// the file.
TEST_F(SeriesFixture, WrongSizedDayFileFails) {
    testing::WriteRaster<float>(dir.File("Daily_NPP11.bin"), {1.0f});
    std::string reason;
    EXPECT_FALSE(Run(0, 0, 3, 2, &reason));
    EXPECT_NE(reason.find("Daily_NPP11.bin"), std::string::npos) << reason;
}

TEST_F(SeriesFixture, StateOutputsStartOneDayEarly) {
    // Water table and soil B outputs begin at startDay - 1 = 9, while NPP begins at startDay.
    EXPECT_EQ(SeriesFirstDay(settings, PathField(settings.outputPaths[kSlotWaterTable])), 9);
    EXPECT_EQ(SeriesFirstDay(settings, PathField(settings.outputPaths[kSlotSoilB])), 9);
    EXPECT_EQ(SeriesFirstDay(settings, PathField(settings.outputPaths[kSlotNpp])), 10);
}

// The expected value sums each line in double, adds the line total to the day total, then divides
// by the count and converts to float.
TEST_F(SeriesFixture, EachDayIsTheSumOfItsLinesInPixelOrder) {
    // 11 lines of 150 pixels: lines summed in groups and alone, runs of 64 pixels with and
    // without inactive ones, regions that start and end inside a run; every point must be
    // the one a plain loop over lines and pixels gives, bit for bit.
    settings.lines = 11;
    settings.pixels = 150;
    // 11 x 150 = 1650 pixels.
    const int n = 11 * 150;
    std::vector<uint8_t> mask(n, 99), cover(n, 1);
    for (int i = 0; i < n; ++i) {
        // The first three columns of each line and scattered pixels leave holes in the runs of
        // active pixels.
        if (i % 150 < 3 || i % 97 == 5) mask[i] = 0;
        if (i % 31 == 7) cover[i] = 0;
    }
    testing::WriteRaster(dir.File("mask.bin"), mask);
    testing::WriteRaster(dir.File("cover.bin"), cover);
    std::vector<std::vector<float>> days;
    for (int day : {10, 11, 12}) {
        std::vector<float> v(n);
        for (int i = 0; i < n; ++i)
            v[i] = static_cast<float>((i * 7919 + day) % 1000) * 1e-3f + (i % 13 == 0 ? 3e7f : 0.0f);
        testing::WriteRaster(dir.File("Daily_NPP" + std::to_string(day) + ".bin"), v);
        days.push_back(v);
    }
    struct Region { int x0, y0, x1, y1; };
    // The regions are the whole grid, an inner box from column 5 to 140, and columns 64..127 of
    // one line.
    for (const Region r : {Region{0, 0, 149, 10}, Region{5, 1, 140, 9}, Region{64, 2, 127, 2}}) {
        const auto points = Run(r.x0, r.y0, r.x1, r.y1);
        ASSERT_TRUE(points);
        ASSERT_EQ(points->size(), 3u);
        for (int k = 0; k < 3; ++k) {
            // The reference keeps the running sum in double, like the code it checks is expected
            // to.
            double sum = 0.0;
            long count = 0;
            for (int y = r.y0; y <= r.y1; ++y) {
                double line = 0.0;
                for (int x = r.x0; x <= r.x1; ++x) {
                    const int i = y * 150 + x;
                    if (mask[i] == 0 || cover[i] == 0) continue;
                    line += days[k][i];
                    ++count;
                }
                sum += line;
            }
            // Plain equality, not a tolerance, is what holds the job to the same order of
            // additions.
            EXPECT_EQ((*points)[k].value, static_cast<float>(sum / count)) << r.x0 << " day " << k;
        }
    }
}

// Points are kept in day order, and after Reset(2) a value is rounded so that 0.123456 is stored
// as 0.12, whose float prints as 0.1199999973.
TEST(SeriesGraph, KeepsRoundedPointsInDayOrderAndSavesOnlyThose) {
    SeriesGraph graph;
    graph.Reset(2);
    // The days are added out of order; Points() returns them sorted.
    EXPECT_TRUE(graph.AddPoint(151, 2.0f));
    EXPECT_TRUE(graph.AddPoint(149, 0.123456f));
    EXPECT_TRUE(graph.AddPoint(150, 1.5f));
    // A second point for a day is refused, and the first value stays.
    EXPECT_FALSE(graph.AddPoint(150, 9.0f));  // the day has a point
    EXPECT_TRUE(graph.HasPoint(150));
    // In day order 149, 150, 151, index 1 is day 150.
    EXPECT_EQ(graph.Selected(), 1);
    EXPECT_TRUE(graph.RemovePoint(150));
    // Removing the selected point clears the selection to -1.
    EXPECT_EQ(graph.Selected(), -1);
    EXPECT_FALSE(graph.HasPoint(150));
    // Each line is the day, a tab and the value with ten decimals; day 150 is gone.
    EXPECT_EQ(FormatSeriesText(graph.Points()), "149\t0.1199999973\n151\t2.0000000000\n");

    SeriesGraph full;
    full.Reset(0);
    // kMaxPoints points fill the graph, after which a new day is refused as well.
    for (int d = 0; d < SeriesGraph::kMaxPoints; ++d) EXPECT_TRUE(full.AddPoint(d, 1.0f));
    EXPECT_FALSE(full.AddPoint(1000, 1.0f));
}

// Fixed metrics; records the markers drawn.
class RecordingCanvas : public GraphCanvas {
public:
    // Every character is 7 pixels wide, so layouts that measure text are repeatable.
    int TextWidth(const std::string& t) override { return 7 * static_cast<int>(t.size()); }
    int LineHeight() override { return 14; }
    int CharWidth() override { return 7; }
    void Line(int, int, int, int) override {}
    void Text(int, int, const std::string&, int) override {}
    void VerticalText(int, int, const std::string&) override {}
    // Markers are recorded in drawing order with their selected flag.
    void Marker(int x, int y, bool selected) override { markers.push_back({x, y, selected}); }
    struct M {
        int x, y;
        bool selected;
    };
    std::vector<M> markers;
};

// The range 0.5..149.5 matches the first NiceScale case, so the value axis must become 0..150.
TEST(SeriesGraph, LayoutPlacesPointsAndPicksThem) {
    SeriesGraph graph;
    graph.Reset(1);
    graph.SetTitles("Day of Year", "NPP");
    graph.AddPoint(1, 0.5f);
    graph.AddPoint(100, 149.5f);
    // Day 50 sorts between the others, so the NaN point has index 1.
    graph.AddPoint(50, std::numeric_limits<float>::quiet_NaN());
    RecordingCanvas canvas;
    const GraphLayout layout = graph.Layout(600, 400, canvas);
    ASSERT_TRUE(layout.valid);
    EXPECT_DOUBLE_EQ(layout.values.low, 0.0);
    EXPECT_DOUBLE_EQ(layout.values.high, 150.0);
    // A point that cannot be placed gets x = -1 in the layout.
    EXPECT_EQ(layout.x[1], -1);  // the non-finite point is left out
    // A click 3 pixels right and up still hits point 2, and one 4 pixels to the right misses.
    EXPECT_EQ(graph.PointAt(layout, layout.x[2] + 3, layout.y[2] - 3), 2);
    EXPECT_EQ(graph.PointAt(layout, layout.x[2] + 4, layout.y[2]), -1);
    // Only the two finite points are drawn, and the second marker is the selected day 100.
    graph.Select(2);
    graph.Draw(canvas, 600, 400);
    ASSERT_EQ(canvas.markers.size(), 2u);
    EXPECT_TRUE(canvas.markers[1].selected);

    SeriesGraph single;
    single.Reset(2);
    single.AddPoint(7, 3.0f);
    // A lone point is placed at the plot's left edge and bottom.
    const GraphLayout one = single.Layout(600, 400, canvas);
    EXPECT_EQ(one.x[0], one.left);
    EXPECT_EQ(one.y[0], one.bottom);
}

}  // namespace
}  // namespace ostrel
