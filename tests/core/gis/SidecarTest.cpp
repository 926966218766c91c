// An ESRI .hdr sidecar makes a headerless raster open in GDAL with its values, grid,
// georeference and no-data; the run's sidecars follow the files the run leaves on disk.
#include <gtest/gtest.h>

#include "GisFixture.h"
#include "bands/RunSidecars.h"
#include "project/EsriHeader.h"
#include "project/Georeference.h"
#include "common/FloatTolerance.h"

namespace ostrel {
namespace {

using namespace testing;

// Each case writes a 12-value headerless raster of one type (code 4 as float, code 2 as int16),
// gives it a sidecar, and checks that GDAL reads it back through the EHdr driver with that type,
// values, no-data, grid and a geographic reference.
TEST(Sidecar, GdalOpensTheRawRasterWithItsGridAndNoData) {
    GisProject p("sidecar");
    struct Case {
        const char* name;
        int typeCode;
        double noData;
    };
    for (const Case& c : {Case{"f.bin", 4, -999.0}, Case{"t.bin", 2, -9999.0}}) {
        const std::string path = p.Path(c.name);
        std::vector<double> expected(12);
        // The values run -7, -4, ... 26, whole numbers that both float and int16 hold exactly;
        // index 4 is replaced by the fill, so the no-data value is among the values read back.
        for (int i = 0; i < 12; ++i) expected[i] = i * 3 - 7;
        expected[4] = c.noData;
        if (c.typeCode == 4) WriteRaster(path, std::vector<float>(expected.begin(), expected.end()));
        else WriteRaster(path, std::vector<int16_t>(expected.begin(), expected.end()));
        // The sidecar writer returns false when it succeeds.
        ASSERT_FALSE(WriteEsriSidecar(path, GeoreferenceOf(p.s), c.typeCode, c.noData));

        Dataset ds = OpenWithGdal(path);
        ASSERT_TRUE(ds) << c.name;
        EXPECT_STREQ(ds->GetDriver()->GetDescription(), "EHdr");
        EXPECT_EQ(ds->GetRasterBand(1)->GetRasterDataType(), c.typeCode == 4 ? GDT_Float32 : GDT_Int16);
        EXPECT_EQ(ReadBand(*ds, 1), expected);
        int has = 0;
        EXPECT_EQ(ds->GetRasterBand(1)->GetNoDataValue(&has), c.noData);
        double gt[6];
        ASSERT_EQ(ds->GetGeoTransform(gt), CE_None);
        const auto transform = ProjectTransform(p.s);
        // The geotransform must match the project's own transform element by element, within an
        // absolute 1e-9.
        for (int k = 0; k < 6; ++k) EXPECT_TRUE(IsClose(gt[k], transform[k], 0.0, 1e-9));
        ASSERT_NE(ds->GetSpatialRef(), nullptr);
        EXPECT_TRUE(ds->GetSpatialRef()->IsGeographic());
    }
}

// The sidecar pass runs twice so that its second run, after a day file is deleted, has to drop
// that day's sidecar as well as keep the others.
TEST(Sidecar, TheRunsSidecarsFollowItsFilesAndTotals) {
    GisProject p("runsidecars");
    // Day files of days 9 (the initial state) to 13; day 12's water table was deleted.
    for (int day = 9; day <= 13; ++day) WriteRaster(p.DayFile(kSlotWaterTable, day), std::vector<float>(12));
    WriteRaster(p.DayFile(kSlotNpp, 10), std::vector<float>(12));
    const std::string total = TotalFileName(PathField(p.s.outputPaths[kSlotNpp]));
    WriteRaster(total, std::vector<float>(12));
    ASSERT_FALSE(WriteRunSidecars(p.s));
    fs::remove(p.DayFile(kSlotWaterTable, 12));
    ASSERT_FALSE(WriteRunSidecars(p.s));

    EXPECT_TRUE(fs::exists(SidecarPath(p.DayFile(kSlotWaterTable, 9))));
    EXPECT_TRUE(fs::exists(SidecarPath(p.DayFile(kSlotWaterTable, 13))));
    EXPECT_FALSE(fs::exists(SidecarPath(p.DayFile(kSlotWaterTable, 12))));
    EXPECT_TRUE(fs::exists(SidecarPath(p.DayFile(kSlotNpp, 10))));
    // No NPP file was written for day 11, so no sidecar may appear for it.
    EXPECT_FALSE(fs::exists(SidecarPath(p.DayFile(kSlotNpp, 11))));
    Dataset ds = OpenWithGdal(total);
    ASSERT_TRUE(ds) << "the annual total opens through its sidecar";
    // The total's sidecar has to give it the project's grid, 4 pixels per line.
    EXPECT_EQ(ds->GetRasterXSize(), 4);
}

TEST(Sidecar, ClimateTenthsOpenInTheirUnitThroughTheAuxXml) {
    GisProject p("climatesidecars");
    std::vector<int16_t> tenths(12, 153);
    tenths[3] = -9999;
    WriteRaster(p.DayFile(kSlotTmax, 10), tenths);
    ASSERT_FALSE(WriteClimateSidecars(p.s));

    Dataset ds = OpenWithGdal(p.DayFile(kSlotTmax, 10));
    ASSERT_TRUE(ds);
    GDALRasterBand* band = ds->GetRasterBand(1);
    int has = 0;
    // A scale of 0.1 with no offset reads the stored 153 as 15.3 degC while the raster keeps 153.
    EXPECT_DOUBLE_EQ(band->GetScale(&has), 0.1);
    EXPECT_TRUE(has);
    EXPECT_DOUBLE_EQ(band->GetOffset(&has), 0.0);
    EXPECT_STREQ(band->GetUnitType(), "degC");
    EXPECT_EQ(band->GetNoDataValue(&has), -9999.0);
    EXPECT_EQ(ReadBand(*ds, 1)[0], 153.0) << "the stored tenths stay as they are";
    // Releases GDAL's hold on the day file before the file is removed below.
    ds.reset();

    // A day the climate job did not write (or that was removed) loses its sidecars.
    fs::remove(p.DayFile(kSlotTmax, 10));
    // With the raster gone, this pass must remove its .aux.xml rather than leave it orphaned.
    ASSERT_FALSE(WriteClimateSidecars(p.s));
    EXPECT_FALSE(fs::exists(p.DayFile(kSlotTmax, 10) + ".aux.xml"));
}

}  // namespace
}  // namespace ostrel
