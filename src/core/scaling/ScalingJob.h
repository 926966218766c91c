// The scaling job (job kind 4): aggregates the input rasters of a project to a grid coarser
// by an integer factor f. The target grid is centred in the source grid; each target pixel
// takes one f x f block. Categorical rasters take the block's most frequent value, the mask
// takes inside when at least half the block is inside, continuous rasters take the mean of
// the values that are not no-data, aspect the circular mean of its directions. Target pixels
// outside the new mask get each raster's no-data value. The job works row by row and never
// holds a whole raster.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/Job.h"
#include "project/SentinelValues.h"

namespace ostrel {

// How a raster is aggregated.
enum class ScaleRule {
    Mask,        // uint8; inside (kScaledMaskInside) when the non-zero values are at least as many as zeros
    Mode,        // uint8; most frequent code (soil texture)
    KeyedMode,   // float32; most frequent value at 1e-5 resolution (water table, soil depth)
    LandCover,   // uint8; most frequent class code, 255 skipped
    ByteMean,    // uint8; integer mean, 255 skipped (leaf area index)
    Mean,        // float32; mean of the values that are not the no-data value
    AspectMean,  // float32; circular mean of the directions (degrees), kScalingNoData skipped
};

struct ScaledRaster {
    std::string name;         // for messages, e.g. "land cover"
    ScaleRule rule = ScaleRule::Mean;
    std::string source;
    std::string destination;
    float noData = kScalingNoData;  // Mean rules: skipped and written where nothing is left
};

// Parameters of the scaling job. The class ranges are (minimum, maximum) per class, in the
// class order Conifer, Deciduous, Mixed, Agricultural, Pasture, Open, Water, Urban.
struct ScalingParameters : JobParameters {
    int32_t sourcePixels = 0;
    int32_t sourceLines = 0;
    int32_t factor = 0;
    int32_t scaledPixels = 0;
    int32_t scaledLines = 0;
    std::array<std::array<int32_t, 2>, 8> classRanges{};
    int32_t insideCode = kScaledMaskInside;
    int32_t outsideCode = 0;
    bool writeLandCoverDump = true;
    // Phase 1 (mask, soil texture, water table, soil depth) rasters come first; the mask is
    // the first entry. Every entry has a source and a destination.
    std::vector<ScaledRaster> rasters;
};

// Worker of job kind 4.
int RunScalingThread(Job& job);

// The name of the land-cover dump: "LandCoverCountingDump.txt" in the folder of the
// destination land-cover raster.
std::string LandCoverDumpPath(const std::string& landCoverDestination);

// The block rules, exposed for their tests. `values` are the block's source values (the
// skipped no-data values included); the result is the target value.
uint8_t ScaleMaskBlock(const std::vector<uint8_t>& values, int32_t inside, int32_t outside);
float AspectMean(const std::vector<float>& values, float noData);

}  // namespace ostrel
