// Imports read through GDAL: a raster on the project's grid is copied value for value into
// the kind's element type; one on another grid is refused with both grids named unless it is
// resampled; a value that does not fit the kind names its pixel; no-data becomes the kind's.
#include <gtest/gtest.h>

#include <cmath>

#include "GisFixture.h"
#include "gis/RasterImport.h"
#include "common/FloatTolerance.h"

namespace ostrel {
namespace {

using namespace testing;

TEST(Import, ARasterOnTheGridIsCopiedValueForValue) {
    GisProject p("import");
    const auto transform = ProjectTransform(p.s);
    std::vector<double> dem(12);
    // 250.125 + i is exact in float, so the copied DEM must match bit for bit.
    for (int i = 0; i < 12; ++i) dem[i] = 250.125 + i;
    const double noData = -32768;
    // Pixel 3 holds the source's no-data, which the DEM kind writes as 9999 and counts in
    // noDataPixels.
    dem[3] = noData;
    WriteGeoTiff(p.Path("dem.tif"), 3, 4, transform.data(), dem, 4326, &noData);
    std::string error;
    const auto result = ImportRaster(p.s, *FindImportKind("DEM"),
                                     {p.Path("dem.tif"), p.Path("dem.bin")}, error);
    ASSERT_TRUE(result) << error;
    EXPECT_EQ(result->noDataPixels, 1);
    const auto written = ReadRaster<float>(p.Path("dem.bin"));
    ASSERT_EQ(written.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(written[i], i == 3 ? 9999.0f : static_cast<float>(dem[i])) << i;

    // Land cover: bytes, the source's no-data becomes 0 (outside).
    std::vector<double> codes = {1, 2, 3, 4, 5, 6, 7, 8, 255, 0, noData, 12};
    WriteGeoTiff(p.Path("lc.tif"), 3, 4, transform.data(), codes, 4326, &noData);
    ASSERT_TRUE(ImportRaster(p.s, *FindImportKind("land_cover"),
                             {p.Path("lc.tif"), p.Path("lc.bin")}, error)) << error;
    // 255 and 0 fit a byte and are copied as they are; only the pixel equal to the source's
    // no-data becomes 0.
    EXPECT_EQ(ReadRaster<uint8_t>(p.Path("lc.bin")),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 255, 0, 0, 12}));
}

TEST(Import, AnotherGridIsRefusedWithBothGridsNamed) {
    GisProject p("importgrid");
    struct Case {
        const char* what;
        int lines, pixels;
        std::array<double, 6> transform;
        int epsg;
    };
    const auto on = ProjectTransform(p.s);
    std::array<double, 6> shifted = on;
    // Half a pixel east: the same size, with different corners.
    shifted[0] += 0.5 * on[1];  // half a pixel to the east
    std::array<double, 6> finer = on;
    // Half-size pixels on a 6 x 8 grid cover the same extent, so only the size differs.
    finer[1] /= 2;
    finer[5] /= 2;
    // The projected case keeps the project's size and transform, so only the coordinate system
    // differs.
    const Case cases[] = {
        {"another size", 6, 8, finer, 4326},
        {"shifted corners", 3, 4, shifted, 4326},
        {"a projected system", 3, 4, on, 32610},
    };
    for (const Case& c : cases) {
        // The case index goes into the file name, so cases with equal lines and EPSG code do not
        // overwrite one source.
        const std::string source = p.Path(std::string("other_") + std::to_string(c.lines) +
                                          "_" + std::to_string(c.epsg) + "_" +
                                          std::to_string(&c - cases) + ".tif");
        WriteGeoTiff(source, c.lines, c.pixels, c.transform.data(),
                     std::vector<double>(c.lines * c.pixels, 1.0), c.epsg);
        std::string error;
        EXPECT_FALSE(ImportRaster(p.s, *FindImportKind("slope"), {source, p.Path("slope.bin")}, error))
            << c.what;
        // The two spaces after "raster:" line it up with "project:", the raster's grid being
        // listed first.
        EXPECT_NE(error.find("the raster:  " + std::to_string(c.lines) + " lines x " +
                             std::to_string(c.pixels) + " pixels"), std::string::npos) << error;
        EXPECT_NE(error.find("the project: 3 lines x 4 pixels"), std::string::npos) << error;
        EXPECT_NE(error.find("--resample"), std::string::npos) << error;
        // A refused import writes no destination file.
        EXPECT_FALSE(fs::exists(p.Path("slope.bin"))) << c.what;
    }
}

TEST(Import, ResamplingAveragesAFinerGridOntoTheProject) {
    GisProject p("importwarp");
    auto finer = ProjectTransform(p.s);
    finer[1] /= 2;
    finer[5] /= 2;
    // 6 x 8 pixels; each 2 x 2 block holds v, v + 1, v + 2, v + 3 with v = 10 x block index.
    std::vector<double> values(48);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) values[y * 8 + x] = 10.0 * ((y / 2) * 4 + x / 2) + (y % 2) * 2 + x % 2;
    WriteGeoTiff(p.Path("fine.tif"), 6, 8, finer.data(), values);
    std::string error;
    ImportRequest request{p.Path("fine.tif"), p.Path("sand.bin")};
    request.resampling = Resampling::Average;
    ASSERT_TRUE(ImportRaster(p.s, *FindImportKind("sand"), request, error)) << error;
    const auto written = ReadRaster<float>(p.Path("sand.bin"));
    ASSERT_EQ(written.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(IsClose(written[i], 10.0 * i + 1.5, 0.0, 1e-4)) << i;

    // A byte kind takes the average rounded to the nearest whole value, and counts it: blocks
    // of v, v, v + 1, v + 2 average to v + 0.75.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const int inBlock = (y % 2) * 2 + x % 2;
            // Positions 0 to 3 in a block get v, v, v + 1 and v + 2, which average v + 0.75 and
            // round to v + 1.
            values[y * 8 + x] = 10.0 * ((y / 2) * 4 + x / 2) + (inBlock == 0 ? 0 : inBlock - 1);
        }
    WriteGeoTiff(p.Path("fine_lai.tif"), 6, 8, finer.data(), values);
    request.source = p.Path("fine_lai.tif");
    request.destination = p.Path("lai.bin");
    const auto rounded = ImportRaster(p.s, *FindImportKind("lai"), request, error);
    ASSERT_TRUE(rounded) << error;
    // Every one of the 12 averages needed rounding; the largest code is 111, which still fits a
    // byte.
    EXPECT_EQ(rounded->roundedPixels, 12);
    const auto codes = ReadRaster<uint8_t>(p.Path("lai.bin"));
    ASSERT_EQ(codes.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(codes[i], 10 * i + 1) << i;
}

TEST(Import, ScaleAndOffsetConvertTheSourceUnit) {
    GisProject p("importscale");
    const auto transform = ProjectTransform(p.s);
    // LAI in m2/m2 to the tenths the project holds; the no-data pixel stays no-data.
    std::vector<double> lai(12, 5.73);
    lai[0] = 2.0;
    lai[5] = -1.0;
    const double noData = -1.0;
    WriteGeoTiff(p.Path("lai.tif"), 3, 4, transform.data(), lai, 4326, &noData);
    ImportRequest request{p.Path("lai.tif"), p.Path("lai.bin")};
    // Each source value is multiplied by 10: 5.73 becomes 57.3 and is rounded to 57, while 2.0
    // becomes exactly 20. The -1 pixel matches the source no-data and is stored as 0.
    request.scale = 10.0;
    std::string error;
    const auto result = ImportRaster(p.s, *FindImportKind("lai"), request, error);
    ASSERT_TRUE(result) << error;
    EXPECT_EQ(result->noDataPixels, 1);
    // 12 pixels minus one no-data pixel and one exact 20 leaves 10 rounded pixels.
    EXPECT_EQ(result->roundedPixels, 10) << "57.3 rounds to 57; 20 is whole";
    const auto codes = ReadRaster<uint8_t>(p.Path("lai.bin"));
    ASSERT_EQ(codes.size(), 12u);
    EXPECT_EQ(codes[0], 20);
    EXPECT_EQ(codes[5], 0);
    EXPECT_EQ(codes[1], 57);

    // Degrees Celsius from kelvin for a float kind: no rounding.
    WriteGeoTiff(p.Path("t.tif"), 3, 4, transform.data(), std::vector<double>(12, 280.5));
    request = {p.Path("t.tif"), p.Path("soiltemp.bin")};
    // 280.5 - 273.15 = 7.35, stored in a float with no rounding.
    request.offset = -273.15;
    ASSERT_TRUE(ImportRaster(p.s, *FindImportKind("soiltemp"), request, error)) << error;
    EXPECT_FLOAT_EQ(ReadRaster<float>(p.Path("soiltemp.bin"))[3], 7.35f);
}

TEST(Import, AValueThatDoesNotFitNamesItsPixelAndWritesNothing) {
    GisProject p("importfit");
    const auto transform = ProjectTransform(p.s);
    struct Case {
        const char* kind;
        double bad;
    };
    // A value each kind refuses: 300 for the mask, a fraction for lai, a negative value for
    // texture, and 1e39 for soildepth, which is beyond the float range.
    for (const Case& c : {Case{"mask", 300.0}, Case{"lai", 2.5}, Case{"texture", -1.0},
                          Case{"soildepth", 1e39}}) {
        std::vector<double> values(12, 1.0);
        // Index 1 x 4 + 2 is the second line and third pixel counting from 1, which the error must
        // name.
        values[1 * 4 + 2] = c.bad;  // line 2, pixel 3
        const std::string source = p.Path(std::string(c.kind) + ".tif");
        WriteGeoTiff(source, 3, 4, transform.data(), values);
        // A one-byte file at the destination shows that a refused import leaves an existing file
        // untouched.
        WriteRaster(p.Path("kept.bin"), std::vector<uint8_t>{7});
        std::string error;
        EXPECT_FALSE(ImportRaster(p.s, *FindImportKind(c.kind), {source, p.Path("kept.bin")}, error))
            << c.kind;
        EXPECT_NE(error.find("at line 2, pixel 3"), std::string::npos) << error;
        EXPECT_EQ(ReadRaster<uint8_t>(p.Path("kept.bin")), std::vector<uint8_t>{7})
            << "an earlier file stays as it was";
    }
}

}  // namespace
}  // namespace ostrel
