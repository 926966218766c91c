// The PNG a frame streams into, a row at a time.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "IndexedPngWriter.h"
#include "PrivateTempDir.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;

std::array<PngColor, 256> GreyRamp() {
    std::array<PngColor, 256> palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), 7};
    return palette;
}

// Rows arrive from the top and keep their colour indices and the palette.
TEST(IndexedPngWriter, RowsFromTheTopWithTheirPalette) {
    const fs::path dir = ostrel::testing::TestTempDir("png-rows");
    const std::string path = (dir / "frame.png").string();
    const uint8_t rows[3][4] = {{0, 1, 2, 3}, {9, 9, 9, 9}, {255, 254, 0, 128}};
    IndexedPngWriter png;
    ASSERT_FALSE(png.Open(path, 4, 3, GreyRamp()));
    for (const auto& row : rows) ASSERT_FALSE(png.WriteRow(row));
    ASSERT_FALSE(png.Finish());
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    ASSERT_EQ(image.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(image.pixelIndex(x, y), rows[y][x]) << x << "," << y;
    EXPECT_EQ(image.color(254), qRgb(1, 254, 7));
    EXPECT_EQ(fs::directory_iterator(dir)->path(), path);  // no temporary file beside it
}

// A frame whose raster gave out before its last row is a failure, never a short PNG in
// place: the file that was there stays as it was and no temporary file is left.
TEST(IndexedPngWriter, AFrameCutShortIsRefusedAndLeavesNothing) {
    const fs::path dir = ostrel::testing::TestTempDir("png-short");
    const std::string path = (dir / "frame.png").string();
    std::ofstream(path) << "earlier";
    const uint8_t row[4] = {1, 2, 3, 4};
    {
        IndexedPngWriter png;
        ASSERT_FALSE(png.Open(path, 4, 3, GreyRamp()));
        ASSERT_FALSE(png.WriteRow(row));
        const auto failed = png.Finish();
        ASSERT_TRUE(failed);
        EXPECT_NE(failed->find("frame.png"), std::string::npos) << *failed;
        EXPECT_NE(failed->find("only 1 of its 3 rows"), std::string::npos) << *failed;
    }
    {
        IndexedPngWriter png;  // abandoned half-way, as a stopped job leaves it
        ASSERT_FALSE(png.Open(path, 4, 3, GreyRamp()));
        ASSERT_FALSE(png.WriteRow(row));
    }
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace ostrel::cli
