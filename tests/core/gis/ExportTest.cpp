// Exported outputs read back through GDAL: values, georeference, no-data, the band of each
// day in a GeoTIFF and the time axis of a NetCDF stack; climate tenths come out in their
// unit; days the retention rule deleted are left out.
#include <gtest/gtest.h>

#include "GisFixture.h"
#include "gis/RasterExport.h"
#include "common/FloatTolerance.h"

namespace ostrel {
namespace {

using namespace testing;

// Daily_NPP of days 10, 11 and 13 (day 12 deleted), value = day + pixel / 10, one inactive
// pixel; Climate_Tm of day 10 in tenths with one no-data pixel.
void WriteOutputs(const GisProject& p) {
    // Days 10, 11 and 13 get an NPP file. Day 12 has none, so the export must report it in
    // missingDays rather than as a band.
    for (int day : {10, 11, 13}) {
        std::vector<float> v(12);
        // Pixel i of day d holds d + i / 10, so each band identifies its day; for example, pixel 7
        // of day 11 is 11.7.
        for (int i = 0; i < 12; ++i) v[i] = day + i / 10.0f;
        // Pixel 5 gets -999, which the export must carry as the band's no-data.
        v[5] = -999.0f;
        WriteRaster(p.DayFile(kSlotNpp, day), v);
    }
    // Values in tenths of a degree: 123 must export as 12.3 and -5 as -0.5. The -9999 at pixel 8
    // must stay -9999 as no-data, not be divided.
    std::vector<int16_t> tm = {123, -5, 0, 250, 17, 18, 19, 20, -9999, 21, 22, 23};
    WriteRaster(p.DayFile(kSlotTmax, 10), tm);
    // The annual total file is named by TotalFileName from the NPP slot's path; every pixel is
    // 42.5.
    WriteRaster(TotalFileName(PathField(p.s.outputPaths[kSlotNpp])), std::vector<float>(12, 42.5f));
}

// Checks the 4 x 3 size, each of the six transform terms against ProjectTransform within 1e-9, and
// that the coordinate system has the same geographic system as EPSG 4326.
void ExpectProjectGrid(GDALDataset& ds, const ProjectSettings& s) {
    EXPECT_EQ(ds.GetRasterXSize(), 4);
    EXPECT_EQ(ds.GetRasterYSize(), 3);
    double gt[6];
    ASSERT_EQ(ds.GetGeoTransform(gt), CE_None);
    const auto expected = ProjectTransform(s);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(IsClose(gt[k], expected[k], 0.0, 1e-9)) << "transform " << k;
    const OGRSpatialReference* srs = ds.GetSpatialRef();
    ASSERT_NE(srs, nullptr);
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    EXPECT_TRUE(srs->IsSameGeogCS(&wgs84));
}

TEST(Export, GeoTiffAndNetcdfCarryValuesGridNoDataAndDays) {
    GisProject p("export");
    WriteOutputs(p);
    // The same request is exported once per format; only the path, the band's day key and the
    // NetCDF-only checks differ.
    for (ExportFormat format : {ExportFormat::GeoTiff, ExportFormat::NetCdf}) {
        const bool nc = format == ExportFormat::NetCdf;
        ExportRequest request;
        request.slots = {kSlotNpp};
        request.firstDay = 10;
        request.lastDay = 13;
        request.format = format;
        // The year sets the NetCDF time units to count from the day before the year's first day,
        // so the time values equal the day numbers 10, 11 and 13.
        request.year = 2019;
        request.path = p.Path(nc ? "npp.nc" : "npp.tif");
        std::string error;
        const auto result = ExportOutput(p.s, request, error);
        ASSERT_TRUE(result) << error;
        // Only days with a file become bands, in day order; day 12 is reported, not filled.
        EXPECT_EQ(result->days, (std::vector<int>{10, 11, 13}));
        EXPECT_EQ(result->missingDays, (std::vector<int>{12}));

        Dataset ds = OpenWithGdal(request.path);
        ASSERT_TRUE(ds) << request.path;
        ExpectProjectGrid(*ds, p.s);
        ASSERT_EQ(ds->GetRasterCount(), 3);
        const int days[] = {10, 11, 13};
        for (int b = 1; b <= 3; ++b) {
            GDALRasterBand* band = ds->GetRasterBand(b);
            EXPECT_EQ(band->GetRasterDataType(), GDT_Float32);
            int has = 0;
            EXPECT_EQ(band->GetNoDataValue(&has), -999.0);
            EXPECT_TRUE(has);
            const auto values = ReadBand(*ds, b);
            for (int i = 0; i < 12; ++i)
                EXPECT_FLOAT_EQ(values[i], i == 5 ? -999.0f : days[b - 1] + i / 10.0f) << b << "/" << i;
            // GeoTIFF bands carry the day as DAY_OF_YEAR, while GDAL exposes each NetCDF band's
            // time coordinate as NETCDF_DIM_time.
            const char* day = band->GetMetadataItem(nc ? "NETCDF_DIM_time" : "DAY_OF_YEAR");
            ASSERT_NE(day, nullptr);
            EXPECT_EQ(std::string(day), std::to_string(days[b - 1]));
        }
        if (nc) {
            EXPECT_STREQ(ds->GetMetadataItem("NETCDF_DIM_time_VALUES"), "{10,11,13}");
            EXPECT_STREQ(ds->GetMetadataItem("time#units"), "days since 2018-12-31 00:00:00");
            EXPECT_STREQ(ds->GetMetadataItem("Daily_NPP#units"), "0.001 kg m-2 day-1");
            EXPECT_STREQ(ds->GetMetadataItem("NC_GLOBAL#Conventions"), "CF-1.8");
        }
    }
}

TEST(Export, ClimateTenthsTotalsAndRefusals) {
    GisProject p("exportmore");
    WriteOutputs(p);
    std::string error;

    ExportRequest climate;
    climate.slots = {kSlotTmax};
    // One day of a climate slot, to check the tenths conversion and its no-data.
    climate.firstDay = climate.lastDay = 10;
    climate.path = p.Path("tm.tif");
    ASSERT_TRUE(ExportOutput(p.s, climate, error)) << error;
    Dataset tm = OpenWithGdal(climate.path);
    const auto t = ReadBand(*tm, 1);
    EXPECT_FLOAT_EQ(t[0], 12.3f);
    EXPECT_FLOAT_EQ(t[1], -0.5f);
    // -9999 stays -9999 as no-data rather than being scaled to -999.9.
    EXPECT_EQ(t[8], -9999.0);
    int has = 0;
    EXPECT_EQ(tm->GetRasterBand(1)->GetNoDataValue(&has), -9999.0);

    ExportRequest total;
    total.slots = {kSlotNpp};
    // total makes the export take the annual total file as a single band instead of day files;
    // cell_methods marks it as a sum over time.
    total.total = true;
    total.format = ExportFormat::NetCdf;
    total.path = p.Path("total.nc");
    ASSERT_TRUE(ExportOutput(p.s, total, error)) << error;
    Dataset sum = OpenWithGdal(total.path);
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->GetRasterCount(), 1);
    EXPECT_EQ(ReadBand(*sum, 1)[7], 42.5);
    EXPECT_STREQ(sum->GetMetadataItem("Daily_NPP#cell_methods"), "time: sum");

    struct Refusal {
        ExportRequest request;
        const char* expected;
    };
    // Three refusals reuse the requests above. The first asks for a total of a climate slot, which
    // has no annual total. The second asks for a day with no file. The third asks for a day file
    // holding 5 values, fewer than the 12 grid pixels.
    ExportRequest noTotal = total;
    noTotal.slots = {kSlotTmax};
    noTotal.path = p.Path("refused1.nc");
    ExportRequest noDays = climate;
    noDays.firstDay = noDays.lastDay = 12;
    noDays.path = p.Path("refused2.tif");
    ExportRequest shortFile = climate;
    shortFile.path = p.Path("refused3.tif");
    // Written after the successful exports, so only the shortFile request sees this 5-value day
    // 11.
    WriteRaster(p.DayFile(kSlotTmax, 11), std::vector<int16_t>(5));
    shortFile.firstDay = shortFile.lastDay = 11;
    // Setting the lower-right latitude equal to the upper-left one gives a grid with no extent in
    // latitude; the export is refused with a message about the corners.
    ProjectSettings noCorners = p.s;
    noCorners.lrLatitude = noCorners.ulLatitude;
    for (const auto& [request, expected] :
         {Refusal{noTotal, "annual totals"}, Refusal{noDays, "no day file"},
          Refusal{shortFile, "shorter than the project's grid"}}) {
        EXPECT_FALSE(ExportOutput(p.s, request, error));
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        // A refused export must not leave a partly written file at the requested path.
        EXPECT_FALSE(fs::exists(request.path)) << "a refused export leaves no file";
    }
    EXPECT_FALSE(ExportOutput(noCorners, climate, error));
    EXPECT_NE(error.find("corners"), std::string::npos) << error;
}

TEST(Export, InputsKeepTheirTypeValuesAndNoDataWithTheirUnit) {
    GisProject p("exportinputs");
    // LAI bytes are tenths: 57 stands for 5.7 through a band scale of 0.1, and 0 is no-data.
    const std::vector<uint8_t> lai = {0, 5, 57, 255, 10, 11, 12, 13, 14, 15, 16, 17};
    // 9999 is the DEM's no-data and must come out as the band's no-data value.
    const std::vector<float> dem = {100.5f, 9999, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    WriteRaster(p.Path("lai.bin"), lai);
    WriteRaster(p.Path("dem.bin"), dem);
    SetPathField(p.s.laiFile, p.Path("lai.bin"));
    SetPathField(p.s.demFile, p.Path("dem.bin"));
    struct Case {
        const char* kind;
        const char* file;
        GDALDataType type;
        double noData, scale;
        const char* unit;
    };
    // GeoTIFF keeps LAI as bytes, while the NetCDF export of the same file is Float32. In both,
    // the stored values stay raw and the 0.1 goes into the band scale for readers to apply.
    for (const Case& c : {Case{"lai", "lai.tif", GDT_Byte, 0, 0.1, "m2 m-2"},
                          Case{"lai", "lai.nc", GDT_Float32, 0, 0.1, "m2 m-2"},
                          Case{"dem", "dem.tif", GDT_Float32, 9999, 1, "m"}}) {
        ExportRequest request;
        request.inputKind = c.kind;
        request.path = p.Path(c.file);
        request.format = std::string(c.file).ends_with(".nc") ? ExportFormat::NetCdf
                                                               : ExportFormat::GeoTiff;
        std::string error;
        ASSERT_TRUE(ExportOutput(p.s, request, error)) << error;
        Dataset ds = OpenWithGdal(request.path);
        ASSERT_TRUE(ds) << c.file;
        ExpectProjectGrid(*ds, p.s);
        GDALRasterBand* band = ds->GetRasterBand(1);
        EXPECT_EQ(band->GetRasterDataType(), c.type) << c.file;
        int has = 0;
        EXPECT_EQ(band->GetNoDataValue(&has), c.noData) << c.file;
        EXPECT_TRUE(IsClose(band->GetScale(), c.scale, 0.0, 1e-7)) << c.file;
        EXPECT_STREQ(band->GetUnitType(), c.unit) << c.file;
        const auto values = ReadBand(*ds, 1);
        // Rows with a byte type or a scale other than 1 are the LAI cases and compare with the raw
        // bytes; the DEM compares with its floats, 9999 included.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(values[i], c.type == GDT_Byte || c.scale != 1 ? lai[i] : dem[i])
                << c.file << " " << i << ": stored as in the raw file";
    }
    // An input kind the export does not know is refused by name.
    ExportRequest unknown;
    unknown.inputKind = "rainfall";
    unknown.path = p.Path("x.tif");
    std::string error;
    EXPECT_FALSE(ExportOutput(p.s, unknown, error));
    EXPECT_NE(error.find("unknown input kind"), std::string::npos) << error;
}

}  // namespace
}  // namespace ostrel
