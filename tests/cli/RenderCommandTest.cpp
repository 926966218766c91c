/*
 * Runs the render command as a child process and checks the images and legends it writes, byte by
 * byte. The fixture writes a headerless 40 x 30 float raster into a fresh temporary directory
 * before each test and removes the directory afterwards. PNG output is checked through the width
 * and height in its header. BMP output is read at fixed offsets: a 54-byte header, a 1024-byte
 * palette of 256 four-byte entries and then pixel rows from byte 1078, stored bottom-up. The last
 * tests first build a project with the sample, settings, climate and run commands, then render one
 * of its days.
 */
#include <gtest/gtest.h>

#include "PrivateTempDir.h"
#include "common/CommandRunner.h"
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Result = ostrel::testing::CommandResult;

// Standard error is left out: the tests read what the commands print.
Result RunCli(const std::string& args) {
    // Exact comparisons of r.output depend on this, because anything the command writes to
    // standard error cannot get into the captured text.
    return ostrel::testing::RunCli(args, ostrel::testing::ErrorStream::kDiscarded);
}

// Joins four bytes, most significant first; for example, bytes 00 00 00 50 give 80. The caller has
// to make sure that at + 3 is inside b. In a PNG, the header's width sits at byte 16 and its
// height at byte 20.
uint32_t BigEndian32(const std::vector<unsigned char>& b, std::size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Each test gets its own directory from SetUp, so files from one test never reach another.
class Render : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ostrel::testing::TestTempDir();
        std::vector<float> v(40 * 30);
        // The values repeat every 37 pixels and run 0, 0.5, ..., 18, so there are 37 distinct
        // values; the 1200 floats make a 4800-byte file.
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 37) * 0.5f;
        // Native-order floats with no header, which is the layout that --type 4 with --pixels and
        // --lines then reads.
        std::ofstream(raster(), std::ios::binary)
            .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string raster() const { return (dir / "Daily_NPP180.bin").string(); }
    std::string file(const char* name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

// The raster is 40 x 30 and the box is 80 x 70. The expected image is 80 x 60: both sides are
// doubled, and the aspect ratio is kept.
TEST_F(Render, WritesPngOfTheFittedSizeAndPrintsTheLegend) {
    const Result r = RunCli("render " + raster() + " -o " + file("map.png") +
                            " --type 4 --pixels 40 --lines 30 --size 80x70 --intervals 4 --legend");
    ASSERT_EQ(r.status, 0);
    std::ifstream in(file("map.png"), std::ios::binary);
    const std::vector<unsigned char> png(std::istreambuf_iterator<char>(in), {});
    // More than 24 bytes are needed so that the height read at bytes 20..23 stays inside the
    // vector.
    ASSERT_GT(png.size(), 24u);
    // Bytes 1..3 of the PNG signature spell "PNG"; byte 0 is not text.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(BigEndian32(png, 16), 80u);  // enlarged x2
    EXPECT_EQ(BigEndian32(png, 20), 60u);
    // The legend has four intervals over the range 0..18, so the breakpoints are 18 / 4 = 4.5
    // apart. Each line holds a breakpoint and its red, green and blue values, separated by tabs.
    EXPECT_EQ(r.output, "Breakpoint\tR\tG\tB\n0.00\t0\t0\t255\n4.50\t0\t255\t254\n"
                     "9.00\t2\t255\t0\n13.50\t255\t251\t0\n");
}

// A fill whose key passes the 32-bit range at 6 and 8 decimals is listed as itself.
TEST_F(Render, TheLegendListsAFillAsItselfAtEveryPrecision) {
    // Scaled by 10^6, 3000.5 becomes 3000500000, which is beyond the 2147483647 that a signed
    // 32-bit integer holds. Scaled by 10^8, -999 is beyond that range as well.
    const std::vector<float> v = {-999.0f, -0.0076f, 3000.5f, 0.0f};
    std::ofstream(file("flow.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
    // At 2 decimals, -0.0076 is printed as -0.01. The colours in each row stay the same whatever
    // the precision.
    const struct {
        int decimals;
        const char* legend;
    } cases[] = {
        {2, "-999.00\t0\t0\t255\n-0.01\t0\t255\t254\n0.00\t2\t255\t0\n3000.50\t255\t251\t0\n"},
        {6, "-999.000000\t0\t0\t255\n-0.007600\t0\t255\t254\n0.000000\t2\t255\t0\n"
            "3000.500000\t255\t251\t0\n"},
        {8, "-999.00000000\t0\t0\t255\n-0.00760000\t0\t255\t254\n0.00000000\t2\t255\t0\n"
            "3000.50000000\t255\t251\t0\n"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli("render " + file("flow.bin") + " -o " + file("flow.png") +
                                " --type 4 --pixels 4 --lines 1 --decimals " +
                                std::to_string(c.decimals) + " --legend");
        ASSERT_EQ(r.status, 0) << c.decimals;
        EXPECT_EQ(r.output, std::string("Breakpoint\tR\tG\tB\n") + c.legend) << c.decimals;
        // Deleting the image here means each pass starts without the previous pass's output.
        std::filesystem::remove(file("flow.png"));
    }
}

// --nodata-background leaves the NODATA of the .hdr beside the raster out of the classes and
// draws it in white (palette entry 255); without the flag the fill is a class as before.
TEST_F(Render, NoDataBackgroundTakesTheFillOutOfTheClasses) {
    // The fill value appears twice, at both ends of the line.
    const std::vector<float> v = {-999.0f, 0.5f, 3.0f, -999.0f};
    std::ofstream(file("flow.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
    // The NODATA line of this header is the value that --nodata-background takes out of the
    // classes.
    std::ofstream(file("flow.hdr")) << "NROWS 1\nNCOLS 4\nNBITS 32\nPIXELTYPE FLOAT\nNODATA -999\n";
    const std::string base = "render " + file("flow.bin") + " --type 4 --pixels 4 --lines 1 --legend -o ";
    const Result plain = RunCli(base + file("plain.bmp"));
    ASSERT_EQ(plain.status, 0);
    // Without the flag, -999 is a class of its own, so there are three classes.
    EXPECT_EQ(plain.output, "Breakpoint\tR\tG\tB\n-999.00\t0\t0\t255\n0.50\t0\t255\t169\n"
                         "3.00\t170\t255\t0\n");
    const Result shown = RunCli(base + file("shown.bmp") + " --nodata-background");
    ASSERT_EQ(shown.status, 0);
    // With the flag, only 0.5 and 3.0 are classes, so there are two.
    EXPECT_EQ(shown.output, "Breakpoint\tR\tG\tB\n0.50\t0\t0\t255\n3.00\t2\t255\t0\n");
    std::ifstream bmp(file("shown.bmp"), std::ios::binary);
    const std::vector<unsigned char> b(std::istreambuf_iterator<char>(bmp), {});
    // 1078 bytes of headers and palette, plus one 4-byte row; a row of 4 bytes needs no padding to
    // a 4-byte boundary.
    ASSERT_EQ(b.size(), 1078u + 4);
    // Both fills are drawn with index 255. With two classes spaced 256 / 2 apart, 0.5 gets index 0
    // and 3.0 gets index 128.
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 1078, b.end()),
              (std::vector<unsigned char>{255, 0, 128, 255}));
    // Palette entries are stored blue, green, red, reserved; entry 255 starts at byte 54 + 4 *
    // 255, and all three of its colour bytes are 255.
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 54 + 4 * 255, b.begin() + 54 + 4 * 255 + 3),
              (std::vector<unsigned char>{255, 255, 255}));
}

TEST_F(Render, WritesBitmapAndRefusesBadInput) {
    ASSERT_EQ(RunCli("render " + raster() + " -o " + file("map.bmp") + " --type 4 --pixels 40 --lines 30").status, 0);
    // Each 40-byte row is already a multiple of 4, so the size is just the headers, the palette
    // and 40 * 30 pixel bytes.
    EXPECT_EQ(std::filesystem::file_size(file("map.bmp")), 14u + 40 + 1024 + 40 * 30);
    // The raster is shorter than 40 x 31 floats.
    EXPECT_NE(RunCli("render " + raster() + " -o " + file("bad.png") + " --type 4 --pixels 40 --lines 31").status, 0);
    // A refused render leaves no file behind. The raster holds 4800 bytes, and 40 x 31 floats
    // would need 4960.
    EXPECT_FALSE(std::filesystem::exists(file("bad.png")));
    // The extension alone decides whether the format is accepted, and .gif is refused.
    EXPECT_NE(RunCli("render " + raster() + " -o " + file("map.gif") + " --type 4 --pixels 40 --lines 30").status, 0);
}

// The QGIS style's discrete classes give every pixel the colour the map gives it.
TEST_F(Render, QgisStyleClassesEveryValueAsTheMap) {
    // --qml also writes a QGIS style file for the same classes.
    ASSERT_EQ(RunCli("render " + raster() + " -o " + file("map.bmp") + " --qml " +
                     file("style.qml") + " --type 4 --pixels 40 --lines 30 --intervals 4")
                  .status,
              0);
    std::ifstream in(file("style.qml"));
    const std::string qml(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(qml.find("colorRampType=\"DISCRETE\""), std::string::npos) << qml;
    // The upper bound of one class and its colour, packed as 0xRRGGBB.
    struct Item {
        double upper;
        unsigned colour;
    };
    std::vector<Item> items;
    // Goes through each "<item " tag in turn. The lambda finds name=" after the tag start and
    // takes the text up to the next quote.
    for (std::size_t at = qml.find("<item "); at != std::string::npos; at = qml.find("<item ", at + 1)) {
        const auto attribute = [&](const char* name) {
            const std::size_t from = qml.find(std::string(name) + "=\"", at) + std::string(name).size() + 2;
            return qml.substr(from, qml.find('"', from) - from);
        };
        const std::string value = attribute("value");
        // The last class has "inf" as its upper bound. The colour is "#rrggbb", so the '#' is
        // skipped and the rest is read as hexadecimal.
        items.push_back({value == "inf" ? INFINITY : std::stod(value),
                         static_cast<unsigned>(std::stoul(attribute("color").substr(1), nullptr, 16))});
    }
    // There is one item per interval given by --intervals 4.
    ASSERT_EQ(items.size(), 4u);

    std::ifstream bmpIn(file("map.bmp"), std::ios::binary);
    const std::vector<unsigned char> bmp(std::istreambuf_iterator<char>(bmpIn), {});
    ASSERT_EQ(bmp.size(), 14u + 40 + 1024 + 40 * 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The same float arithmetic as SetUp, widened afterwards, so the value compared is
            // exactly the one that was drawn.
            const double v = static_cast<float>((y * 40 + x) % 37) * 0.5f;
            // BMP rows are stored bottom-up, so raster line y sits at stored row 29 - y.
            const unsigned index = bmp[1078 + (29 - y) * 40 + x];
            // The palette entry is stored blue first; here it is rebuilt as 0xRRGGBB to match the
            // QML colour.
            const unsigned drawn = (unsigned{bmp[54 + index * 4 + 2]} << 16) |
                                   (unsigned{bmp[54 + index * 4 + 1]} << 8) | bmp[54 + index * 4];
            // In a discrete ramp, a value belongs to the first class whose upper bound is at least
            // that value.
            const auto item = std::find_if(items.begin(), items.end(),
                                           [&](const Item& i) { return v <= i.upper; });
            ASSERT_NE(item, items.end());
            EXPECT_EQ(item->colour, drawn) << "value " << v;
        }
    }
}

// Builds a 20 x 20 project, runs it for day 180 only and renders that day from the output of the
// run.
TEST_F(Render, DrawsADayOfAProjectOutputAsTheMapWindowClassifiesIt) {
    const std::string project = file("p/sample.qxps");
    ASSERT_EQ(RunCli("sample " + file("p") + " --lines 20 --pixels 20").status, 0);
    ASSERT_EQ(RunCli("settings set " + project + " startDay=180 endDay=180").status, 0);
    ASSERT_EQ(RunCli("climate " + project).status, 0);
    ASSERT_EQ(RunCli("run " + project).status, 0);
    const Result r = RunCli("render --project " + project +
                            " --output Daily_NPP --day 180 -o " + file("npp.bmp"));
    ASSERT_EQ(r.status, 0);

    // Expected classes straight from the day file: float32 keys at 2 decimals (ties to
    // even), one class per distinct key spaced floor(256 / count) apart, rows bottom-up.
    std::ifstream in(file("p/output/carbonflux/Daily_NPP180.bin"), std::ios::binary);
    std::vector<float> v(20 * 20);
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * 4)));
    std::vector<long> keys;
    // lrint rounds in the current rounding mode, which is to-nearest with ties to even by default.
    // For example, 100 * 0.125f gives 12.5, which becomes 12.
    for (float x : v) keys.push_back(std::lrint(100.0f * x));
    std::vector<long> distinct = keys;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    ASSERT_LE(distinct.size(), 256u);
    // With 3 distinct keys the step is 85, so the indices are 0, 85 and 170.
    const auto step = static_cast<long>(256 / distinct.size());
    std::vector<unsigned char> expected;
    // Lines are pushed from the last to the first, to match the bottom-up rows of the BMP.
    for (int line = 19; line >= 0; --line) {
        for (int pixel = 0; pixel < 20; ++pixel) {
            const long key = keys[static_cast<std::size_t>(line * 20 + pixel)];
            // lower_bound gives the rank of the key among the sorted distinct keys, and each rank
            // is multiplied by the step.
            expected.push_back(static_cast<unsigned char>(
                step * (std::lower_bound(distinct.begin(), distinct.end(), key) - distinct.begin())));
        }
    }
    std::ifstream bmp(file("npp.bmp"), std::ios::binary);
    const std::vector<unsigned char> b(std::istreambuf_iterator<char>(bmp), {});
    // Rows of 20 pixels need no padding, so there are exactly 400 pixel bytes after the 1078.
    ASSERT_EQ(b.size(), 1078u + 400);
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 1078, b.end()), expected);

    // A day the run did not write, and a daily output without a day, are refused.
    EXPECT_NE(RunCli("render --project " + project + " --output Daily_NPP --day 181 -o " +
                     file("none.bmp")).status, 0);
    // A daily output given without --day is refused, just like a day that has no file.
    EXPECT_NE(RunCli("render --project " + project + " --output Daily_NPP -o " +
                     file("none.bmp")).status, 0);
    // Neither refused command leaves a file behind.
    EXPECT_FALSE(std::filesystem::exists(file("none.bmp")));
}

// Stdout and stderr together, for the messages.
Result RunCliMerged(const std::string& args) { return ostrel::testing::RunCli(args); }

// Options that do not go together, or values that are plainly wrong, are named instead of
// silently ignored; a structure that covers only part of the file draws with a warning.
TEST_F(Render, MessagesNameTheProblem) {
    // A thousand copies of one byte. The file's size alone already differs from the 32504 bytes of
    // a settings file.
    std::ofstream(file("random.qxps"), std::ios::binary) << std::string(1000, '\x5a');
    const std::string project = " --project " + file("random.qxps") + " --output Daily_NPP";
    // A status of 0 means the image was drawn, 1 means a refusal, and a negative status accepts
    // any nonzero exit. inMessage has to appear somewhere in the combined output.
    const struct {
        std::string args;
        int status;  // 0: drawn
        const char* inMessage;
    } cases[] = {
        {raster() + project + " --day 3", 1, "either a RASTER or --project"},
        {"--project " + file("random.qxps") + " --output Daily_NPP --day 3", 1,
         "the file holds 1000 bytes; a project settings file holds exactly 32504"},
        {raster() + " --type 4 --pixels 40 --lines 30 --day 3", 1, "go with --project"},
        {raster() + " --type 4 --pixels 40 --lines 30 --day -5", -1, "--day"},
        {raster() + " --type 0 --pixels 40 --lines 30", 0,
         "holds 4800 bytes; 30 lines x 40 pixels of type 0 (and 0 header bytes) use only 1200"},
    };
    for (const auto& c : cases) {
        const Result r = RunCliMerged("render " + c.args + " -o " + file("m.bmp"));
        // A negative status is used where the command-line parser, and not the command itself,
        // chooses the exit status.
        if (c.status >= 0) EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        else EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.output.find(c.inMessage), std::string::npos) << c.args << "\n" << r.output;
    }
}

}  // namespace
