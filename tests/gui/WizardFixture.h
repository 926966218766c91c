// A small, complete project on disk for the wizard tests: a 2 x 3 grid whose rasters have
// exactly the sizes the first page asks for.
#pragma once

#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <string>

#include "project/DefaultTables.h"
#include "project/OutputCatalogue.h"
#include "project/ProjectSettings.h"

namespace ostrel::gui::test {

class ProjectOnDisk {
public:
    // Starts from the startup settings and overrides only what the tests need: a 2-line by 3-pixel
    // grid over days 152 to 160.
    ProjectOnDisk() {
        settings = MakeStartupSettings();
        settings.startDay = 152;
        settings.endDay = 160;
        settings.nppFactor = 1000;
        settings.lines = 2;
        settings.pixels = 3;
        settings.vertResolution = 30;
        settings.horzResolution = 30;
        settings.initSnowDensity = 250.0f;
        settings.ulLatitude = 45.5f;
        settings.ulLongitude = -122.25f;
        settings.lrLatitude = 45.25f;
        settings.lrLongitude = -122.0f;
        // Each raster holds one element per cell, so its size is 6 cells times the element size: 6
        // bytes for the one-byte maps, 24 bytes for four-byte ones such as the DEM.
        auto raster = [&](char (&field)[kPathSize], const char* name, int elementSize) {
            SetPathField(field, File(name, 6 * elementSize));
        };
        raster(settings.landCoverFile, "landcover.bin", 1);
        raster(settings.laiFile, "lai.bin", 1);
        raster(settings.watershedFile, "mask.bin", 1);
        raster(settings.soilTextureFile, "texture.bin", 1);
        raster(settings.demFile, "dem.bin", 4);
        raster(settings.slopeFile, "slope.bin", 4);
        raster(settings.aspectFile, "aspect.bin", 4);
        raster(settings.initWaterTableFile, "wt.bin", 4);
        raster(settings.initSoilTempFile, "ts.bin", 4);
        raster(settings.soilDepthFile, "depth.bin", 4);
        for (int i = 0; i < kSoilCarbonPools; ++i)
            raster(settings.soilCarbonFiles[i], ("pool" + std::to_string(i) + ".bin").c_str(), 4);
        for (int i = 0; i < kBiomassPools; ++i)
            raster(settings.biomassFiles[i], ("biomass" + std::to_string(i) + ".bin").c_str(), 4);
        // The climate file is just 10 zero bytes, not a grid-sized raster.
        SetPathField(settings.climateFile, File("station.txt", 10));
        SetPathField(settings.outputDir, dir.path().toStdString());
        BuildOutputTemplates(settings);
        LoadDefaultSoilTable(settings.soilTextures);
        LoadDefaultVegParams(settings.vegParams);
        // The 16 values are copied as raw bytes (64), so landCoverRanges must hold at least
        // sixteen int32_t entries.
        const int32_t ranges[16] = {1, 4, 5, 8, 9, 12, 28, 23, 34, 29, 40, 35, 50, 45, 60, 60};
        std::memcpy(settings.landCoverRanges, ranges, sizeof ranges);
    }

    // A file of `bytes` zero bytes in the project directory; returns its path.
    std::string File(const std::string& name, int bytes) {
        // Opening with std::ofstream truncates, so calling File again with the same name replaces
        // the earlier contents.
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream out(path, std::ios::binary);
        out << std::string(std::size_t(bytes), '\0');
        return path;
    }
    // Builds the same path as File but creates nothing on disk.
    std::string Path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }

    // QTemporaryDir removes the directory and every file written by File when the fixture is
    // destroyed.
    QTemporaryDir dir;
    ProjectSettings settings;
};

// Every byte of the record is zero, including paths, grid sizes and tables.
inline ProjectSettings ZeroRecord() {
    ProjectSettings s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    return s;
}

}  // namespace ostrel::gui::test
