// Loading and classifying a full-size grid (4800 lines x 5700 pixels): a float32 raster
// fitted into a 1600 x 1200 window and at 100 %, and a uint8 raster fitted. Each case
// reports its peak resident memory (VmHWM, reset before the case) in MiB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "project/RasterConventions.h"
#include "viewer/Map.h"
#include "viewer/SessionTempDirectory.h"

namespace {

// A float32 grid is 4800 × 5700 × 4 = 109,440,000 bytes (about 104.4 MiB); the uint8 grid is a
// quarter of that.
constexpr int kLines = 4800;
constexpr int kPixels = 5700;

// The file name is appended directly to the session directory string, with one file per element
// type. Any type other than kUInt8 gets the float32 file.
std::string RasterPath(int type) {
    return ostrel::SessionTempDirectory() + (type == ostrel::kUInt8 ? "bench_u8.bin" : "bench_f32.bin");
}

// A smooth terrain-like field with fine detail: many distinct keys at 2 decimals.
void WriteRaster(int type) {
    const std::string path = RasterPath(type);
    // An existing file is reused as it is. After changing kLines, kPixels or the field below,
    // remove the old file first, or the old data is read again.
    if (std::filesystem::exists(path)) return;
    std::ofstream out(path, std::ios::binary);
    std::vector<float> row(kPixels);
    std::vector<unsigned char> bytes(kPixels);
    for (int y = 0; y < kLines; ++y) {
        for (int x = 0; x < kPixels; ++x) {
            // At x = 0, y = 0 this is 800. The large term stays within 400..1200, and the 3.0
            // ripple adds detail so values at 2 decimals rarely repeat.
            const double v = 800.0 + 400.0 * std::sin(x / 300.0) * std::cos(y / 250.0) +
                             3.0 * std::sin(x * 0.37 + y * 0.11);
            row[x] = static_cast<float>(v);
            // The uint8 raster has blocks 97 pixels wide and 83 lines tall, with values 0..22. For
            // example, x = 200, y = 100 gives (2 + 1) % 23 = 3.
            bytes[x] = static_cast<unsigned char>((x / 97 + y / 83) % 23);
        }
        // Both buffers are filled for every line, but only the one matching the type is written.
        // The lines are raw bytes with no header, which matches the header of 0 passed to
        // SetSpecs.
        if (type == ostrel::kUInt8) {
            out.write(reinterpret_cast<const char*>(bytes.data()), kPixels);
        } else {
            out.write(reinterpret_cast<const char*>(row.data()), kPixels * 4);
        }
    }
}

// Returns 0 when the status file cannot be opened or has no VmHWM line.
long PeakKiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = 0;
    while (f && std::fgets(line, sizeof line, f)) {
        // A line of any other field fails on its literal prefix, so scanning continues to the next
        // line.
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    }
    if (f) std::fclose(f);
    return kib;
}

// When clear_refs cannot be opened, nothing is reset, and the reported peak also covers earlier
// cases and the raster writing.
void ResetPeak() {
    // Writing 5 to clear_refs resets the peak resident set size (Linux 4.0+).
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// SetAvailableSize takes the height first, so the two sizes are swapped when passed on below.
void LoadMap(benchmark::State& state, int type, int availWidth, int availHeight) {
    WriteRaster(type);
    // The reset comes after WriteRaster so the write buffers stay out of the peak. The peak still
    // spans every iteration of the case.
    ResetPeak();
    int keys = 0;
    for (auto _ : state) {
        // A fresh map each iteration means each timed iteration loads and classifies from scratch.
        ostrel::CMap map;
        map.m_strPath = RasterPath(type);
        map.m_strName = "bench.bin";
        map.m_strColorFile = ostrel::ColorFilePath("bench.bin");
        map.SetAvailableSize(availHeight, availWidth);
        map.SetSpecs(0, kPixels, kLines, type, 0, ostrel::DefaultDecimals(type), "");
        if (!map.Load(map.m_strPath, true)) state.SkipWithError(map.GetErrorReason().c_str());
        // The key count is derived from the colour file size. For example, a 6032-byte file gives
        // (6032 − 1032) / 5 = 1000. Only the last iteration's count is kept.
        keys = static_cast<int>((std::filesystem::file_size(map.m_strColorFile) - 1032) / 5);
        state.counters["display_w"] = map.GetDisplaySize().width;
        state.counters["display_h"] = map.GetDisplaySize().height;
    }
    state.counters["distinct_keys"] = keys;
    // The peak is converted from KiB to MiB; for example, 262144 KiB becomes 256 MiB.
    state.counters["peak_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
}

void BM_Float32Fit1600x1200(benchmark::State& s) { LoadMap(s, ostrel::kFloat32, 1600, 1200); }
// Here the available size equals the raster's own pixel and line counts.
void BM_Float32At100Percent(benchmark::State& s) { LoadMap(s, ostrel::kFloat32, kPixels, kLines); }
void BM_UInt8Fit1600x1200(benchmark::State& s) { LoadMap(s, ostrel::kUInt8, 1600, 1200); }

// Fixed iteration counts keep each case short; the full-size float32 display runs 3 times instead
// of 5.
BENCHMARK(BM_Float32Fit1600x1200)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Float32At100Percent)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UInt8Fit1600x1200)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
