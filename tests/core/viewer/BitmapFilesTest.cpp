/*
 * Checks the 8-bit frame bitmaps byte for byte and reads them back, and checks the general
 * exporter for 8-, 24- and 32-bit images. It also follows a map that classes another day's raster,
 * saves the result as a frame, shows it and then restores its own picture. Files go to a scratch
 * directory and are read back raw through little-endian field readers.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "ViewerTestFiles.h"
#include "project/RasterConventions.h"
#include "viewer/BitmapFiles.h"
#include "viewer/Map.h"

namespace ostrel {
namespace {

TEST(FrameFile, LayoutIsByteExactAndReadsBack) {
    testing::ScratchDir dir;
    BitmapInfo info;
    info.header.width = 4;
    info.header.height = 2;
    for (int i = 0; i < 256; ++i) info.palette[i] = RainbowColor(i, 256);
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    // The frame name is the template's file name followed by the day number and .bmp, placed in
    // the given frame directory.
    const std::string path = FrameFilePath(dir.File(""), "/out/carbonflux/Daily_GPP.bin", 152);
    EXPECT_EQ(std::filesystem::path(path).filename(), "Daily_GPP.bin152.bmp");
    ASSERT_TRUE(WriteFrameFile(path, info, pixels.data()));

    const auto b = testing::ReadAll(path);
    ASSERT_EQ(b.size(), 1078u + 8);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // The file size is 1078 + 8, the reserved word at 6 is zero, and the pixels start at offset
    // 1078.
    EXPECT_EQ(testing::U32(b, 2), 1086u);
    EXPECT_EQ(testing::U32(b, 6), 0u);
    EXPECT_EQ(testing::U32(b, 10), 1078u);
    // Info header words: size 40, width 4, height 2, one plane and 8 bits per pixel packed in one
    // word, no compression, then zero image size and resolutions, 256 colours used and 0
    // important.
    const std::vector<uint32_t> header = {40, 4, 2, 0x00080001, 0, 0, 0, 0, 256, 0};
    for (std::size_t i = 0; i < header.size(); ++i) EXPECT_EQ(testing::U32(b, 14 + 4 * i), header[i]) << i;
    EXPECT_EQ(testing::U32(b, 54), 0x000000ffu);           // palette entry 0: blue
    EXPECT_EQ(testing::U32(b, 54 + 4 * 255), 0x00ff0000u);  // entry 255: red
    // Four one-byte pixels already fill a four-byte row, so the pixel bytes follow the palette
    // unpadded.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1078, b.end()), pixels);

    std::vector<uint8_t> back(8);
    ASSERT_TRUE(ReadFramePixels(path, back.data(), back.size()));
    EXPECT_EQ(back, pixels);
    EXPECT_FALSE(ReadFramePixels(path, back.data(), 9));  // short file

    DeviceBitmap image;
    ASSERT_TRUE(ReadBitmapFile(path, image));
    EXPECT_EQ(image.bits, pixels);
    EXPECT_EQ(image.palette.size(), 256u);
}

TEST(ExportBitmap, IndexedAndTrueColourLayouts) {
    testing::ScratchDir dir;
    struct Case {
        uint16_t bitCount;
        int32_t width;
        uint32_t rowBytes;
        uint32_t colours;
    };
    // Rows pad to four bytes: 5 pixels at 8 bits take 8 bytes, 3 pixels at 24 bits take 9 padded
    // to 12, and 3 at 32 bits take exactly 12; the true-colour cases carry no palette.
    for (const Case c : {Case{8, 5, 8, 256}, Case{24, 3, 12, 0}, Case{32, 3, 12, 0}}) {
        DeviceBitmap image;
        image.width = c.width;
        image.height = 2;
        image.bitCount = c.bitCount;
        image.palette.resize(c.colours, RgbQuad{1, 2, 3, 0});
        image.bits.resize(c.rowBytes * 2);
        // The pixel bytes count up from 7, so the first pixel byte in the file must be 7.
        std::iota(image.bits.begin(), image.bits.end(), uint8_t{7});
        const std::string path = dir.File("export.bmp");
        ASSERT_TRUE(WriteBitmapFile(path, image));

        const auto b = testing::ReadAll(path);
        const uint32_t infoSize = 40 + 4 * c.colours;
        ASSERT_EQ(b.size(), 14 + infoSize + 2 * c.rowBytes) << c.bitCount;
        EXPECT_EQ(testing::U32(b, 2), b.size());
        EXPECT_EQ(testing::U32(b, 10), 14 + infoSize);
        EXPECT_EQ(testing::U32(b, 18), static_cast<uint32_t>(c.width));
        EXPECT_EQ(testing::U32(b, 22), 2u);
        EXPECT_EQ(testing::U16(b, 26), 1);
        EXPECT_EQ(testing::U16(b, 28), c.bitCount);
        EXPECT_EQ(testing::U32(b, 30), 0u);
        // Unlike the frame file, the exporter records the image size here and leaves colours used
        // at 0.
        EXPECT_EQ(testing::U32(b, 34), 2 * c.rowBytes);
        EXPECT_EQ(testing::U32(b, 46), 0u);  // colours used
        EXPECT_EQ(testing::U32(b, 50), 0u);
        EXPECT_EQ(b[14 + infoSize], 7);

        DeviceBitmap back;
        ASSERT_TRUE(ReadBitmapFile(path, back));
        EXPECT_EQ(back.bits, image.bits);
        EXPECT_EQ(back.palette.size(), c.colours);

        // One byte short makes the pixel data smaller than the header promises, so the read must
        // fail.
        std::filesystem::resize_file(path, b.size() - 1);
        EXPECT_FALSE(ReadBitmapFile(path, back));
    }
    DeviceBitmap wrongPalette;
    wrongPalette.width = 4;
    wrongPalette.height = 1;
    wrongPalette.bits.resize(4);
    // An image given no palette entries is refused, and no file is left behind.
    EXPECT_FALSE(WriteBitmapFile(dir.File("bad.bmp"), wrongPalette));
    EXPECT_FALSE(std::filesystem::exists(dir.File("bad.bmp")));
}

TEST(FrameFile, MapComposesAndPlaysFrames) {
    testing::ScratchDir dir;
    const std::string day1 = dir.File("Daily_NPP1.bin");
    const std::string day2 = dir.File("Daily_NPP2.bin");
    testing::WriteRaster<float>(day1, {0.0f, 1.0f, 2.0f, 3.0f});
    testing::WriteRaster<float>(day2, {3.0f, 2.5f, 9.0f, -1.0f});
    CMap map;
    map.m_strPath = day1;
    map.m_strName = "Daily_NPP1.bin";
    map.m_strColorFile = dir.File("Daily_NPP1.bin.aux");
    map.SetAvailableSize(1, 4);
    // At 2 decimals the keys are 0, 100, 200 and 300, one class each: 0, 64, 128 and 192.
    map.SetSpecs(0, 4, 1, kFloat32, 0, 2, "Daily NPP");
    ASSERT_TRUE(map.Load(day1, true));

    // Another day's values are classed with the map's classes (between keys: the lower one).
    std::vector<uint8_t> classes(4);
    ASSERT_TRUE(map.Recolor(day2, classes.data()));
    // Day 2 gives 3.0 as key 300, class 192; 2.5 as key 250, which takes key 200's class 128; 9.0
    // above the top key, which takes 192; and -1.0 below the lowest key, which takes 0.
    EXPECT_EQ(classes, (std::vector<uint8_t>{192, 128, 192, 0}));
    const std::string frame = FrameFilePath(dir.File(""), dir.File("Daily_NPP.bin"), 2);
    ASSERT_TRUE(WriteFrameFile(frame, *map.GetBitmapInfo(), classes.data()));

    // The map's own image is kept so it can be put back once a frame has replaced the shown bits.
    DeviceBitmap own;
    ASSERT_TRUE(map.CopyBitmapTo(own));
    std::vector<uint8_t> bits(4);
    ASSERT_TRUE(map.LoadFrameBitmap(frame, bits));
    DeviceBitmap shown;
    ASSERT_TRUE(map.CopyBitmapTo(shown));
    EXPECT_EQ(shown.bits, classes);
    // A missing frame fails without putting the map into its error state, as the HasError check at
    // the end confirms.
    EXPECT_FALSE(map.LoadFrameBitmap(dir.File("missing.bmp"), bits));
    ASSERT_TRUE(map.CopyBitmapFrom(own));
    ASSERT_TRUE(map.CopyBitmapTo(shown));
    EXPECT_EQ(shown.bits, (std::vector<uint8_t>{0, 64, 128, 192}));
    EXPECT_FALSE(map.HasError());
}

}  // namespace
}  // namespace ostrel
