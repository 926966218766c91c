/*
 * Derives slope or aspect rasters from a DEM. ComputeTerrain applies Horn's weighted differences
 * to each cell that has data, filling neighbours outside the grid or without data by linear
 * extrapolation. DeriveTerrainRaster checks the project's grid and DEM file, reads the DEM whole,
 * runs ComputeTerrain, and writes the result through a TargetFile temporary path that Commit then
 * finalizes.
 */
#include "climate/TerrainGradient.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "project/RasterConventions.h"
#include "io/RasterRows.h"
#include "project/TargetFile.h"
#include "project/SentinelValues.h"

namespace ostrel {

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

}  // namespace

std::vector<float> ComputeTerrain(const std::vector<float>& dem, int lines, int pixels,
                                  double pixelWidth, double pixelHeight, TerrainMeasure measure) {
    // Cells without elevation keep kTerrainNoData in the output.
    std::vector<float> out(dem.size(), kTerrainNoData);
    for (int y = 0; y < lines; ++y) {
        for (int x = 0; x < pixels; ++x) {
            const float centre = dem[static_cast<std::size_t>(y) * pixels + x];
            // The negated comparison also skips NaN, because every comparison with NaN is false.
            if (!(centre < kNoDataElevation)) continue;
            auto known = [&](int dy, int dx, double& v) {
                const int yy = y + dy, xx = x + dx;
                if (yy < 0 || yy >= lines || xx < 0 || xx >= pixels) return false;
                v = dem[static_cast<std::size_t>(yy) * pixels + xx];
                return v < kNoDataElevation;
            };
            // A neighbour outside the grid or without data is extrapolated linearly from the
            // two cells before it in its column, its line or its diagonal (exact on a plane);
            // when none of those is complete it takes the centre's elevation.
            auto z = [&](int dy, int dx) -> double {
                double v, near, far;
                if (known(dy, dx, v)) return v;
                // Example: at the top edge, the missing cell above (dy -1, dx 0) takes 2 x centre
                // - below. A centre of 100 and a cell below of 90 give 110, which is exact on a
                // plane.
                if (dy != 0 && known(0, dx, near) && known(-dy, dx, far)) return 2.0 * near - far;
                if (dx != 0 && known(dy, 0, near) && known(dy, -dx, far)) return 2.0 * near - far;
                // Last resort: mirror the opposite neighbour through the centre.
                if (known(-dy, -dx, far)) return 2.0 * centre - far;
                return centre;
            };
            // x grows to the east, y (the line) to the south.
            const double dzdx = ((z(-1, 1) + 2 * z(0, 1) + z(1, 1)) -
                                 (z(-1, -1) + 2 * z(0, -1) + z(1, -1))) / (8.0 * pixelWidth);
            const double dzdy = ((z(1, -1) + 2 * z(1, 0) + z(1, 1)) -
                                 (z(-1, -1) + 2 * z(-1, 0) + z(-1, 1))) / (8.0 * pixelHeight);
            float value;
            if (measure == TerrainMeasure::Slope) {
                // A gradient of 0.1 gives atan(0.1), about 5.71 degrees.
                value = static_cast<float>(std::atan(std::hypot(dzdx, dzdy)) * kDegrees);
            } else if (dzdx == 0.0 && dzdy == 0.0) {
                value = kFlatAspect;
            } else {
                // The downhill direction (-dz/dx east, +dz/dy north) as an azimuth.
                double azimuth = std::atan2(-dzdx, dzdy) * kDegrees;
                if (azimuth < 0.0) azimuth += 360.0;
                value = static_cast<float>(azimuth);
                // An azimuth just below 360 can round up to 360.0f as a float; it wraps to 0 so
                // the value stays in [0, 360).
                if (value >= 360.0f) value = 0.0f;
            }
            out[static_cast<std::size_t>(y) * pixels + x] = value;
        }
    }
    return out;
}

std::optional<std::string> DeriveTerrainRaster(const ProjectSettings& s, TerrainMeasure measure,
                                               const std::string& destination) {
    const std::string demPath = PathField(s.demFile);
    if (demPath.empty()) return std::string("the project names no elevation raster (demFile)");
    if (s.lines < 1 || s.pixels < 1 || s.horzResolution < 1 || s.vertResolution < 1)
        return std::string("the project's grid is not set (lines, pixels and both resolutions "
                           "must be at least 1)");
    // The size check runs before any memory is allocated for the DEM.
    if (!IsValidRasterFile(demPath, s.lines, s.pixels, sizeof(float)))
        return "the elevation raster '" + demPath + "' is missing or does not hold " +
               std::to_string(s.lines) + " x " + std::to_string(s.pixels) + " float32 values";
    const std::size_t cells = static_cast<std::size_t>(s.lines) * s.pixels;
    std::vector<float> dem(cells);
    RasterRowReader reader;
    if (!reader.Open(demPath) || !reader.Read(dem.data(), sizeof(float), cells))
        return "cannot read the elevation raster '" + demPath + "'";
    const std::vector<float> out =
        ComputeTerrain(dem, s.lines, s.pixels, s.horzResolution, s.vertResolution, measure);

    TargetFile target(destination);
    RasterRowWriter writer;
    bool ok = writer.Create(target.TemporaryPath()) &&
              writer.Write(out.data(), sizeof(float), cells);
    // Close runs even when creating or writing failed, because it is evaluated before ok.
    ok = writer.Close() && ok;
    if (!ok) return "cannot write '" + destination + "'";
    // Commit's result becomes the function's result.
    return target.Commit();
}

}  // namespace ostrel
