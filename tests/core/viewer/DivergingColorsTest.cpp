// The colours of a difference map: 0 white, below 0 blue, above 0 red, depth by magnitude.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "ViewerTestFiles.h"
#include "project/RasterConventions.h"
#include "viewer/DivergingColors.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel {
namespace {

bool operator==(const RgbQuad& a, const RgbQuad& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

const RgbQuad kWhite{255, 255, 255, 0};

TEST(DivergingColor, WhiteAtZeroDeepestAtTheEnds) {
    EXPECT_TRUE(DivergingColor(0) == kWhite);
    EXPECT_TRUE(DivergingColor(std::nan("")) == kWhite);
    EXPECT_TRUE(DivergingColor(-1) == (RgbQuad{97, 48, 5, 0}));
    EXPECT_TRUE(DivergingColor(1) == (RgbQuad{31, 0, 103, 0}));
    EXPECT_TRUE(DivergingColor(-7) == DivergingColor(-1));
    for (double t : {0.1, 0.4, 0.7}) {
        EXPECT_GT(DivergingColor(-t).blue, DivergingColor(-t).red) << t;
        EXPECT_GT(DivergingColor(t).red, DivergingColor(t).blue) << t;
        // Deeper further from 0.
        EXPECT_LT(DivergingColor(t + 0.2).green, DivergingColor(t).green) << t;
    }
}

// The colour a map gives `key`: the class of the interval the key falls in.
RgbQuad ColorOf(const CMap& map, MapKey key) {
    int32_t i = 0;
    while (i + 1 < map.GetIntervalCount() && map.GetIntervalStart(i + 1) <= key) ++i;
    return map.GetIntervalColor(map.GetIntervalStart(i));
}

struct DivergingMap : ::testing::Test {
    // Loads `values` as a one-line float map at 2 decimals and colours it.
    void Colour(const std::vector<float>& values, int32_t classes) {
        const std::string path = dir.File("diff.bin");
        testing::WriteRaster<float>(path, values);
        map.m_strPath = path;
        map.m_strName = "diff.bin";
        map.m_strColorFile = ColorFilePath(map.m_strName);
        map.SetAvailableSize(1, static_cast<int32_t>(values.size()));
        map.SetSpecs(0, static_cast<int32_t>(values.size()), 1, kFloat32, 0, 2, "");
        ASSERT_TRUE(map.Serialize(false));
        ASSERT_TRUE(ApplyDivergingColors(map, classes)) << map.GetErrorReason();
    }
    testing::ScratchDir dir;
    CMap map;
};

TEST_F(DivergingMap, ZeroAloneInWhiteSidesByMagnitude) {
    // 40 values from -2 to 1.9 and a block of zeros: regrouped into 6 classes, 0 shares its
    // class with no other value, and -2 (the largest magnitude) gets the deepest blue.
    std::vector<float> values;
    for (int i = 0; i < 40; ++i) values.push_back(-2.0f + 0.1f * static_cast<float>(i));
    values.insert(values.end(), 12, 0.0f);
    Colour(values, 6);
    EXPECT_LE(map.GetIntervalCount(), 8);
    EXPECT_TRUE(ColorOf(map, 0) == kWhite);
    EXPECT_TRUE(ColorOf(map, -200) == DivergingColor(-1));
    for (float v : values) {
        const auto key = static_cast<MapKey>(std::lround(v * 100));
        const RgbQuad c = ColorOf(map, key);
        if (key < 0) EXPECT_GT(c.blue, c.red) << v;
        if (key > 0) EXPECT_GT(c.red, c.blue) << v;
    }
    // 1.9 is a smaller magnitude than -2: a lighter tone than the deepest blue's mirror.
    EXPECT_GT(ColorOf(map, 190).green, DivergingColor(1).green);

    // The image shows the new colours: the zero pixels are drawn white.
    DeviceBitmap image;
    ASSERT_TRUE(map.CopyBitmapTo(image));
    const uint8_t zeroClass = image.TopRow(0)[values.size() - 1];
    EXPECT_TRUE(image.palette[zeroClass] == kWhite);
}

TEST_F(DivergingMap, MapWithoutNegativeValuesIsAllReds) {
    Colour({0.5f, 1.0f, 1.5f, 2.0f}, 0);  // the map's own classes
    for (MapKey key : {50, 100, 150, 200}) {
        const RgbQuad c = ColorOf(map, key);
        EXPECT_GT(c.red, c.blue) << key;
    }
    EXPECT_TRUE(ColorOf(map, 200) == DivergingColor(1));
}

}  // namespace
}  // namespace ostrel
