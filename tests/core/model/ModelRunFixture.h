// A small project on disk for end-to-end runs of the model: input rasters, a soil texture
// table, the output tree and the seven climate rasters of every day, written directly so that
// the runs do not depend on the climate interpolation.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>

#include "common/TestRasters.h"
#include "PrivateTempDir.h"
#include <map>
#include <string>
#include <vector>

#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"

namespace ostrel::testing {

namespace fs = std::filesystem;


// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, because
// the stream then yields no characters.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The project lives in its own temporary directory, and the destructor removes all of it. The
// constructor fills the settings first, then writes the input rasters and points the settings at
// them, then builds the output tree, and last writes the climate rasters into that tree.
struct RunProject {
    fs::path dir;
    ProjectSettings s{};
    // For example, 3 lines of 4 pixels give 12 cells.
    int cells() const { return s.lines * s.pixels; }

    RunProject(const std::string& name, int lines, int pixels, int startDay, int endDay) {
        dir = testing::TestTempDir(name);
        fs::create_directories(dir / "in");
        s = MakeStartupSettings();
        s.startDay = startDay;
        s.endDay = endDay;
        s.lines = lines;
        s.pixels = pixels;
        s.nppFactor = 1000;
        s.horzResolution = s.vertResolution = 30;
        s.ulLatitude = 46.0f;
        s.lrLatitude = 45.9f;
        s.ulLongitude = -121.0f;
        s.lrLongitude = -120.9f;
        s.initSnowSwe = 0.05f;
        s.initSnowDensity = 250.0f;
        // Row k gets the id (k + 1) * 10, the same steps the texture raster below uses (10 * (1 +
        // i % 11)). So pixel 12 holds 20, the id of row 1. The other columns grow with k, so the
        // rows differ from one another.
        for (int k = 0; k < kSoilTextureRows; ++k) {
            SoilTextureRow& r = s.soilTextures[k];
            r.textureId = (k + 1) * 10;
            r.k0DecayRate = 1.5;
            r.soilB = 4.0 + 0.5 * k;
            r.suctionHead = 0.1 + 0.02 * k;
            r.ksVertical = 1.0e-5 * (k + 1);
            r.ksHorizontal = 2.0e-5 * (k + 1);
            r.soilDepth = 1.5;
            r.wiltingPoint = 0.05 + 0.01 * k;
            r.fieldCapacity = 0.2 + 0.01 * k;
            r.porosity = 0.4 + 0.01 * k;
            r.maxSurfaceConductance = 0.01;
        }
        // The 16 values are copied as raw bytes into the first 16 entries of landCoverRanges.
        const int32_t ranges[16] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8};
        std::memcpy(s.landCoverRanges, ranges, sizeof ranges);
        // Every class gets the same value within a row: row 0 is 0.1 and row 8 is 0.9.
        for (int r = 0; r < kVegParamRows; ++r)
            for (int c = 0; c < kVegClasses; ++c) s.vegParams[r][c] = 0.1 * (r + 1);

        const int n = cells();
        std::vector<uint8_t> landCover(n), mask(n), lai(n), texture(n);
        std::vector<float> dem(n), waterTable(n), soilTemp(n), depth(n), pool(n);
        for (int i = 0; i < n; ++i) {
            landCover[i] = static_cast<uint8_t>(1 + i % 5);
            mask[i] = (i % 3 == 0) ? 1 : 99;
            lai[i] = static_cast<uint8_t>(10 + 7 * (i % 9));
            texture[i] = static_cast<uint8_t>(10 * (1 + i % 11));
            dem[i] = 500.0f + 10.0f * (i / pixels) + (i % pixels);
            waterTable[i] = 0.3f + 0.05f * (i % 4);
            soilTemp[i] = 4.0f + (i % 3);
            depth[i] = 1.0f + 0.1f * (i % 5);
            pool[i] = 0.5f + 0.01f * i;
        }
        Input("landcover.bin", landCover, s.landCoverFile);
        Input("mask.bin", mask, s.watershedFile);
        Input("lai.bin", lai, s.laiFile);
        Input("texture.bin", texture, s.soilTextureFile);
        Input("dem.bin", dem, s.demFile);
        Input("wt.bin", waterTable, s.initWaterTableFile);
        Input("st.bin", soilTemp, s.initSoilTempFile);
        Input("depth.bin", depth, s.soilDepthFile);
        for (int k = 0; k < kSoilCarbonPools; ++k)
            Input("carbon" + std::to_string(k) + ".bin", pool, s.soilCarbonFiles[k]);
        for (int k = 0; k < kBiomassPools; ++k)
            Input("biomass" + std::to_string(k) + ".bin", pool, s.biomassFiles[k]);

        // The output directory is set before the templates are built from the settings. The
        // subdirectories must exist before any day file can be written.
        SetPathField(s.outputDir, (dir / "out").string());
        BuildOutputTemplates(s);
        for (const std::string& sub : OutputSubdirectories()) fs::create_directories(dir / "out" / sub);
        // The range is inclusive, so a run from day 100 to day 101 writes two climate days.
        for (int day = startDay; day <= endDay; ++day) WriteClimate(day);
    }
    ~RunProject() { fs::remove_all(dir); }

    // The element type of the vector decides the raster's type, for example uint8 for land cover
    // and float for elevation.
    template <typename T>
    void Input(const std::string& name, const std::vector<T>& values, char (&field)[kPathSize]) {
        const std::string path = (dir / "in" / name).string();
        WriteRaster(path, values);
        SetPathField(field, path);
    }

    // Each of the seven climate slots gets its base value plus (i + day) % 13. For example, slot
    // 0, pixel 2, day 100 gives 2500 + 102 % 13 = 2511.
    void WriteClimate(int day) {
        const auto& slots = kClimateSlot;
        const int16_t base[7] = {2500, 900, 20, 180, 15, -10, 25};
        for (int k = 0; k < 7; ++k) {
            std::vector<int16_t> v(cells());
            for (int i = 0; i < cells(); ++i) v[i] = static_cast<int16_t>(base[k] + (i + day) % 13);
            WriteRaster(DayFile(slots[k], day), v);
        }
    }

    // Template gives the slot's output path pattern, and DayFile numbers that pattern with the
    // day.
    std::string Template(int slot) const { return PathField(s.outputPaths[slot]); }
    std::string DayFile(int slot, int day) const { return BuildNumberedPath(Template(slot), day); }
    // Both rasters are read again from disk on every call, so edits a test has written are seen. A
    // pixel counts as active only when both of its values are nonzero.
    bool Active(int i) const {
        auto lc = ReadRaster<uint8_t>(PathField(s.landCoverFile));
        auto m = ReadRaster<uint8_t>(PathField(s.watershedFile));
        return lc[i] != 0 && m[i] != 0;
    }

    // Every file below the output directory with its bytes; the run records are left out
    // (they hold the run's times and host).
    std::map<std::string, std::string> Snapshot() const {
        // The keys are full paths, and the sorted map lets two snapshots be compared entry by
        // entry.
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir / "out")) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && name != "run.json" && name != "run.prev.json")
                files[e.path().string()] = ReadBytes(e.path().string());
        }
        return files;
    }
};

}  // namespace ostrel::testing
