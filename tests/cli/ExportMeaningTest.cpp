// Exports of the sample read back the way GIS and netCDF tools read them: a day, a run total
// and a climate day as NetCDF and GeoTIFF, checked with the netCDF library, GDAL and UDUNITS
// (units parse, standard names, time bounds, an unlimited time that ncrcat extends, the fill
// at every inactive pixel and at a missing station value, band dates, scale and unit).
#include "common/CommandRunner.h"
#include "PrivateTempDir.h"
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <netcdf.h>
#include <udunits2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"
#include "common/FloatTolerance.h"

using ostrel::testing::IsClose;

namespace {

namespace fs = std::filesystem;

using ostrel::testing::Capture;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A NetCDF file opened read-only with the netCDF library.
class NcFile {
public:
    // Only a successful open is closed by the destructor; a failed one leaves m_id at -1.
    explicit NcFile(const std::string& path) { m_ok = nc_open(path.c_str(), NC_NOWRITE, &m_id) == NC_NOERR; }
    ~NcFile() {
        if (m_ok) nc_close(m_id);
    }
    bool ok() const { return m_ok; }
    // The lookup status is not checked: id starts at -1 and is returned as nc_inq_varid leaves it.
    int Var(const char* name) const {
        int id = -1;
        nc_inq_varid(m_id, name, &id);
        return id;
    }
    std::string Text(const char* var, const char* attribute) const {
        const int v = var ? Var(var) : NC_GLOBAL;
        size_t length = 0;
        if (nc_inq_attlen(m_id, v, attribute, &length) != NC_NOERR) return "<none>";
        std::string text(length, '\0');
        nc_get_att_text(m_id, v, attribute, text.data());
        return text;
    }
    // fill starts at 0, and the attribute call's status is not checked.
    float Fill(const char* var) const {
        float fill = 0;
        nc_get_att_float(m_id, Var(var), "_FillValue", &fill);
        return fill;
    }
    // Reads the whole variable flattened in the file's dimension order, converted to double and
    // sized by Length.
    std::vector<double> Doubles(const char* var) const {
        std::vector<double> values(Length(var));
        nc_get_var_double(m_id, Var(var), values.data());
        return values;
    }
    std::vector<float> Floats(const char* var) const {
        std::vector<float> values(Length(var));
        nc_get_var_float(m_id, Var(var), values.data());
        return values;
    }
    // The two start values differ so that missing dimensions never compare equal. The unlimited >=
    // 0 check also rejects a file with no unlimited dimension.
    bool TimeIsUnlimited() const {
        int unlimited = -1, time = -2;
        nc_inq_unlimdim(m_id, &unlimited);
        nc_inq_dimid(m_id, "time", &time);
        return unlimited >= 0 && unlimited == time;
    }

private:
    // The product of the variable's dimension lengths; a scalar has rank 0 and gives 1. Dimensions
    // of 4, 20 and 24, for example, give 1920 values.
    size_t Length(const char* var) const {
        int dims[NC_MAX_VAR_DIMS], rank = 0;
        nc_inq_varndims(m_id, Var(var), &rank);
        nc_inq_vardimid(m_id, Var(var), dims);
        size_t n = 1;
        for (int k = 0; k < rank; ++k) {
            size_t length = 0;
            nc_inq_dimlen(m_id, dims[k], &length);
            n *= length;
        }
        return n;
    }
    int m_id = -1;
    bool m_ok = false;
};

// Errors are silenced so that bad unit strings print nothing. The unit system is read once from
// the default database and reused. The result is true only when parsing produced a unit, so if the
// database fails to load, every text counts as unparseable.
bool UnitParses(const std::string& text) {
    ut_set_error_message_handler(ut_ignore);
    static ut_system* system = ut_read_xml(nullptr);
    ut_unit* unit = system ? ut_parse(system, text.c_str(), UT_UTF8) : nullptr;
    ut_free(unit);
    return unit != nullptr;
}

// Lets unique_ptr release a dataset through GDALClose instead of delete.
struct GdalCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using Dataset = std::unique_ptr<GDALDataset, GdalCloser>;

// Returns an empty Dataset when GDAL cannot open the path as a raster.
Dataset Open(const fs::path& path) {
    GDALAllRegister();
    return Dataset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
}

// Reads one 1-based band as doubles, row by row, covering the whole raster. The cast to size_t
// before multiplying keeps the cell count out of int arithmetic. A failed read is only a non-fatal
// expectation, so the caller still gets the zero-filled vector.
std::vector<double> Band(GDALDataset& ds, int band) {
    const int w = ds.GetRasterXSize(), h = ds.GetRasterYSize();
    std::vector<double> values(static_cast<size_t>(w) * h);
    EXPECT_EQ(ds.GetRasterBand(band)->RasterIO(GF_Read, 0, 0, w, h, values.data(), w, h,
                                               GDT_Float64, 0, 0),
              CE_None);
    return values;
}

class ExportMeaning : public ::testing::Test {
protected:
    // The sample is made and run once for the suite, in the first test's SetUp, so that a
    // failure there fails that test instead of skipping the suite.
    void SetUp() override {
        // dir doubles as the "already set up" flag shared by all tests in the suite.
        if (dir) return;
        dir = new fs::path(ostrel::testing::TestTempDir());
        project = (*dir / "p/sample.qxps").string();
        int status = 0;
        // Days 188..191 of the sample: its station file has no wind on day 190.
        for (const std::string& args :
             {" sample --lines 20 --pixels 24 " + (*dir / "p").string(),
              " settings set " + project + " startDay=188 endDay=191", " climate " + project,
              " run " + project + " --threads 1"}) {
            // Each step needs the previous one: the sample project, then its day range, then the
            // climate, then the run.
            const std::string out = Capture(cli + args, status);
            ASSERT_EQ(status, 0) << args << "\n" << out;
        }
        // A zero-initialised settings struct is filled from the project file so that the input
        // rasters can be located.
        ostrel::ProjectSettings s{};
        ASSERT_TRUE(ostrel::ReadSettingsFile(project, s));
        const auto mask = ReadBytes(ostrel::PathField(s.watershedFile));
        const auto cover = ReadBytes(ostrel::PathField(s.landCoverFile));
        ASSERT_EQ(mask.size(), cover.size());
        inactive = new std::vector<bool>(mask.size());
        // A cell is inactive when either the watershed mask or the land cover holds 0 there. For
        // example, mask 1 with cover 0 is inactive.
        for (size_t c = 0; c < mask.size(); ++c) (*inactive)[c] = mask[c] == 0 || cover[c] == 0;
        // Without some inactive cells, the fill checks below would prove nothing.
        ASSERT_NE(std::count(inactive->begin(), inactive->end(), true), 0)
            << "the sample has pixels outside its watershed";
    }
    // Does nothing when SetUp never created dir; otherwise it frees both heap members once all
    // tests have run.
    static void TearDownTestSuite() {
        if (!dir) return;
        fs::remove_all(*dir);
        delete dir;
        delete inactive;
    }
    // The year 2019 fixes the dates of the day numbers: day 190 is 181 + 9, that is 2019-07-09. A
    // failed export is recorded, but the test goes on.
    static std::string Export(const std::string& args) {
        int status = 0;
        const std::string out = Capture(cli + " export " + project + " " + args + " --year 2019", status);
        EXPECT_EQ(status, 0) << args << "\n" << out;
        return out;
    }
    // Every inactive cell holds the fill; some active cell does not.
    static void ExpectFillExactlyAtInactive(const std::vector<float>& layer, float fill,
                                            const char* what) {
        // The layer must cover exactly one day of the grid, cell for cell with the inactive map.
        ASSERT_EQ(layer.size(), inactive->size()) << what;
        int activeWithData = 0;
        for (size_t c = 0; c < layer.size(); ++c) {
            if ((*inactive)[c]) EXPECT_EQ(layer[c], fill) << what << " cell " << c;
            else if (layer[c] != fill) ++activeWithData;
        }
        EXPECT_GT(activeWithData, 0) << what;
    }

    static inline const std::string cli = OSTREL_CLI_PATH;
    static inline fs::path* dir = nullptr;
    static inline std::string project;
    static inline std::vector<bool>* inactive = nullptr;
};

TEST_F(ExportMeaning, NetcdfDaysTotalsAndClimateCarryCfMetadataAndConcatenate) {
    const fs::path a = *dir / "a.nc", b = *dir / "b.nc", ab = *dir / "ab.nc", cat = *dir / "cat.nc";
    // The two halves and the whole range are exported separately so that ncrcat's join can be
    // compared with the single export below.
    Export("Daily_NPP --days 188-189 -o " + a.string());
    Export("Daily_NPP --days 190-191 -o " + b.string());
    Export("Daily_NPP --days 188-191 -o " + ab.string());
    {
        NcFile nc(ab.string());
        ASSERT_TRUE(nc.ok());
        EXPECT_EQ(nc.Text(nullptr, "Conventions"), "CF-1.8");
        // An unlimited time dimension is what lets ncrcat append the second file's records.
        EXPECT_TRUE(nc.TimeIsUnlimited());
        EXPECT_TRUE(UnitParses(nc.Text("Daily_NPP", "units"))) << nc.Text("Daily_NPP", "units");
        EXPECT_EQ(nc.Text("Daily_NPP", "standard_name"),
                  "net_primary_productivity_of_biomass_expressed_as_carbon");
        EXPECT_EQ(nc.Text("Daily_NPP", "cell_methods"), "time: mean");
        EXPECT_EQ(nc.Text("time", "bounds"), "time_bnds");
        EXPECT_EQ(nc.Doubles("time"), (std::vector<double>{188, 189, 190, 191}));
        // Each day is bounded by itself and the next day, flattened in pairs: [188,189] up to
        // [191,192].
        EXPECT_EQ(nc.Doubles("time_bnds"), (std::vector<double>{188, 189, 189, 190, 190, 191, 191, 192}));
        EXPECT_NE(nc.Text("crs", "crs_wkt").find("GEOGCS[\"WGS 84\""), std::string::npos);
        EXPECT_EQ(nc.Text("crs", "spatial_ref"), nc.Text("crs", "crs_wkt"));
        const auto lat = nc.Doubles("lat"), latBounds = nc.Doubles("lat_bnds");
        // The first latitude must sit at the midpoint of its two bounds, within 1e-12 absolute.
        EXPECT_TRUE(IsClose(lat[0], (latBounds[0] + latBounds[1]) / 2, 0.0, 1e-12));
        const auto values = nc.Floats("Daily_NPP");
        const size_t cells = inactive->size();
        // The first cells values are taken as day 188, so time must be the outermost dimension.
        ExpectFillExactlyAtInactive(std::vector<float>(values.begin(), values.begin() + cells),
                                    nc.Fill("Daily_NPP"), "day 188");
    }
    // Two day ranges concatenated along the unlimited time equal one export of both.
    int status = 0;
    // -O lets ncrcat overwrite an existing output file.
    const std::string out =
        Capture("ncrcat -O " + a.string() + " " + b.string() + " " + cat.string(), status);
    ASSERT_EQ(status, 0) << out;
    {
        NcFile whole(ab.string()), joined(cat.string());
        ASSERT_TRUE(joined.ok());
        // All three variables are compared as doubles, so the join must match the single export
        // value for value.
        for (const char* var : {"time", "time_bnds", "Daily_NPP"})
            EXPECT_EQ(joined.Doubles(var), whole.Doubles(var)) << var;
    }

    const fs::path total = *dir / "total.nc";
    // The total sums days 188 to 191, which is why the bounds below run from 188 to 192 and the
    // long name says 4 days.
    Export("Daily_NPP --total -o " + total.string());
    {
        NcFile nc(total.string());
        ASSERT_TRUE(nc.ok());
        EXPECT_EQ(nc.Text("Daily_NPP", "cell_methods"), "time: sum");
        EXPECT_EQ(nc.Text("Daily_NPP", "units"), "0.001 kg m-2");
        EXPECT_TRUE(UnitParses(nc.Text("Daily_NPP", "units")));
        EXPECT_NE(nc.Text("Daily_NPP", "long_name").find("(4 days)"), std::string::npos);
        EXPECT_EQ(nc.Doubles("time_bnds"), (std::vector<double>{188, 192}));
        ExpectFillExactlyAtInactive(nc.Floats("Daily_NPP"), nc.Fill("Daily_NPP"), "NPP total");
    }

    // Several outputs in one file; the station file's missing wind of day 190 is no-data.
    const fs::path climate = *dir / "climate.nc";
    // Two outputs go into one file, both for the day whose station wind is missing.
    Export("Climate_Tm Climate_Wind --days 190 -o " + climate.string());
    {
        NcFile nc(climate.string());
        ASSERT_TRUE(nc.ok());
        EXPECT_EQ(nc.Text("Climate_Tm", "standard_name"), "air_temperature");
        EXPECT_EQ(nc.Text("Climate_Tm", "cell_methods"), "time: maximum");
        EXPECT_TRUE(UnitParses(nc.Text("Climate_Tm", "units")));
        ExpectFillExactlyAtInactive(nc.Floats("Climate_Tm"), nc.Fill("Climate_Tm"), "Tmax");
        // Even the active cells hold the fill, because the station gave no wind that day.
        for (float wind : nc.Floats("Climate_Wind")) EXPECT_EQ(wind, nc.Fill("Climate_Wind"));
    }
}

TEST_F(ExportMeaning, GeoTiffsCarryDatesScaleUnitNoDataAndCompression) {
    const fs::path day = *dir / "npp.tif";
    Export("Daily_NPP --days 189-190 -o " + day.string());
    Dataset ds = Open(day);
    ASSERT_TRUE(ds);
    EXPECT_STREQ(ds->GetMetadataItem("COMPRESSION", "IMAGE_STRUCTURE"), "DEFLATE");
    // 3 is the TIFF floating-point predictor.
    EXPECT_STREQ(ds->GetMetadataItem("PREDICTOR", "IMAGE_STRUCTURE"), "3");
    // Band 2 is day 190, because the export spans days 189 and 190 and GDAL numbers bands from 1.
    GDALRasterBand* band = ds->GetRasterBand(2);
    int blockX = 0, blockY = 0;
    band->GetBlockSize(&blockX, &blockY);
    // Square blocks show tiling; strips would be a full row wide and only a few rows tall.
    EXPECT_EQ(blockX, blockY) << "tiled, not in strips";
    EXPECT_STREQ(band->GetDescription(), "2019-07-09");
    EXPECT_STREQ(band->GetMetadataItem("DATE"), "2019-07-09");
    int has = 0;
    // The scale is checked by value alone, and has is not read.
    EXPECT_DOUBLE_EQ(band->GetScale(&has), 0.001);
    EXPECT_STREQ(band->GetUnitType(), "kg m-2 day-1");
    const double fill = band->GetNoDataValue(&has);
    ASSERT_TRUE(has);
    const auto values = Band(*ds, 2);
    // Narrowing to float makes the comparison with the file's float fill exact.
    ExpectFillExactlyAtInactive(std::vector<float>(values.begin(), values.end()),
                                static_cast<float>(fill), "GeoTIFF day 190");

    const fs::path total = *dir / "et.tif";
    Export("ET --total -o " + total.string());
    Dataset sum = Open(total);
    ASSERT_TRUE(sum);
    // DAYS counts the summed days: startDay 188 to endDay 191 gives 4.
    EXPECT_STREQ(sum->GetMetadataItem("DAYS"), "4");
    EXPECT_STREQ(sum->GetRasterBand(1)->GetUnitType(), "m");
    const auto sums = Band(*sum, 1);
    ExpectFillExactlyAtInactive(std::vector<float>(sums.begin(), sums.end()),
                                static_cast<float>(sum->GetRasterBand(1)->GetNoDataValue(&has)),
                                "ET total");

    const fs::path cog = *dir / "wind.tif";
    Export("Climate_Wind --days 190 --cog -o " + cog.string());
    Dataset wind = Open(cog);
    ASSERT_TRUE(wind);
    EXPECT_STREQ(wind->GetMetadataItem("LAYOUT", "IMAGE_STRUCTURE"), "COG");
    // A cloud-optimised GeoTIFF is expected to carry at least one overview.
    EXPECT_GE(wind->GetRasterBand(1)->GetOverviewCount(), 1);
    const double windFill = wind->GetRasterBand(1)->GetNoDataValue(&has);
    for (double v : Band(*wind, 1)) EXPECT_EQ(v, windFill) << "the station had no wind";
}

}  // namespace
