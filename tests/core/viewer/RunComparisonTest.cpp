// Comparing two runs: which output a map file is, the difference written in the output's
// type, the precision a difference map gets, and two series paired by day.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "project/OutputCatalogue.h"
#include "project/RasterConventions.h"
#include "viewer/RunComparison.h"

namespace ostrel {
namespace {

// Each slot and kind that has a map command must round-trip: the path built for it is found again
// with the same slot, kind and day (167 for day files, 0 otherwise).
TEST(RunComparison, EveryOutputMapPathIsFoundAgain) {
    ProjectSettings s = MakeStartupSettings();
    SetPathField(s.outputDir, "/runs/a/output");
    ASSERT_TRUE(BuildOutputTemplates(s));
    int found = 0;
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        for (OutputFileKind kind :
             {OutputFileKind::Day, OutputFileKind::Total, OutputFileKind::Static}) {
            // Slots without a map for this kind have no path to test.
            if (!FindOutputMapCommand(slot, kind)) continue;
            const int day = kind == OutputFileKind::Day ? 167 : 0;
            const auto output = FindOutputOfPath(s, OutputMapPath(s, slot, kind, day), 167);
            ASSERT_TRUE(output) << slot;
            EXPECT_EQ(output->slot, slot);
            EXPECT_EQ(output->kind, kind) << slot;
            EXPECT_EQ(output->day, day) << slot;
            ++found;
        }
    }
    // Guards against the loop passing because almost every slot was skipped.
    EXPECT_GT(found, 30);
    // A path that matches no output template yields nothing.
    EXPECT_FALSE(FindOutputOfPath(s, "/runs/a/dem.bin", -1));
    // A day file opened without its day (by hand) is not taken for another day's.
    EXPECT_FALSE(FindOutputOfPath(s, OutputMapPath(s, kSlotNpp, OutputFileKind::Day, 167), -1));
}

// Out-of-range differences clamp to the type's limits: -40000.5 and 40000 become -32768 and 32767
// in int16. In uint8, negatives become 0 and 300 becomes 255.
TEST(RunComparison, DifferenceBytesSaturateIntegerTypes) {
    const std::vector<double> values{-40000.5, -3.0, 0.0, 300.0, 40000.0};
    const std::string i16 = DifferenceBytes(values, kInt16);
    std::vector<int16_t> shorts(values.size());
    ASSERT_EQ(i16.size(), shorts.size() * 2);
    // The bytes are reinterpreted in native order, 2 per int16 element.
    std::memcpy(shorts.data(), i16.data(), i16.size());
    EXPECT_EQ(shorts, (std::vector<int16_t>{-32768, -3, 0, 300, 32767}));
    const std::string u8 = DifferenceBytes(values, kUInt8);
    EXPECT_EQ(std::vector<uint8_t>(u8.begin(), u8.end()),
              (std::vector<uint8_t>{0, 0, 0, 255, 255}));
    const std::string f32 = DifferenceBytes({-0.25}, kFloat32);
    float f;
    std::memcpy(&f, f32.data(), sizeof f);
    EXPECT_EQ(f, -0.25f);
}

// Decimals grow until about three significant digits show but never drop below the output's own.
// 0.0123 needs 4 and 150 keeps 2, zero keeps the output's 2, 1e-9 stops at 6, and 0.5 with 1 gives
// 3.
TEST(RunComparison, DifferenceDecimalsShowAboutThreeDigits) {
    const struct {
        double magnitude;
        int outputDecimals, expected;
    } cases[] = {{0.0123, 2, 4}, {150.0, 2, 2}, {0.0, 2, 2}, {1e-9, 2, 6}, {0.5, 1, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(DifferenceDecimals(c.magnitude, c.outputDecimals), c.expected) << c.magnitude;
    // A float output starts from its own decimals; the integer climate tenths keep theirs.
    EXPECT_EQ(DifferenceMapDecimals(kSlotNpp, OutputFileKind::Day, 0.0123), 4);
    EXPECT_EQ(DifferenceMapDecimals(kSlotTmin, OutputFileKind::Day, 0.0123), 1);
}

TEST(RunComparison, SeriesArePairedByDay) {
    // Only days 2 and 3 are in both series. B - A gives 0.5 and -2, so the mean is -0.75. The
    // largest difference by size is -2 on day 3. Day 1 exists only in A and day 4 only in B.
    const SeriesDifference d =
        DifferenceOfSeries({{1, 1.0f}, {2, 2.0f}, {3, 3.0f}}, {{2, 2.5f}, {3, 1.0f}, {4, 0.0f}});
    ASSERT_EQ(d.rows.size(), 2u);
    EXPECT_EQ(d.rows[0].day, 2);
    EXPECT_EQ(d.rows[1].Difference(), -2.0);
    EXPECT_EQ(d.onlyA, std::vector<int>{1});
    EXPECT_EQ(d.onlyB, std::vector<int>{4});
    EXPECT_EQ(d.mean, -0.75);
    EXPECT_EQ(d.minimum, -2.0);
    EXPECT_EQ(d.maximum, 0.5);
    EXPECT_EQ(d.largest, -2.0);
    EXPECT_EQ(d.largestDay, 3);
    EXPECT_EQ(d.differingDays, 2);
    // Each paired row is day, A, B and difference at 10 decimals. A summary line and the unpaired
    // day lists follow.
    const std::string text = FormatSeriesDifference("ET", d);
    EXPECT_NE(text.find("2\t2.0000000000\t2.5000000000\t0.5000000000\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("ET basin mean, B - A over 2 days: mean -0.75, min -2, max 0.5; 2 days "
                        "differ; largest difference -2 on day 3\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("days only A has: 1\ndays only B has: 4\n"), std::string::npos) << text;

    // Equal series: nothing differs, and no day is named as the largest difference.
    const SeriesDifference same =
        DifferenceOfSeries({{5, 1.0f}, {6, 1.0f}}, {{5, 1.0f}, {6, 1.0f}});
    EXPECT_EQ(same.differingDays, 0);
    EXPECT_NE(FormatSeriesDifference("ET", same).find("max 0; no day differs\n"),
              std::string::npos);
    // Only the pixel count is set; the default statistics are zero, and the text reads as no
    // difference.
    MapDifference unchanged;
    unchanged.activePixels = 12;
    EXPECT_EQ(FormatMapDifference("ET", unchanged),
              "ET, B - A over 12 active pixels: mean 0, min 0, max 0; no pixel differs");
    // No shared day leaves no rows to pair.
    EXPECT_TRUE(DifferenceOfSeries({{5, 1.0f}}, {{6, 1.0f}}).rows.empty());
}

}  // namespace
}  // namespace ostrel
