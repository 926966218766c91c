/*
 * Prepares a coarser copy of a project. CheckScalingFactor and ScaleGrid set the scaled grid, and
 * Rasters lists each input raster with its scaling rule and no-data value. The folder checks stop
 * scaled inputs from landing in a source folder and outputs from landing in the current output
 * folder. PrepareScaling fills ScalingParameters with destinations in the new input folder,
 * CopyClimateFile copies the climate file there, and BuildScaledSettings gives the scaled project
 * the new grid, re-centred corners and moved paths. All three take the same input folder, and the
 * paths they produce agree only when that folder is the same.
 */
#include "scaling/ScaledProject.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/SentinelValues.h"
#include "project/TargetFile.h"

namespace ostrel {

namespace {

namespace fs = std::filesystem;

// Folder text with exactly one trailing '/'.
std::string FolderWithSeparator(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // Strips both kinds of separator: "out\\" and "out//" both give "out/", while a lone "/" stays
    // as it is.
    return folder + "/";
}

// When both folders exist, filesystem equivalence decides; otherwise the comparison is lexical
// after one trailing '/', so "a/b/../c" and "a/c/" match.
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::path(FolderWithSeparator(a)).lexically_normal() ==
           fs::path(FolderWithSeparator(b)).lexically_normal();
}

// A path with no directory counts as being in the current folder.
std::string FolderOf(const std::string& path) {
    const auto dir = DirectoryOfPath(path);
    return dir ? *dir : std::string("./");
}

// Every raster the job scales, phase-1 rasters first and the mask first of all.
std::vector<ScaledRaster> Rasters(const ProjectSettings& s) {
    // An optional raster with an empty path is left out, but a required one is kept with its empty
    // path so PrepareScaling can name what is missing.
    std::vector<ScaledRaster> list;
    auto add = [&](const std::string& name, const char (&field)[kPathSize], ScaleRule rule,
                   float noData, bool optional) {
        const std::string path = PathField(field);
        if (path.empty() && optional) return;
        list.push_back({name, rule, path, std::string(), noData});
    };
    add("watershed mask", s.watershedFile, ScaleRule::Mask, 0.0f, false);
    add("soil texture", s.soilTextureFile, ScaleRule::Mode, 0.0f, false);
    add("initial water table depth", s.initWaterTableFile, ScaleRule::KeyedMode, 0.0f, false);
    add("soil depth", s.soilDepthFile, ScaleRule::KeyedMode, 0.0f, false);
    add("land cover", s.landCoverFile, ScaleRule::LandCover, 255.0f, false);
    add("leaf area index", s.laiFile, ScaleRule::ByteMean, 255.0f, false);
    add("elevation", s.demFile, ScaleRule::Mean, kNoDataElevation, false);
    add("slope", s.slopeFile, ScaleRule::Mean, kScalingNoData, false);
    add("aspect", s.aspectFile, ScaleRule::AspectMean, kScalingNoData, false);
    add("sand", s.sandFile, ScaleRule::Mean, kScalingNoData, true);
    add("silt", s.siltFile, ScaleRule::Mean, kScalingNoData, true);
    add("clay", s.clayFile, ScaleRule::Mean, kScalingNoData, true);
    add("organic matter", s.organicMatterFile, ScaleRule::Mean, kScalingNoData, true);
    add("initial soil temperature", s.initSoilTempFile, ScaleRule::Mean, kScalingNoData, true);
    // Names count from 1: pool index 0 is "soil carbon pool 1".
    for (int i = 0; i < kSoilCarbonPools; ++i)
        add("soil carbon pool " + std::to_string(i + 1), s.soilCarbonFiles[i], ScaleRule::Mean,
            kScalingNoData, true);
    for (int i = 0; i < kBiomassPools; ++i)
        add("biomass pool " + std::to_string(i + 1), s.biomassFiles[i], ScaleRule::Mean, kScalingNoData,
            true);
    return list;
}

}  // namespace

std::string CheckScalingFactor(int32_t factor, int32_t lines, int32_t pixels) {
    // The factor must be at least 2 and at most the smaller dimension; e.g. 100 lines by 250
    // pixels accepts 100 (a 1 by 2 grid) and refuses 101. An empty string means the factor is
    // accepted.
    if (factor < 2) return "Scaling factor is too small";
    if (factor > std::min(lines, pixels)) return "Scaling factor is too large";
    return {};
}

ScaledGrid ScaleGrid(const ProjectSettings& s, int32_t factor) {
    // A factor below 1 becomes 1, so the division below never divides by zero; integer division
    // drops leftover cells, e.g. 1003 lines at factor 4 give 250 lines at four times the
    // resolution.
    if (factor < 1) factor = 1;
    return {s.horzResolution * factor, s.vertResolution * factor, s.lines / factor,
            s.pixels / factor};
}

// Destinations are made from source paths by ReplaceDirectory into this folder, so a source's own
// folder is refused here.
bool IsValidScaledInputDirectory(const ProjectSettings& settings, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    if (SameFolder(folder, FolderOf(PathField(settings.landCoverFile)))) return false;
    for (const ScaledRaster& raster : Rasters(settings)) {
        if (!raster.source.empty() && SameFolder(folder, FolderOf(raster.source))) return false;
    }
    return true;
}

bool IsValidScaledOutputDirectory(const ProjectSettings& settings, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    const std::string current = PathField(settings.outputDir);
    // A project with no output directory accepts any existing folder.
    return current.empty() || !SameFolder(folder, current);
}

std::optional<std::string> PrepareScaling(const ProjectSettings& settings, int32_t factor,
                                          const std::string& inputFolder,
                                          ScalingParameters& p) {
    const std::string message = CheckScalingFactor(factor, settings.lines, settings.pixels);
    // A bad factor returns before any parameter is set.
    if (!message.empty()) return message;
    const ScaledGrid grid = ScaleGrid(settings, factor);
    p.sourcePixels = settings.pixels;
    p.sourceLines = settings.lines;
    p.factor = factor;
    p.scaledPixels = grid.pixels;
    p.scaledLines = grid.lines;
    // Each class as (minimum, maximum), whatever order the record stores it in.
    const int32_t* r = settings.landCoverRanges;
    p.classRanges = {{{r[kConiferMin], r[kConiferMax]},
                      {r[kDeciduousMin], r[kDeciduousMax]},
                      {r[kMixedMin], r[kMixedMax]},
                      {r[kAgriculturalMin], r[kAgriculturalMax]},
                      {r[kPastureMin], r[kPastureMax]},
                      {r[kOpenMin], r[kOpenMax]},
                      {r[kWaterMin], r[kWaterMax]},
                      {r[kUrbanMin], r[kUrbanMax]}}};
    p.insideCode = kScaledMaskInside;
    p.outsideCode = 0;
    p.writeLandCoverDump = true;
    p.rasters = Rasters(settings);
    const std::string folder = FolderWithSeparator(inputFolder);
    for (ScaledRaster& raster : p.rasters) {
        // A required raster with no path stops preparation with its name; optional ones were
        // already left out by Rasters.
        if (raster.source.empty()) return "the project names no " + raster.name + " raster";
        raster.destination = ReplaceDirectory(raster.source, folder);
        // Too-long paths are refused here, before any raster is written.
        if (raster.destination.size() > kMaxPathLength)
            return "the path " + raster.destination + " is longer than " +
                   std::to_string(kMaxPathLength) + " bytes";
    }
    return std::nullopt;
}

// Returns false when the project names no climate file, the source cannot be read, or the write
// fails; returns true when the destination already is the source.
bool CopyClimateFile(const ProjectSettings& settings, const std::string& inputFolder) {
    const std::string source = PathField(settings.climateFile);
    if (source.empty()) return false;
    const std::string destination = ReplaceDirectory(source, FolderWithSeparator(inputFolder));
    std::error_code ec;
    if (fs::exists(destination, ec) && fs::equivalent(source, destination, ec)) return true;
    // Copied through a file beside the destination, so a failed copy leaves an earlier one.
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    // The whole file is read into memory and then written through WriteTargetFile.
    text << in.rdbuf();
    // WriteTargetFile gives nothing on success, so its negation is true only when the copy was
    // written.
    return !in.bad() && !WriteTargetFile(destination, text.str());
}

std::optional<std::string> BuildScaledSettings(const ProjectSettings& settings, int32_t factor,
                                               const std::string& inputFolder,
                                               const std::string& outputFolder,
                                               ProjectSettings& scaled) {
    // Starts from a full copy, so every field not changed below keeps the source project's value.
    scaled = settings;
    const ScaledGrid grid = ScaleGrid(settings, factor);
    scaled.lines = grid.lines;
    scaled.pixels = grid.pixels;
    scaled.horzResolution = grid.horzResolution;
    scaled.vertResolution = grid.vertResolution;

    // The corners of the centred area that was scaled, between the old outer corners.
    if (settings.lines > 0 && settings.pixels > 0) {
        // The scaled area is centred in the source grid: 1003 lines at factor 4 use 1000 rows,
        // with offset (1003 - 1000) / 2 = 1.
        const int32_t rowOffset = (settings.lines - grid.lines * factor) / 2;
        const int32_t columnOffset = (settings.pixels - grid.pixels * factor) / 2;
        const double dLat = static_cast<double>(settings.lrLatitude) - settings.ulLatitude;
        const double dLon = static_cast<double>(settings.lrLongitude) - settings.ulLongitude;
        // Each corner is placed by linear interpolation between the source's outer corners, by the
        // fraction of rows or columns before it; dLat and dLon may be negative.
        scaled.ulLatitude = static_cast<float>(settings.ulLatitude + dLat * rowOffset / settings.lines);
        scaled.lrLatitude = static_cast<float>(
            settings.ulLatitude + dLat * (rowOffset + grid.lines * factor) / settings.lines);
        scaled.ulLongitude =
            static_cast<float>(settings.ulLongitude + dLon * columnOffset / settings.pixels);
        scaled.lrLongitude = static_cast<float>(
            settings.ulLongitude + dLon * (columnOffset + grid.pixels * factor) / settings.pixels);
    }

    const std::string folder = FolderWithSeparator(inputFolder);
    auto move = [&](char (&field)[kPathSize]) -> bool {
        return SetPathField(field, ReplaceDirectory(PathField(field), folder));
    };
    // && stops at the first path that is too long, but the fields before it in `scaled` have
    // already been changed.
    bool ok = move(scaled.sandFile) && move(scaled.siltFile) && move(scaled.clayFile) &&
              move(scaled.organicMatterFile) && move(scaled.landCoverFile) &&
              move(scaled.laiFile) && move(scaled.watershedFile) && move(scaled.demFile) &&
              move(scaled.slopeFile) && move(scaled.aspectFile) && move(scaled.climateFile) &&
              move(scaled.soilTextureFile) && move(scaled.initWaterTableFile) &&
              move(scaled.initSoilTempFile) && move(scaled.soilDepthFile);
    // Once ok is false, the remaining pool paths are left unmoved.
    for (auto& field : scaled.soilCarbonFiles) ok = ok && move(field);
    for (auto& field : scaled.biomassFiles) ok = ok && move(field);
    if (!ok) return "an input path in " + folder + " would be longer than " +
                    std::to_string(kMaxPathLength) + " bytes";

    // Unlike the input folder, the output folder is stored without a trailing separator: "out//"
    // becomes "out".
    std::string output = outputFolder;
    while (output.size() > 1 && (output.back() == '/' || output.back() == '\\')) output.pop_back();
    if (!SetPathField(scaled.outputDir, output))
        return "the output directory " + output + " is longer than " +
               std::to_string(kMaxPathLength) + " bytes";
    // Every template below the new output directory, so that the scaled project never writes
    // into the original project's outputs.
    if (!BuildOutputTemplates(scaled))
        return "an output path below " + output + " would be longer than " +
               std::to_string(kMaxPathLength) + " bytes";
    return std::nullopt;
}

}  // namespace ostrel
