// A small project on a known WGS 84 grid (3 lines x 4 pixels of 0.01 degrees from 46 N,
// 121 W) with its output tree, and helpers that write and read rasters through GDAL.
#pragma once

#include "PrivateTempDir.h"
#include "common/TestRasters.h"
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gis/GdalSession.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"

namespace ostrel::testing {

namespace fs = std::filesystem;

// Creates a private temporary project for days 10 to 13 on a 3 x 4 grid, makes its output
// subdirectories, and removes the whole directory when destroyed.
struct GisProject {
    fs::path dir;
    ProjectSettings s{};

    explicit GisProject(const std::string& name) {
        EnsureGdal();
        dir = testing::TestTempDir(name);
        // Starts from the startup defaults, then overrides only the fields the tests depend on.
        s = MakeStartupSettings();
        s.startDay = 10;
        s.endDay = 13;
        s.lines = 3;
        s.pixels = 4;
        s.nppFactor = 1000;
        s.horzResolution = s.vertResolution = 30;
        s.ulLatitude = 46.0f;
        s.ulLongitude = -121.0f;
        // Corners 0.03 degrees of latitude and 0.04 of longitude apart give 0.01-degree pixels
        // over 3 lines and 4 pixels.
        s.lrLatitude = 45.97f;
        s.lrLongitude = -120.96f;
        SetPathField(s.outputDir, (dir / "out").string());
        // Called once outputDir is set; DayFile later reads the slot paths from s.outputPaths.
        BuildOutputTemplates(s);
        for (const std::string& sub : OutputSubdirectories()) fs::create_directories(dir / "out" / sub);
    }
    ~GisProject() { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Numbers the slot's path template with the day to give that day's raster file.
    std::string DayFile(int slot, int day) const {
        return BuildNumberedPath(PathField(s.outputPaths[slot]), day);
    }
};

// Lets Dataset close its GDAL dataset on scope exit. OpenWithGdal yields an empty Dataset when
// GDAL cannot open the path, which tests check with ASSERT_TRUE.
struct Closer {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using Dataset = std::unique_ptr<GDALDataset, Closer>;

inline Dataset OpenWithGdal(const std::string& path) {
    return Dataset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
}

// Reads the whole band as doubles in row-major order, whatever its stored type, so tests can
// compare byte, integer and float bands alike.
inline std::vector<double> ReadBand(GDALDataset& ds, int band) {
    const int w = ds.GetRasterXSize(), h = ds.GetRasterYSize();
    std::vector<double> values(static_cast<std::size_t>(w) * h);
    EXPECT_EQ(ds.GetRasterBand(band)->RasterIO(GF_Read, 0, 0, w, h, values.data(), w, h,
                                               GDT_Float64, 0, 0),
              CE_None);
    return values;
}

// A one-band GeoTIFF; `epsg` 0 writes no coordinate system.
inline void WriteGeoTiff(const std::string& path, int lines, int pixels, const double* transform,
                         const std::vector<double>& values, int epsg = 4326,
                         const double* noData = nullptr) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    // A one-band Float64 file; closing the Dataset when the function returns writes it out.
    Dataset ds(driver->Create(path.c_str(), pixels, lines, 1, GDT_Float64, nullptr));
    ds->SetGeoTransform(const_cast<double*>(transform));
    if (epsg) {
        OGRSpatialReference srs;
        srs.importFromEPSG(epsg);
        // Traditional GIS order keeps longitude as x, matching the transform's order.
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        ds->SetSpatialRef(&srs);
    }
    if (noData) ds->GetRasterBand(1)->SetNoDataValue(*noData);
    EXPECT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, pixels, lines,
                                             const_cast<double*>(values.data()), pixels, lines,
                                             GDT_Float64, 0, 0),
              CE_None);
}

// The project grid's transform in GDAL's order.
inline std::array<double, 6> ProjectTransform(const ProjectSettings& s) {
    // Origin at the upper-left corner; the pixel width is the longitude span over pixels, and the
    // height is the latitude span over lines, which is negative: (45.97 - 46.0) / 3 is about
    // -0.01.
    return {double(s.ulLongitude), (double(s.lrLongitude) - s.ulLongitude) / s.pixels, 0.0,
            double(s.ulLatitude), 0.0, (double(s.lrLatitude) - s.ulLatitude) / s.lines};
}

}  // namespace ostrel::testing
