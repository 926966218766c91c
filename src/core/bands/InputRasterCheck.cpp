#include "bands/InputRasterCheck.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bands/PixelWorkers.h"
#include "io/RasterRows.h"
#include "project/PixelRecords.h"
#include "project/RasterConventions.h"

namespace ostrel {

namespace {

// What the check of one float raster found: the first non-finite value at an active pixel
// (line -1: none), and the digest of the rows when every line was read.
struct FloatInputCheck {
    std::string what;
    std::string path;
    int line = -1;
    int pixel = 0;
    float value = 0.0f;
    bool readToEnd = false;
    Sha256 digest;
};

// The digest of a raster read through to its last line.
void AddDigest(std::vector<FileDigest>* digests, const std::string& what, const std::string& path,
               Sha256& digest) {
    if (!digests) return;
    const std::uint64_t size = digest.Size();
    digests->push_back({what, path, size, digest.HexDigest()});
}

std::string FormatValue(float value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "inf" : "-inf";
}

// The first pixel at or after `from` whose value is NaN or infinite (all exponent bits set),
// or `pixels`. Runs of 64 values are tested with one OR of their exponent tests, which the
// compiler vectorises: almost every line holds no such value.
int FirstNonFinite(const float* row, int pixels, int from) {
    constexpr std::uint32_t kExponent = 0x7f800000u;
    auto nonFinite = [&](int p) {
        std::uint32_t bits;
        std::memcpy(&bits, row + p, sizeof bits);
        return (bits & kExponent) == kExponent;
    };
    int p = from;
    for (; p + 64 <= pixels; p += 64) {
        std::uint32_t any = 0;
        for (int k = 0; k < 64; ++k) {
            std::uint32_t bits;
            std::memcpy(&bits, row + p + k, sizeof bits);
            any |= static_cast<std::uint32_t>((bits & kExponent) == kExponent);
        }
        if (any) break;
    }
    for (; p < pixels; ++p)
        if (nonFinite(p)) return p;
    return pixels;
}

// Reads line `line` of a one-byte raster; false when it cannot be read.
bool ReadByteLine(const std::string& path, int line, int pixels, std::vector<uint8_t>& row) {
    RasterRowReader reader;
    return reader.Open(path) && reader.Seek(static_cast<long long>(line) * pixels) &&
           reader.ReadRow(row.data(), static_cast<std::size_t>(pixels));
}

}  // namespace

std::optional<std::string> FindNonFiniteInput(const ProjectSettings& s, bool modelRun,
                                              const std::vector<NamedRaster>& more,
                                              std::vector<FileDigest>* digests, int threads) {
    const int lines = s.lines, pixels = s.pixels;
    std::vector<std::pair<std::string, std::string>> named = {
        {"elevation raster", PathField(s.demFile)}};
    if (!modelRun) {
        named.push_back({"slope raster", PathField(s.slopeFile)});
        named.push_back({"aspect raster", PathField(s.aspectFile)});
    } else {
        named.push_back({"soil depth raster", PathField(s.soilDepthFile)});
        named.push_back({"initial water table raster", PathField(s.initWaterTableFile)});
        named.push_back({"initial soil temperature raster", PathField(s.initSoilTempFile)});
        for (int i = 0; i < kSoilCarbonPools; ++i)
            named.push_back({"soil carbon pool " + std::to_string(i + 1) + " raster",
                             PathField(s.soilCarbonFiles[i])});
        for (int i = 0; i < kBiomassPools; ++i)
            named.push_back({"biomass pool " + std::to_string(i + 1) + " raster",
                             PathField(s.biomassFiles[i])});
        if (s.usePedotransfer) {
            named.push_back({"sand raster", PathField(s.sandFile)});
            named.push_back({"silt raster", PathField(s.siltFile)});
            named.push_back({"clay raster", PathField(s.clayFile)});
            named.push_back({"organic matter raster", PathField(s.organicMatterFile)});
        }
    }
    for (const NamedRaster& raster : more) named.push_back({raster.what, raster.path});

    std::vector<std::unique_ptr<FloatInputCheck>> inputs;
    for (auto& [what, path] : named) {
        if (path.empty() || !IsValidRasterFile(path, lines, pixels, sizeof(float))) continue;
        auto input = std::make_unique<FloatInputCheck>();
        input->what = what;
        input->path = path;
        inputs.push_back(std::move(input));
    }
    if (inputs.empty()) return std::nullopt;

    const std::string maskPath = PathField(s.watershedFile), coverPath = PathField(s.landCoverFile);
    const bool haveActive = IsValidRasterFile(maskPath, lines, pixels, 1) &&
                            IsValidRasterFile(coverPath, lines, pixels, 1);

    // Each raster is one task, read line by line by whichever worker takes it; the mask and
    // the land cover are read only at lines that hold a non-finite value (the active pixels
    // decide whether it counts) and, for the record, digested whole by tasks of their own.
    // Which worker finds what never matters: the reason names the first finding in line
    // order, and at a line the first raster in the list's order, as a single pass would.
    const int floatTasks = static_cast<int>(inputs.size());
    const int byteTasks = haveActive && digests ? 2 : 0;
    std::atomic<int> firstBadLine{lines};
    std::atomic<bool> activeUnreadable{false};
    std::array<FileDigest, 2> byteDigests;
    std::array<bool, 2> byteDigested{false, false};
    auto checkFloatRaster = [&](FloatInputCheck& input) {
        RasterRowReader reader;
        if (!reader.Open(input.path)) return;
        std::vector<float> row(static_cast<std::size_t>(pixels));
        std::vector<uint8_t> maskRow, coverRow;
        for (int line = 0; line < lines; ++line) {
            // A finding at an earlier line of another raster is the one reported.
            if (line > firstBadLine.load(std::memory_order_relaxed)) return;
            if (!reader.ReadRow(row.data(), static_cast<std::size_t>(pixels))) return;
            if (digests) input.digest.Update(row.data(), row.size() * sizeof(float));
            for (int p = FirstNonFinite(row.data(), pixels, 0); p < pixels;
                 p = FirstNonFinite(row.data(), pixels, p + 1)) {
                if (haveActive) {
                    if (maskRow.empty()) {
                        maskRow.resize(static_cast<std::size_t>(pixels));
                        coverRow.resize(static_cast<std::size_t>(pixels));
                        if (!ReadByteLine(maskPath, line, pixels, maskRow) ||
                            !ReadByteLine(coverPath, line, pixels, coverRow)) {
                            activeUnreadable = true;  // the job reports the short read itself
                            return;
                        }
                    }
                    if (!IsActivePixel(coverRow[p], maskRow[p])) continue;
                }
                input.line = line;
                input.pixel = p;
                input.value = row[p];
                int seen = firstBadLine.load();
                while (line < seen && !firstBadLine.compare_exchange_weak(seen, line)) {
                }
                return;
            }
            maskRow.clear();
        }
        input.readToEnd = true;
    };
    PixelWorkers workers(threads);
    workers.RunTasks(floatTasks + byteTasks, [&](int, int task) {
        if (task < floatTasks) {
            checkFloatRaster(*inputs[static_cast<std::size_t>(task)]);
            return;
        }
        const auto k = static_cast<std::size_t>(task - floatTasks);
        FileDigest& d = byteDigests[k];
        d.what = k == 0 ? "watershed mask raster" : "land cover raster";
        d.path = k == 0 ? maskPath : coverPath;
        byteDigested[k] = Sha256OfFile(d.path, d.sha256, d.size);
    });

    const FloatInputCheck* first = nullptr;
    for (const auto& input : inputs)
        if (input->line >= 0 && (!first || input->line < first->line)) first = input.get();
    if (first)
        return first->what + " " + first->path + ": line " + std::to_string(first->line + 1) +
               ", pixel " + std::to_string(first->pixel + 1) + " holds " +
               FormatValue(first->value) + (haveActive ? " inside the watershed" : "") +
               "; an input value must be a finite number";
    if (activeUnreadable) return std::nullopt;
    if (!digests) return std::nullopt;
    // Each raster holds exactly the grid (IsValidRasterFile), so its last line is its end.
    for (std::size_t k = 0; k < byteDigests.size(); ++k)
        if (byteDigested[k]) digests->push_back(std::move(byteDigests[k]));
    for (auto& input : inputs)
        if (input->readToEnd) AddDigest(digests, input->what, input->path, input->digest);
    return std::nullopt;
}

}  // namespace ostrel
