// `ostrel-cli compare`: two runs of the sample differing in one parameter; the printed
// statistics, the written difference and the day-by-day series against what the test works
// out from the two runs' rasters; the drawings of both.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/CommandRunner.h"
#include "PrivateTempDir.h"
#include "common/TestRasters.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using ostrel::testing::Capture;
using ostrel::testing::ReadRaster;

// Every command runs the built command-line tool at the path the build passes in as
// OSTREL_CLI_PATH.
const std::string kCli = OSTREL_CLI_PATH;

// The sample, every output kept, with `assignment` set, run over two days.
std::string RunSample(const fs::path& dir, const std::string& assignment) {
    // Failures here are EXPECTs rather than ASSERTs, so the project path is returned even after a
    // failed step, and the caller's own checks on the rasters stop the test.
    int status = 0;
    const std::string project = (dir / "sample.qxps").string();
    std::string text =
        Capture(kCli + " sample " + dir.string() + " --lines 20 --pixels 24 --days 2", status);
    EXPECT_EQ(status, 0) << text;
    // An interval of 1 keeps the GPP and NPP rasters of every day. An empty `assignment` leaves
    // only a trailing space in the command.
    text = Capture(kCli + " settings set " + project + " gppInterval=1 nppInterval=1 " + assignment,
                   status);
    EXPECT_EQ(status, 0) << text;
    // The shell's && runs the model only when the climate step exited with 0. One status therefore
    // covers both steps.
    text = Capture(kCli + " climate " + project + " && " + kCli + " run " + project, status);
    EXPECT_EQ(status, 0) << text;
    return project;
}

TEST(CompareCommand, StatisticsAndDifferenceOfTwoRunsDifferingInOneParameter) {
    const fs::path root = testing::TestTempDir("compare");
    // Run A keeps the sample's defaults and run B changes one vegetation parameter. The comparison
    // below needs at least one active pixel where they differ.
    const std::string a = RunSample(root / "a", "");
    const std::string b = RunSample(root / "b", "vegParams.Conifer.vmax25=35");
    const std::string diffPath = (root / "diff.bin").string();
    const std::string plotPath = (root / "diff.png").string();
    int status = 0;
    const std::string output =
        Capture(kCli + " compare " + a + " " + b + " Daily_NPP --day 167 -o " + diffPath +
                    " --plot " + plotPath,
                status);
    ASSERT_EQ(status, 0) << output;

    // These are the two runs' rasters for the day the command is asked about. The test works out
    // its own statistics from them.
    const auto va = ReadRaster<float>((root / "a/output/carbonflux/Daily_NPP167.bin").string());
    const auto vb = ReadRaster<float>((root / "b/output/carbonflux/Daily_NPP167.bin").string());
    const auto mask = ReadRaster<uint8_t>((root / "a/watershed.bin").string());
    const auto cover = ReadRaster<uint8_t>((root / "a/landcover.bin").string());
    // 20 lines by 24 pixels gives 480 values in row-major order.
    ASSERT_EQ(va.size(), 20u * 24u);
    ASSERT_EQ(vb.size(), va.size());
    long long active = 0, differing = 0;
    double sum = 0, low = 1e300, high = -1e300, largest = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < va.size(); ++i) {
        // A pixel is active only when both the watershed mask and the land cover are non-zero, the
        // same rule BasinMeans uses.
        if (mask[i] == 0 || cover[i] == 0) continue;
        const double d = static_cast<double>(vb[i]) - va[i];
        ++active;
        sum += d;
        low = std::fmin(low, d);
        high = std::fmax(high, d);
        differing += d != 0;
        // The strict > keeps the first pixel in row-major order when two differences tie. If
        // nothing differs, `largest` stays 0.
        if (std::fabs(d) > std::fabs(largest)) largest = d, at = i;
    }
    ASSERT_GT(differing, 0) << "the parameter changed nothing";
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "Daily_NPP, B - A over %lld active pixels: mean %.9g, min %.9g, max %.9g; %lld "
                  "pixels differ; largest difference %.9g at line %zu, pixel %zu",
                  active, sum / active, low, high, differing, largest, at / 24 + 1, at % 24 + 1);
    EXPECT_NE(output.find(expected), std::string::npos) << output << "\nexpected: " << expected;

    const auto diff = ReadRaster<float>(diffPath);
    ASSERT_EQ(diff.size(), va.size());
    for (std::size_t i = 0; i < va.size(); ++i)
        ASSERT_EQ(diff[i], static_cast<float>(double(vb[i]) - va[i])) << i;
    EXPECT_TRUE(fs::exists(root / "diff.hdr"));

    // The drawing: the map with its legend beside it, in blues, white and reds only (no
    // greens or yellows of the usual colour scale).
    QImage plot(QString::fromStdString(plotPath));
    ASSERT_FALSE(plot.isNull());
    // The legend sits beside the map, so the image is wider than it is tall.
    EXPECT_GT(plot.width(), plot.height());
    int coloured = 0, greenish = 0;
    for (int y = 0; y < plot.height(); ++y)
        for (int x = 0; x < plot.width(); ++x) {
            const QColor c = plot.pixelColor(x, y);
            // A pixel counts as coloured when its red and blue differ by more than 60. It counts
            // as greenish when green exceeds both red and blue by more than 10.
            coloured += std::abs(c.red() - c.blue()) > 60;
            greenish += c.green() > std::max(c.red(), c.blue()) + 10;
        }
    EXPECT_GT(coloured, 0);
    EXPECT_EQ(greenish, 0);

    // One file named for both the raster and the drawing is refused before either is written.
    const std::string both = (root / "both.bin").string();
    // The same path is given to -o and --plot. The refusal must come before anything is written,
    // so the file must not exist afterwards.
    Capture(kCli + " compare " + a + " " + b + " Daily_NPP --day 167 -o " + both + " --plot " + both,
            status);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(fs::exists(both));

    // Grids of another size are refused, both projects named.
    const std::string small = (root / "c/sample.qxps").string();
    // One extra line makes a 21-by-24 grid. Only the sample is written, so the refusal must come
    // from the grid sizes alone.
    Capture(kCli + " sample " + (root / "c").string() + " --lines 21 --pixels 24 --days 2", status);
    const std::string refused =
        Capture(kCli + " compare " + a + " " + small + " Daily_NPP --day 167", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(refused.find(a), std::string::npos) << refused;
    EXPECT_NE(refused.find(small), std::string::npos) << refused;
}

// The basin mean (active pixels: mask and land cover not 0) of each day file of Daily_NPP.
std::map<int, double> BasinMeans(const fs::path& run) {
    const auto mask = ReadRaster<uint8_t>((run / "watershed.bin").string());
    const auto cover = ReadRaster<uint8_t>((run / "landcover.bin").string());
    std::map<int, double> means;
    // Day files that were not written are skipped, so the map holds only the days the run kept, in
    // day order.
    for (int day = 1; day <= 366; ++day) {
        const fs::path file = run / ("output/carbonflux/Daily_NPP" + std::to_string(day) + ".bin");
        if (!fs::exists(file)) continue;
        const auto values = ReadRaster<float>(file.string());
        double sum = 0;
        int active = 0;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (mask[i] != 0 && cover[i] != 0) sum += values[i], ++active;
        means[day] = sum / active;
    }
    return means;
}

TEST(CompareCommand, SeriesDayByDayEqualBasinMeansOfTheRasters) {
    const fs::path root = testing::TestTempDir("compare-series");
    const std::string a = RunSample(root / "a", "");
    const std::string b = RunSample(root / "b", "vegParams.Conifer.vmax25=35");
    const std::string plotPath = (root / "series.png").string();
    int status = 0;
    // The shell sends the tool's standard error to /dev/null, so only the table and the summary
    // are parsed.
    const std::string output =
        Capture(kCli + " compare " + a + " " + b + " Daily_NPP --series --plot " + plotPath +
                    " 2>/dev/null",
                status);
    ASSERT_EQ(status, 0) << output;
    const std::map<int, double> meansA = BasinMeans(root / "a"), meansB = BasinMeans(root / "b");
    ASSERT_FALSE(meansA.empty());

    // The table: one row per day, A and B the basin means, then B - A.
    std::istringstream lines(output);
    std::string line;
    std::map<int, double> printedDifference;
    while (std::getline(lines, line)) {
        int day = 0;
        double va = 0, vb = 0, diff = 0;
        // Lines that do not hold four tab-separated numbers, such as the summary, are skipped.
        if (std::sscanf(line.c_str(), "%d\t%lf\t%lf\t%lf", &day, &va, &vb, &diff) != 4) continue;
        ASSERT_TRUE(meansA.count(day) && meansB.count(day)) << line;
        // The tolerance is relative (1e-6) with a 1e-9 floor, so means near zero are still
        // compared.
        EXPECT_NEAR(va, meansA.at(day), 1e-6 * std::fabs(meansA.at(day)) + 1e-9) << line;
        EXPECT_NEAR(vb, meansB.at(day), 1e-6 * std::fabs(meansB.at(day)) + 1e-9) << line;
        // The printed difference must agree with the two printed means of its own row.
        EXPECT_NEAR(diff, vb - va, 2e-10) << line;
        printedDifference[day] = diff;
    }
    // There must be exactly one row for each day file found on disk.
    ASSERT_EQ(printedDifference.size(), meansA.size()) << output;

    // The summary agrees with the rows.
    double sum = 0, low = 1e300, high = -1e300, largest = 0;
    int largestDay = 0, differing = 0;
    for (const auto& [day, d] : printedDifference) {
        sum += d, low = std::fmin(low, d), high = std::fmax(high, d), differing += d != 0;
        // `largestDay == 0` takes the first day unconditionally. After that the strict > keeps the
        // earliest day on ties, as in the pixel search above.
        if (largestDay == 0 || std::fabs(d) > std::fabs(largest)) largest = d, largestDay = day;
    }
    ASSERT_GT(differing, 0) << "the parameter changed no basin mean";
    const std::size_t at = output.find("Daily_NPP basin mean, B - A over ");
    ASSERT_NE(at, std::string::npos) << output;
    int days = 0, printedDiffering = 0, printedDay = 0;
    double mean = 0, printedLow = 0, printedHigh = 0, printedLargest = 0;
    // Parsing starts at the summary's first word, and all seven fields must be read for the format
    // to match.
    ASSERT_EQ(std::sscanf(output.c_str() + at,
                          "Daily_NPP basin mean, B - A over %d days: mean %lf, min %lf, max %lf; "
                          "%d days differ; largest difference %lf on day %d",
                          &days, &mean, &printedLow, &printedHigh, &printedDiffering,
                          &printedLargest, &printedDay),
              7)
        << output;
    EXPECT_EQ(days, static_cast<int>(printedDifference.size()));
    EXPECT_NEAR(mean, sum / days, 1e-9);
    EXPECT_NEAR(printedLow, low, 1e-9);
    EXPECT_NEAR(printedHigh, high, 1e-9);
    EXPECT_EQ(printedDiffering, differing);
    EXPECT_NEAR(printedLargest, largest, 1e-9);
    EXPECT_EQ(printedDay, largestDay);
    EXPECT_FALSE(QImage(QString::fromStdString(plotPath)).isNull());

    // --series goes with neither a day nor a raster to write; nothing is written then.
    for (const std::string& extra : {std::string(" --day 167"), " -o " + (root / "s.bin").string()}) {
        const std::string refused =
            Capture(kCli + " compare " + a + " " + b + " Daily_NPP --series" + extra, status);
        EXPECT_NE(status, 0) << extra << "\n" << refused;
    }
    EXPECT_FALSE(fs::exists(root / "s.bin"));
}

}  // namespace
}  // namespace ostrel::cli
