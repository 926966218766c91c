// Speed and memory of the model run on a synthetic watershed of a given size:
//   ostrel_run_bench DIR LINES PIXELS DAYS [THREADS]
// writes the inputs and the climate rasters into DIR, runs the model over DAYS days and
// prints pixel-days per second and the peak resident memory of the process. THREADS (default
// 0: all cores) is the run's thread count for its pixel loops.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobs/Job.h"
#include "model/ModelRun.h"
#include "bands/PixelWorkers.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"

namespace fs = std::filesystem;
using namespace ostrel;

namespace {

// Writes a raster line by line so that the benchmark itself stays small in memory.
template <typename T, typename F>
void WriteRaster(const std::string& path, int lines, int pixels, F value) {
    // The file is truncated, so a rerun into the same directory overwrites it. One line of T is
    // the only buffer held. The data is raw bytes with no header.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<T> row(pixels);
    for (int l = 0; l < lines; ++l) {
        for (int p = 0; p < pixels; ++p) row[p] = value(l, p);
        // Each line is pixels × sizeof(T) bytes; for example, 1000 float pixels give 4000 bytes.
        out.write(reinterpret_cast<const char*>(row.data()), row.size() * sizeof(T));
    }
}

// On Linux ru_maxrss is in kilobytes, and it covers the whole process so far, including the input
// writing.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s DIR LINES PIXELS DAYS [THREADS]\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    // atoi gives 0 for text that is not a number, and no value is checked for being positive.
    const int lines = std::atoi(argv[2]), pixels = std::atoi(argv[3]), days = std::atoi(argv[4]);
    const int threads = argc == 6 ? std::atoi(argv[5]) : 0;
    fs::create_directories(dir / "in");

    ProjectSettings s = MakeStartupSettings();
    s.startDay = 152;
    // The run starts on day 152, so DAYS = 30 covers days 152..181.
    s.endDay = 152 + days - 1;
    s.lines = lines;
    s.pixels = pixels;
    s.nppFactor = 1000;
    s.horzResolution = s.vertResolution = 30;
    s.ulLatitude = 46.0f;
    s.lrLatitude = 45.5f;
    s.ulLongitude = -121.0f;
    s.lrLongitude = -120.5f;
    s.initSnowSwe = 0.0f;
    s.initSnowDensity = 250.0f;
    // Texture ids are 10, 20, …, the same form as the texture raster's values 10 × (1 + (l + 2p) %
    // 11).
    for (int k = 0; k < kSoilTextureRows; ++k) {
        SoilTextureRow& r = s.soilTextures[k];
        r.textureId = (k + 1) * 10;
        r.k0DecayRate = 1.5;
        r.soilB = 4.0 + 0.5 * k;
        r.suctionHead = 0.1;
        r.ksVertical = 1e-5;
        r.ksHorizontal = 2e-5;
        r.soilDepth = 1.5;
        r.wiltingPoint = 0.08;
        r.fieldCapacity = 0.25;
        r.porosity = 0.45;
        r.maxSurfaceConductance = 0.01;
    }
    const int32_t ranges[16] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8};
    std::memcpy(s.landCoverRanges, ranges, sizeof ranges);
    for (int r = 0; r < kVegParamRows; ++r)
        for (int c = 0; c < kVegClasses; ++c) s.vegParams[r][c] = 0.1 * (r + 1);

    // Records the path in the settings field and returns it, so the file written and the path the
    // run reads are the same string.
    auto input = [&](const char* name, char (&field)[kPathSize]) {
        const std::string path = (dir / "in" / name).string();
        SetPathField(field, path);
        return path;
    };
    WriteRaster<uint8_t>(input("landcover.bin", s.landCoverFile), lines, pixels,
                         [](int l, int p) { return uint8_t(1 + (l / 7 + p / 11) % 6); });
    WriteRaster<uint8_t>(input("mask.bin", s.watershedFile), lines, pixels,
                         [&](int l, int p) { return uint8_t(l > 0 && p > 0 && l < lines - 1 && p < pixels - 1 ? 99 : 0); });
    WriteRaster<uint8_t>(input("lai.bin", s.laiFile), lines, pixels,
                         [](int l, int p) { return uint8_t(10 + (l + p) % 50); });
    WriteRaster<uint8_t>(input("texture.bin", s.soilTextureFile), lines, pixels,
                         [](int l, int p) { return uint8_t(10 * (1 + (l + 2 * p) % 11)); });
    WriteRaster<float>(input("dem.bin", s.demFile), lines, pixels,
                       [](int l, int p) { return 800.0f + 2.0f * l + 0.5f * p; });
    WriteRaster<float>(input("wt.bin", s.initWaterTableFile), lines, pixels,
                       [](int, int) { return 0.8f; });
    WriteRaster<float>(input("st.bin", s.initSoilTempFile), lines, pixels,
                       [](int, int) { return 6.0f; });
    WriteRaster<float>(input("depth.bin", s.soilDepthFile), lines, pixels,
                       [](int, int) { return 1.2f; });
    // One raster is written once and shared by every soil-carbon and biomass pool slot.
    const std::string pool = input("pool.bin", s.soilCarbonFiles[0]);
    WriteRaster<float>(pool, lines, pixels, [](int, int) { return 0.5f; });
    for (int k = 0; k < kSoilCarbonPools; ++k) SetPathField(s.soilCarbonFiles[k], pool);
    for (int k = 0; k < kBiomassPools; ++k) SetPathField(s.biomassFiles[k], pool);

    SetPathField(s.outputDir, (dir / "out").string());
    // This must follow setting outputDir, because the climate paths below are taken from the
    // outputPaths it fills.
    BuildOutputTemplates(s);
    // The subdirectories must exist before the climate rasters are written into them.
    for (const std::string& sub : OutputSubdirectories()) fs::create_directories(dir / "out" / sub);
    const auto& climateSlots = kClimateSlot;
    // Seven variables are written, each with a base value plus (l + p + day) % 17. For example,
    // the first base at l = 0, p = 0 on day 152 gives 2500 + 16 = 2516.
    const int16_t base[7] = {2500, 900, 80, 220, 20, 30, 25};
    for (int day = s.startDay; day <= s.endDay; ++day)
        for (int k = 0; k < 7; ++k)
            WriteRaster<int16_t>(BuildNumberedPath(PathField(s.outputPaths[climateSlots[k]]), day),
                                 lines, pixels,
                                 [&](int l, int p) { return int16_t(base[k] + (l + p + day) % 17); });

    // This peak already includes writing every input, so it serves as the baseline printed after
    // the run.
    const long rssBefore = PeakRssKb();
    Job job;
    job.settings = s;
    job.threads = threads;
    job.Begin();
    const auto start = std::chrono::steady_clock::now();
    // The run is called on this thread, and only this call is timed. A non-zero status means it
    // failed.
    const int status = RunModelThread(job);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        std::fprintf(stderr, "run failed: %s\n", job.FailureReason().c_str());
        return 1;
    }
    // Every pixel is counted, including the masked border. For example, 1000 × 1000 pixels over 10
    // days gives 1e7 pixel-days.
    const double pixelDays = double(lines) * pixels * days;
    std::printf("%d x %d pixels, %d days, %d threads: %.2f s, %.0f pixel-days/s, peak RSS %ld kB "
                "(%ld kB before the run)\n",
                lines, pixels, days, ResolveWorkerCount(threads), seconds, pixelDays / seconds, PeakRssKb(), rssBefore);
    return 0;
}
