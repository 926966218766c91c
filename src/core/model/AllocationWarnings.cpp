/*
 * Warns about land-cover classes whose NPP allocation is rescaled. WarnUnbalancedAllocation scans
 * the land cover and watershed mask line by line and marks every code seen on an active pixel. It
 * then warns once for each marked code whose fractions are unbalanced, using the text built by
 * AllocationWarning.
 */
#include "model/AllocationWarnings.h"

#include <array>
#include <cstdio>
#include <vector>

#include "io/RasterRows.h"
#include "model/RunContext.h"
#include "processes/SoilCarbonParameters.h"
#include "project/PathRoutines.h"
#include "project/PixelRecords.h"

namespace ostrel {

std::string AllocationWarning(uint8_t code) {
    // snprintf cuts the message short if it would not fit the 200-byte buffer.
    char text[200];
    std::snprintf(text, sizeof text,
                  "land cover %d: the NPP allocation fractions sum to %.4g, not 1; they are "
                  "divided by their sum so that the NPP enters the vegetation pools whole",
                  static_cast<int>(code), AllocationSum(code));
    return text;
}

void WarnUnbalancedAllocation(RunContext& run) {
    // Only the conserving water rules rescale the fractions, and a run that is no longer running
    // does no scan.
    if (run.job.waterModel != WaterModel::Conserving || !run.Running()) return;
    const ProjectSettings& s = run.settings;
    const std::string landCoverPath = PathField(s.landCoverFile);
    const std::string maskPath = PathField(s.watershedFile);
    RasterRowReader landCover, mask;
    if (!run.OpenInput(landCover, landCoverPath, 1, "land cover raster") ||
        !run.OpenInput(mask, maskPath, 1, "watershed mask raster"))
        return;
    const auto pixels = static_cast<std::size_t>(s.pixels);
    std::vector<uint8_t> codes(pixels), inside(pixels);
    std::array<bool, 256> present{};
    for (int line = 0; line < s.lines; ++line) {
        // A failed read of either raster returns before any warning is given.
        if (!run.ReadLine(landCover, codes.data(), line) || !run.ReadLine(mask, inside.data(), line))
            return;
        for (std::size_t i = 0; i < pixels; ++i)
            if (IsActivePixel(codes[i], inside[i])) present[codes[i]] = true;
    }
    // Code 0 is skipped here, so it never draws a warning even when marked.
    for (int code = 1; code < 256; ++code)
        if (present[code] && AllocationIsUnbalanced(static_cast<uint8_t>(code)))
            run.job.Warn(AllocationWarning(static_cast<uint8_t>(code)));
}

}  // namespace ostrel
