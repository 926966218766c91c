#include "bands/InputRasterCheck.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "project/PixelRecords.h"
#include "project/RasterConventions.h"
#include "io/RasterRows.h"

namespace ostrel {

namespace {

struct FloatInput {
    std::string what;
    std::string path;
    RasterRowReader reader;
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

}  // namespace

std::optional<std::string> FindNonFiniteInput(const ProjectSettings& s, bool modelRun,
                                              const std::vector<NamedRaster>& more,
                                              std::vector<FileDigest>* digests) {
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

    std::vector<std::unique_ptr<FloatInput>> inputs;
    for (auto& [what, path] : named) {
        if (path.empty() || !IsValidRasterFile(path, lines, pixels, sizeof(float))) continue;
        auto input = std::make_unique<FloatInput>();
        input->what = what;
        input->path = path;
        if (input->reader.Open(path)) inputs.push_back(std::move(input));
    }
    if (inputs.empty()) return std::nullopt;

    RasterRowReader mask, landCover;
    const bool haveActive =
        IsValidRasterFile(PathField(s.watershedFile), lines, pixels, 1) &&
        IsValidRasterFile(PathField(s.landCoverFile), lines, pixels, 1) &&
        mask.Open(PathField(s.watershedFile)) && landCover.Open(PathField(s.landCoverFile));

    Sha256 maskDigest, coverDigest;
    std::vector<uint8_t> maskRow(pixels, 1), coverRow(pixels, 1);
    std::vector<float> row(pixels);
    for (int line = 0; line < lines; ++line) {
        if (haveActive && (!mask.ReadRow(maskRow.data(), pixels) ||
                           !landCover.ReadRow(coverRow.data(), pixels)))
            return std::nullopt;  // the job reports the short read itself
        if (haveActive && digests) {
            maskDigest.Update(maskRow.data(), maskRow.size());
            coverDigest.Update(coverRow.data(), coverRow.size());
        }
        for (auto& input : inputs) {
            if (!input->reader.IsOpen()) continue;
            if (!input->reader.ReadRow(row.data(), pixels)) {
                input->reader.Close();
                continue;
            }
            if (digests) input->digest.Update(row.data(), row.size() * sizeof(float));
            for (int p = 0; p < pixels; ++p) {
                if (std::isfinite(row[p]) || !IsActivePixel(coverRow[p], maskRow[p])) continue;
                return input->what + " " + input->path + ": line " + std::to_string(line + 1) +
                       ", pixel " + std::to_string(p + 1) + " holds " + FormatValue(row[p]) +
                       (haveActive ? " inside the watershed" : "") +
                       "; an input value must be a finite number";
            }
        }
    }
    // Each raster holds exactly the grid (IsValidRasterFile), so its last line is its end.
    if (haveActive) {
        AddDigest(digests, "watershed mask raster", PathField(s.watershedFile), maskDigest);
        AddDigest(digests, "land cover raster", PathField(s.landCoverFile), coverDigest);
    }
    for (auto& input : inputs)
        if (input->reader.IsOpen()) AddDigest(digests, input->what, input->path, input->digest);
    return std::nullopt;
}

}  // namespace ostrel
