// The terrain of the sample watershed: a synthetic upland drained by one main valley, built
// deterministically from smooth landforms and hashed value noise, with slope and aspect from
// the elevations and the watershed of its outlet from D8 flow accumulation.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrel::cli {

struct SampleTerrain {
    int lines = 0, pixels = 0;
    double resolution = 0;         // metres per pixel, both directions
    std::vector<float> dem;        // metres
    std::vector<float> slope;      // degrees
    std::vector<float> aspect;     // degrees, 0 = north, clockwise; -1 = flat
    std::vector<float> valleyFloor;  // elevation of the valley floor at each pixel's line
    std::vector<uint8_t> lake;     // 1 on the lake
    std::vector<uint32_t> flowAccumulation;  // cells draining through each cell, itself included
    std::vector<uint8_t> watershed;  // 99 inside the outlet's watershed, 0 outside
    int outletLine = 0, outletPixel = 0;
};

// `rough` adds the pixel-scale relief of a real 30 m elevation model (rock steps, hummocks,
// gullies a cell or two wide) on top of the landforms, so that elevation, slope and aspect
// change from each cell to the next instead of only across tens of cells.
SampleTerrain BuildSampleTerrain(int lines, int pixels, double resolution, bool rough = false);

// Independent value in 0..1 for each cell (no correlation between neighbours).
double CellNoise(int line, int pixel, uint32_t seed);

// Smooth value noise in 0..1 from a hashed integer lattice; no state, same values everywhere.
double ValueNoise(double x, double y, uint32_t seed);

// Slope (degrees) and aspect (degrees clockwise from north, -1 where flat) by Horn's
// third-order finite differences; edge cells repeat their nearest interior neighbour.
void ComputeSlopeAspect(const std::vector<float>& dem, int lines, int pixels, double resolution,
                        std::vector<float>& slope, std::vector<float>& aspect);

// D8 flow accumulation over the depression-filled surface (priority flood with a small
// gradient across flats, so the lake drains), the outlet on the bottom edge with the largest
// accumulation, and the mask of the cells that drain to it (99 inside, 0 outside).
void ComputeWatershed(SampleTerrain& terrain);

}  // namespace ostrel::cli
