#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "ViewerTestFiles.h"
#include "project/RasterConventions.h"
#include "viewer/Map.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel {
namespace {

// Opens `path` as the document does: names, colour file, available size, structure.
void Prepare(CMap& map, const std::string& path, int32_t pixels, int32_t lines, int32_t type,
             int32_t decimals, int32_t availWidth, int32_t availHeight) {
    map.m_strPath = path;
    map.m_strName = std::filesystem::path(path).filename().string();
    map.m_strColorFile = ColorFilePath(map.m_strName);
    map.SetAvailableSize(availHeight, availWidth);
    map.SetSpecs(0, pixels, lines, type, 0, decimals, "");
}

// Keys of the displayed pixels, top row first.
std::vector<MapKey> Keys(CMap& map) {
    const MapSize s = map.GetDisplaySize();
    std::vector<MapKey> bottomUp(static_cast<std::size_t>(s.width) * s.height);
    EXPECT_TRUE(map.ReadRaster(map.m_strPath, bottomUp.data()));
    std::vector<MapKey> top;
    for (int32_t y = s.height - 1; y >= 0; --y) {
        top.insert(top.end(), bottomUp.begin() + y * s.width, bottomUp.begin() + (y + 1) * s.width);
    }
    return top;
}

TEST(RoundToInt, TiesToEvenThroughFloat) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, int32_t> cases[] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {12.5f, 12}, {123.4f, 123},
        {4194304.5f, 4194304}, {4194305.5f, 4194306}, {-8388609.0f, -8388609},
        {-2147483648.0f, INT32_MIN}, {3.0e9f, INT32_MIN}, {nan, INT32_MIN},
    };
    for (auto [in, out] : cases) EXPECT_EQ(RoundToInt(in), out) << in;
}

TEST(Map, ElementConversionOfEveryType) {
    testing::ScratchDir dir;
    struct Case {
        int32_t type;
        int32_t decimals;
        std::vector<MapKey> keys;
    };
    const std::string path = dir.File("r.bin");
    const auto run = [&](int32_t type, int32_t decimals) {
        CMap map;
        Prepare(map, path, 4, 1, type, decimals, 4, 1);
        map.FitZoom();
        return Keys(map);
    };
    testing::WriteRaster<uint8_t>(path, {0, 7, 200, 255});
    EXPECT_EQ(run(kUInt8, 0), (std::vector<MapKey>{0, 7, 200, 255}));
    testing::WriteRaster<uint16_t>(path, {0, 1, 40000, 65535});
    EXPECT_EQ(run(kUInt16, 2), (std::vector<MapKey>{0, 1, 40000, 65535}));  // never scaled
    testing::WriteRaster<int16_t>(path, {-9999, -1, 0, 1234});
    EXPECT_EQ(run(kInt16, 2), (std::vector<MapKey>{-9999, -1, 0, 1234}));
    testing::WriteRaster<int32_t>(path, {INT32_MIN, -999, 5, INT32_MAX});
    EXPECT_EQ(run(kInt32, 0), (std::vector<MapKey>{INT32_MIN, -999, 5, INT32_MAX}));
    testing::WriteRaster<float>(path, {1.234f, 1.236f, 0.125f, -999.0f});
    EXPECT_EQ(run(kFloat32, 2), (std::vector<MapKey>{123, 124, 12, -99900}));
    // 2.675 x 100 is 267.4999... in double but 267.5 once narrowed to float: rounds to 268.
    testing::WriteRaster<double>(path, {0.125, 2.675, -0.5, 1e12});
    // Products beyond the int32 range keep keys of their own, rounded in 64 bits.
    EXPECT_EQ(run(kFloat64, 2), (std::vector<MapKey>{12, 268, -50, 100000000000000}));
    // Beyond +-2^62 the keys stay there, NaN is the lowest key, and a product just inside
    // int32 that the float narrowing would carry out keeps its own key.
    testing::WriteRaster<double>(path, {1e300, std::nan(""), -21474836.48, 21474836.47});
    EXPECT_EQ(run(kFloat64, 2), (std::vector<MapKey>{MapKey{1} << 62, INT64_MIN, -2147483648,
                                                     2147483647}));
    // A fill of -999 at 8 decimals and a value above 2147 at 6 keep their own keys.
    testing::WriteRaster<float>(path, {-999.0f, -0.0076f, 3000.5f, 0.0f});
    EXPECT_EQ(run(kFloat32, 8), (std::vector<MapKey>{-99900000000, -760000, 300050000000, 0}));
    EXPECT_EQ(run(kFloat32, 6), (std::vector<MapKey>{-999000000, -7600, 3000500000, 0}));
}

TEST(Map, PaletteRunsBlueToRed) {
    const struct {
        int32_t i;
        uint8_t r, g, b;
    } cases[] = {{0, 0, 0, 255},     {1, 0, 3, 255},   {64, 0, 255, 254}, {127, 0, 255, 1},
                 {128, 2, 255, 0},   {192, 255, 251, 0}, {254, 255, 3, 0}, {255, 255, 0, 0}};
    for (const auto& c : cases) {
        const RgbQuad q = RainbowColor(c.i, 256);
        EXPECT_EQ((std::vector<int>{q.red, q.green, q.blue, q.reserved}),
                  (std::vector<int>{c.r, c.g, c.b, 0}))
            << c.i;
    }
}

TEST(Map, ZoomFits) {
    const struct {
        int32_t pixels, lines, availW, availH;
        int32_t mode, factor, width, height;
    } cases[] = {
        {500, 100, 400, 400, 1, 2, 248, 50},   // reduced by width
        {100, 50, 400, 300, -1, 4, 400, 200},  // enlarged by width
        {100, 500, 400, 300, 1, 2, 48, 250},   // tall map reduced by height
        {50, 100, 400, 400, -1, 4, 200, 400},  // tall map enlarged by height
        {100, 50, 400, 0, -1, 1, 100, 50},     // no height available counts as 1
        {100, 50, 0, 0, 1, 100, 0, 0},         // nothing available: reduced to nothing
        {INT32_MAX, 1, 1000, 1000, 1, 2147484, 996, 0},  // ceil without int32 overflow
        {1, INT32_MAX, 1000, 1000, 1, 2147484, 0, 999},
    };
    for (const auto& c : cases) {
        CMap map;
        map.SetSpecs(0, c.pixels, c.lines, kUInt8, 0, 0, "");
        map.SetAvailableSize(c.availH, c.availW);
        map.FitZoom();
        EXPECT_EQ(map.GetZoomMode(), c.mode) << c.pixels << "x" << c.lines;
        EXPECT_EQ(map.GetZoomFactor(), c.factor) << c.pixels << "x" << c.lines;
        EXPECT_EQ(map.GetDisplaySize(), (MapSize{c.width, c.height})) << c.pixels << "x" << c.lines;
    }
}

TEST(Map, ReduceAndEnlargeSampleTheRaster) {
    testing::ScratchDir dir;
    const std::string path = dir.File("grid.bin");
    std::vector<int32_t> v(8 * 4);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 8; ++c) v[r * 8 + c] = r * 10 + c;
    testing::WriteRaster(path, v);

    CMap reduced;
    Prepare(reduced, path, 8, 4, kInt32, 0, 4, 4);  // reduce by width, factor 2
    reduced.FitZoom();
    EXPECT_EQ(Keys(reduced), (std::vector<MapKey>{0, 2, 4, 6, 20, 22, 24, 26}));

    CMap enlarged;
    Prepare(enlarged, path, 8, 4, kInt32, 0, 18, 8);  // enlarge by width, factor 2
    enlarged.FitZoom();
    ASSERT_EQ(enlarged.GetDisplaySize(), (MapSize{16, 8}));
    const auto keys = Keys(enlarged);
    EXPECT_EQ(std::vector<MapKey>(keys.begin(), keys.begin() + 4), (std::vector<MapKey>{0, 0, 1, 1}));
    EXPECT_EQ(keys[16 + 15], 7);        // second display row repeats the first
    EXPECT_EQ(keys[7 * 16 + 14], 37);   // last line, last pixel
}

TEST(Map, LargeRasterIsReadInChunks) {
    // 4 doubles x 2,048,001 lines is just over one 65,536,000-byte chunk: the last line comes
    // from a second, one-line chunk.
    testing::ScratchDir dir;
    const std::string path = dir.File("tall.bin");
    const int32_t lines = 2'048'001;
    std::vector<double> v(static_cast<std::size_t>(lines) * 4);
    for (int32_t r = 0; r < lines; ++r) v[static_cast<std::size_t>(r) * 4] = r;
    testing::WriteRaster(path, v);
    CMap map;
    Prepare(map, path, 4, lines, kFloat64, 0, 4, lines + 1);
    map.FitZoom();
    ASSERT_EQ(map.GetDisplaySize(), (MapSize{4, lines}));
    std::vector<MapKey> keys(static_cast<std::size_t>(lines) * 4);
    ASSERT_TRUE(map.ReadRaster(path, keys.data()));
    EXPECT_EQ(keys[0], lines - 1);  // bottom-up: the buffer starts with the last line
    EXPECT_EQ(keys[4], lines - 2);
    EXPECT_EQ(keys[keys.size() - 4], 0);
}

TEST(Map, LoadClassifiesWritesColourFileAndImage) {
    testing::ScratchDir dir;
    const std::string path = dir.File("ten.bin");
    std::vector<int16_t> v = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9};
    testing::WriteRaster(path, v);
    CMap map;
    Prepare(map, path, 12, 1, kInt16, 1, 12, 1);
    ASSERT_TRUE(map.Serialize(false));
    EXPECT_EQ(map.GetHashTable().GetCount(), 0);  // the table lives on in the colour file
    ASSERT_EQ(map.GetIntervalCount(), 10);
    EXPECT_EQ(map.GetIntervalStart(9), 9);
    EXPECT_EQ(map.GetIntervalClass(9), 225);
    EXPECT_EQ(map.GetMinLabelWidth(), 1);
    EXPECT_EQ(map.FormatKey(9), "0.9");

    const auto bytes = testing::ReadAll(map.m_strColorFile);
    ASSERT_EQ(bytes.size(), 1024u + 8 + 9 * 10);  // entries of a 64-bit key and a class
    EXPECT_EQ(testing::U32(bytes, 0), 0x000000ffu);         // entry 0: blue, green, red, 0
    EXPECT_EQ(testing::U32(bytes, 1020), 0x00ff0000u);      // entry 255: red
    EXPECT_EQ(testing::U32(bytes, 1024), 16u);              // power for non-byte rasters
    EXPECT_EQ(bytes[1032 + 9 * 9 + 8], 225);

    const BitmapInfo* info = map.GetBitmapInfo();
    EXPECT_EQ(info->header.width, 12);
    EXPECT_EQ(info->header.height, 1);
    EXPECT_EQ(info->header.clrUsed, 256u);
    DeviceBitmap image;
    ASSERT_TRUE(map.CopyBitmapTo(image));
    EXPECT_EQ(image.bits, (std::vector<uint8_t>{0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 225, 225}));

    const std::string colorFile = map.m_strColorFile;
    { CMap gone; gone.m_strColorFile = colorFile; }
    EXPECT_FALSE(std::filesystem::exists(colorFile));  // deleted with its map
}

// The fill as background: its pixels take class 255 in the background colour and leave the
// classes; off, or with a fill the type cannot hold, the map is exactly what it was.
TEST(Map, NoDataAsBackground) {
    testing::ScratchDir dir;
    struct Case {
        int32_t type;
        double fill;
        int32_t decimals;
        bool shown;  // the fill can be shown as background
    };
    const Case cases[] = {
        {kFloat32, -999.0, 2, true},
        {kFloat32, -999.0, 8, true},  // beyond the int32 key range
        {kInt16, -999.0, 0, true},
        {kUInt8, -999.0, 0, false},   // an unsigned raster cannot hold it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.decimals);
        const std::string path = dir.File("fill" + std::to_string(c.type) + ".bin");
        const std::vector<double> values = {-999, 0, 1, 2, -999, 3, 4, -999};
        if (c.type == kFloat32) testing::WriteRaster(path, std::vector<float>(values.begin(), values.end()));
        if (c.type == kInt16) testing::WriteRaster(path, std::vector<int16_t>(values.begin(), values.end()));
        if (c.type == kUInt8) testing::WriteRaster(path, std::vector<uint8_t>{9, 0, 1, 2, 9, 3, 4, 9});
        DeviceBitmap plain;
        std::vector<MapKey> plainStarts;
        {
            CMap map;
            Prepare(map, path, 8, 1, c.type, c.decimals, 8, 1);
            map.SetNoData(c.fill);  // known but not shown: today's classes
            ASSERT_TRUE(map.Serialize(false));
            ASSERT_TRUE(map.CopyBitmapTo(plain));
            for (int32_t i = 0; i < map.GetIntervalCount(); ++i) plainStarts.push_back(map.GetIntervalStart(i));
        }
        CMap map;
        Prepare(map, path, 8, 1, c.type, c.decimals, 8, 1);
        map.SetNoData(c.fill);
        map.SetNoDataAsBackground(true, {10, 20, 30, 0});
        ASSERT_TRUE(map.Serialize(false));
        EXPECT_EQ(map.ShowsNoDataAsBackground(), c.shown);
        DeviceBitmap image;
        ASSERT_TRUE(map.CopyBitmapTo(image));
        if (!c.shown) {
            EXPECT_EQ(image.bits, plain.bits);
            continue;
        }
        EXPECT_EQ(plainStarts.size(), 6u);
        ASSERT_EQ(map.GetIntervalCount(), 5);  // 0 .. 4 without the fill
        EXPECT_EQ(map.KeyValue(map.GetIntervalStart(0)), 0.0);
        EXPECT_EQ(image.bits[0], CMap::kBackgroundClass);
        EXPECT_EQ(image.bits[4], CMap::kBackgroundClass);
        EXPECT_EQ(image.bits[7], CMap::kBackgroundClass);
        EXPECT_NE(image.bits[1], CMap::kBackgroundClass);
        EXPECT_EQ(image.palette[CMap::kBackgroundClass].red, 30);
        // Colour editing keeps class 255 for the fill: regrouping and recolouring too.
        ASSERT_TRUE(map.BeginColorEdit());
        int32_t all = 256;
        EXPECT_FALSE(map.SetClassCount(all));
        int32_t two = 2;
        ASSERT_TRUE(map.SetClassCount(two));
        ASSERT_TRUE(map.EndColorEdit(true));
        std::vector<uint8_t> classes(8);
        ASSERT_TRUE(map.Recolor(path, classes.data()));
        EXPECT_EQ(classes[0], CMap::kBackgroundClass);
        EXPECT_EQ(classes[7], CMap::kBackgroundClass);
        EXPECT_NE(classes[6], CMap::kBackgroundClass);
    }
}

TEST(Map, AllFillIsAClearError) {
    testing::ScratchDir dir;
    const std::string path = dir.File("empty.bin");
    testing::WriteRaster(path, std::vector<float>(4, -999.0f));
    CMap map;
    Prepare(map, path, 4, 1, kFloat32, 2, 4, 1);
    map.SetNoData(-999.0);
    map.SetNoDataAsBackground(true);
    EXPECT_FALSE(map.Serialize(false));
    EXPECT_NE(map.GetErrorReason().find("no-data value -999.00"), std::string::npos)
        << map.GetErrorReason();
}

TEST(Map, MapsOfOneFileNameKeepSeparateColourFiles) {
    // The same day file of two projects, open side by side.
    testing::ScratchDir a;
    testing::ScratchDir b;
    testing::WriteRaster<uint8_t>(a.File("Daily_NPP180.bin"), {1, 2, 3, 4});
    testing::WriteRaster<uint8_t>(b.File("Daily_NPP180.bin"), {7, 7, 9, 9});
    auto first = std::make_unique<CMap>();
    CMap second;
    Prepare(*first, a.File("Daily_NPP180.bin"), 4, 1, kUInt8, 0, 4, 1);
    Prepare(second, b.File("Daily_NPP180.bin"), 4, 1, kUInt8, 0, 4, 1);
    ASSERT_NE(first->m_strColorFile, second.m_strColorFile);
    EXPECT_EQ(std::filesystem::path(second.m_strColorFile).filename(), "Daily_NPP180.bin.aux");
    EXPECT_EQ(std::filesystem::path(second.m_strColorFile).parent_path().parent_path(),
              std::filesystem::path(SessionTempDirectory()).parent_path());
    ASSERT_TRUE(first->Serialize(false));
    ASSERT_TRUE(second.Serialize(false));

    const std::string firstDir = std::filesystem::path(first->m_strColorFile).parent_path();
    first.reset();  // closing one map removes its colour file and directory only
    EXPECT_FALSE(std::filesystem::exists(firstDir));
    ASSERT_TRUE(second.BeginColorEdit());
    EXPECT_EQ(second.GetIntervalCount(), 2);
    EXPECT_EQ(second.GetIntervalStart(1), 9);
}

TEST(Map, FailuresEnterTheStickyErrorState) {
    testing::ScratchDir dir;
    const std::string path = dir.File("short.bin");
    testing::WriteRaster<float>(path, std::vector<float>(99, 1.0f));

    CMap shortFile;
    Prepare(shortFile, path, 10, 10, kFloat32, 2, 10, 10);
    EXPECT_FALSE(shortFile.Load(path, true));
    EXPECT_TRUE(shortFile.HasError());
    EXPECT_NE(shortFile.GetErrorReason().find("396 bytes"), std::string::npos);
    testing::WriteRaster<float>(path, std::vector<float>(100, 1.0f));
    EXPECT_FALSE(shortFile.Load(path, true));  // final, even once the file is whole

    CMap narrow;  // 3 pixels cannot fill one 4-wide display column group
    testing::WriteRaster<uint8_t>(path, std::vector<uint8_t>(3 * 1000, 1));
    Prepare(narrow, path, 3, 1000, kUInt8, 0, 400, 400);
    EXPECT_FALSE(narrow.Load(path, true));
    EXPECT_TRUE(narrow.HasError());

    CMap badType;
    Prepare(badType, path, 4, 4, 6, 0, 4, 4);
    EXPECT_FALSE(badType.Load(path, true));

    CMap missing;
    Prepare(missing, dir.File("none.bin"), 4, 4, kUInt8, 0, 4, 4);
    EXPECT_FALSE(missing.Serialize(false));
}

TEST(Map, ZoomAndPrecisionReload) {
    testing::ScratchDir dir;
    const std::string path = dir.File("z.bin");
    std::vector<float> v(64 * 16);
    std::iota(v.begin(), v.end(), 0.0f);
    testing::WriteRaster(path, v);
    CMap map;
    Prepare(map, path, 64, 16, kFloat32, 2, 16, 16);
    ASSERT_TRUE(map.Load(path, true));
    ASSERT_EQ(map.GetZoomFactor(), 4);
    EXPECT_TRUE(map.ZoomIn());  // halves the reduction
    EXPECT_EQ(map.GetDisplaySize(), (MapSize{32, 8}));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(map.ZoomOut());
    EXPECT_EQ(map.GetZoomFactor(), 8);  // floor(min(64, 16) / 2)
    EXPECT_EQ(map.GetDisplaySize(), (MapSize{8, 2}));

    EXPECT_TRUE(map.DecreaseDecimals());
    EXPECT_TRUE(map.DecreaseDecimals());
    EXPECT_FALSE(map.DecreaseDecimals());
    map.SetSpecs(0, 64, 16, kFloat32, 0, 6, "");
    EXPECT_FALSE(map.IncreaseDecimals());
    map.SetSpecs(0, 64, 16, kFloat32, 0, 8, "");
    EXPECT_TRUE(map.IncreaseDecimals());   // opened above 6 (base flow): may still grow
    EXPECT_FALSE(map.IncreaseDecimals());  // 10^10 does not fit the keys
    EXPECT_FALSE(map.HasError());
}

TEST(Map, CursorConversionsAndClamping) {
    CMap map;
    map.SetSpecs(0, 20, 10, kUInt8, 0, 0, "");
    map.SetAvailableSize(1000, 1000);
    map.FitZoom();  // enlarged x50
    ASSERT_EQ(map.GetZoomMode(), -1);
    map.DisplayToCursor({149, 60});
    EXPECT_EQ(map.GetCursor(), (MapPoint{3, 2}));
    EXPECT_EQ(map.CursorToDisplay(), (MapPoint{125, 75}));  // centre of the block
    map.MoveCursor(-5, -5);
    EXPECT_EQ(map.GetCursor(), (MapPoint{1, 1}));
    map.MoveCursor(100, 100);
    EXPECT_EQ(map.GetCursor(), (MapPoint{20, 10}));
    EXPECT_TRUE(map.IsInDisplay(999, 499));
    EXPECT_FALSE(map.IsInDisplay(1000, 0));

    map.SetAvailableSize(5, 5);
    map.FitZoom();  // reduced x4
    ASSERT_EQ(map.GetZoomMode(), 1);
    map.DisplayToCursor({2, 1});
    EXPECT_EQ(map.GetCursor(), (MapPoint{9, 5}));
    EXPECT_EQ(map.CursorToDisplay(), (MapPoint{2, 1}));
}

TEST(Map, NeighbourhoodWindows) {
    testing::ScratchDir dir;
    const std::string path = dir.File("n.bin");
    std::vector<int16_t> v(20 * 5);
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 20; ++c) v[r * 20 + c] = static_cast<int16_t>(-(r * 100 + c + 1));
    testing::WriteRaster(path, v);
    const struct {
        int32_t columns, cursorX;
        int32_t firstPixel, lastPixel, centreColumn;
    } cases[] = {{7, 10, 8, 13, 3}, {8, 10, 7, 13, 4}, {7, 1, 1, 4, 1}, {8, 20, 17, 20, 4}};
    for (const auto& c : cases) {
        CMap map;
        Prepare(map, path, 20, 5, kInt16, 2, 20, 5);
        map.SetCursor(c.cursorX, 3);
        std::vector<double> grid(static_cast<std::size_t>(c.columns) * 4, -1.0);
        MapPoint centre;
        ASSERT_TRUE(map.ReadNeighbourhood(grid, c.columns, 4, centre));
        EXPECT_EQ(centre.x, c.centreColumn) << c.columns << "@" << c.cursorX;
        EXPECT_EQ(centre.y, 2);  // 3 data rows: lines 2..4
        EXPECT_EQ(grid[1], c.firstPixel);
        EXPECT_EQ(grid[c.lastPixel - c.firstPixel + 1], c.lastPixel);
        EXPECT_EQ(grid[c.columns * 1], 2);  // first data row is line 2
        // Raw value, no decimal scaling: line 3, the cursor pixel.
        EXPECT_EQ(grid[c.columns * centre.y + centre.x], -(200 + c.cursorX));
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// Keeps what the map drew: its top-left corner and the classes, top row first.
class PartCanvas : public MapCanvas {
public:
    void DrawIndexedImage(int32_t x, int32_t y, const DeviceBitmap& image) override {
        origin = {x, y};
        size = {image.width, image.height};
        rows.clear();
        for (int32_t r = 0; r < image.height; ++r)
            rows.emplace_back(image.TopRow(r), image.TopRow(r) + image.width);
    }
    MapPoint origin;
    MapSize size;
    std::vector<std::vector<uint8_t>> rows;
};

// Every zoom step draws a part of the display exactly as the same part of the whole
// picture, clipped at the display's edges; the steps double or halve the scale.
TEST(Map, APartIsDrawnAsThatPartOfTheWholePicture) {
    testing::ScratchDir dir;
    const std::string path = dir.File("part.bin");
    const int32_t pixels = 37, lines = 23;
    std::vector<uint16_t> v(static_cast<std::size_t>(pixels) * lines);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint16_t>((i * 7919) % 301);
    testing::WriteRaster(path, v);
    CMap map;
    Prepare(map, path, pixels, lines, kUInt16, 0, 12, 12);
    ASSERT_TRUE(map.Load(path, true));
    ASSERT_EQ(map.GetZoomMode(), 1);
    ASSERT_EQ(map.GetZoomFactor(), 4);
    const struct {
        bool in;
        int32_t mode, factor;
    } steps[] = {{true, 1, 2}, {true, 1, 1}, {true, -1, 2}, {true, -1, 4}, {true, -1, 8},
                 {false, -1, 4}, {false, -1, 2}, {false, -1, 1}, {false, 1, 2}, {false, 1, 4}};
    for (const auto& s : steps) {
        ASSERT_TRUE(s.in ? map.ZoomIn() : map.ZoomOut());
        ASSERT_EQ(map.GetZoomMode(), s.mode);
        ASSERT_EQ(map.GetZoomFactor(), s.factor);
        DeviceBitmap whole;
        ASSERT_TRUE(map.CopyBitmapTo(whole));
        const MapSize d = map.GetDisplaySize();
        ASSERT_EQ(whole.width, d.width);
        // Inside, across the right and bottom edges, and from before the top-left corner.
        for (const MapPoint at : {MapPoint{1, 2}, MapPoint{d.width - 3, d.height - 2}, MapPoint{-2, -1}}) {
            PartCanvas canvas;
            map.Draw(canvas, at.x, at.y, 5, 4);
            const int32_t x0 = std::max(0, at.x), y0 = std::max(0, at.y);
            EXPECT_EQ(canvas.origin, (MapPoint{x0, y0}));
            EXPECT_EQ(canvas.size, (MapSize{std::min(at.x + 5, d.width) - x0,
                                            std::min(at.y + 4, d.height) - y0}));
            for (int32_t r = 0; r < canvas.size.height; ++r) {
                const uint8_t* row = whole.TopRow(y0 + r) + x0;
                EXPECT_EQ(canvas.rows[r], std::vector<uint8_t>(row, row + canvas.size.width))
                    << s.mode << " " << s.factor << " row " << r;
            }
        }
    }
}

// Frames are classified a band of lines at a time: on a raster of several bands whose last
// one is short, every zoom's rows (reduced, 100 %, enlarged) are the map's own picture, row
// for row, and a row sink that says stop ends the reading without an error.
TEST(Map, RecolouredRowsAcrossBandsAreTheMapsOwnPicture) {
    testing::ScratchDir dir;
    const std::string path = dir.File("bands.bin");
    const int32_t pixels = 4100, lines = 151;
    ASSERT_GT(int64_t{lines} * pixels * 4, 2 * CMap::kBandBytes);
    ASSERT_NE(int64_t{lines} % (CMap::kBandBytes / (int64_t{pixels} * 4)), 0);
    std::vector<float> v(static_cast<std::size_t>(pixels) * lines);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>((i * 7919) % 4999) / 10.0f;
    testing::WriteRaster(path, v);
    CMap map;
    Prepare(map, path, pixels, lines, kFloat32, 1, pixels, lines);
    ASSERT_TRUE(map.Load(path, true)) << map.GetErrorReason();
    for (const auto [mode, factor] : {std::pair{1, 2}, std::pair{1, 1}, std::pair{-1, 2}}) {
        ASSERT_TRUE(map.SetZoom(mode, factor));
        ASSERT_TRUE(map.Load(path, false)) << map.GetErrorReason();
        DeviceBitmap own;
        ASSERT_TRUE(map.CopyBitmapTo(own));
        const MapSize d = map.GetDisplaySize();
        int32_t next = 0;
        ASSERT_TRUE(map.PrepareRecolor());
        ASSERT_TRUE(map.RecolorRows(path, [&](int32_t row, const uint8_t* classes) {
            EXPECT_EQ(row, next++);
            EXPECT_TRUE(std::equal(classes, classes + d.width, own.TopRow(row)))
                << mode << " row " << row;
            return true;
        }));
        EXPECT_EQ(next, d.height) << mode;
        EXPECT_FALSE(map.RecolorRows(path, [&](int32_t row, const uint8_t*) { return row < 70; }));
        EXPECT_FALSE(map.HasError());
    }
}

}  // namespace
}  // namespace ostrel
