#include "SampleTerrain.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>

namespace ostrel::cli {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^
                 static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

// Distance from (x, y) to the segment a-b, and the position along it (0 at a, 1 at b).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by,
                       double& along) {
    const double dx = bx - ax, dy = by - ay;
    along = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + along * dx), y - (ay + along * dy));
}

double Centreline(double y) { return 0.5 + 0.07 * std::sin(2 * kPi * (1.2 * y + 0.1)); }

}  // namespace

double ValueNoise(double x, double y, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    auto corner = [&](int dx, int dy) { return Hash(ix + dx, iy + dy, seed) / 4294967295.0; };
    const double top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx;
    const double bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

double CellNoise(int line, int pixel, uint32_t seed) {
    return Hash(pixel, line, seed) / 4294967295.0;
}

void ComputeSlopeAspect(const std::vector<float>& dem, int lines, int pixels, double resolution,
                        std::vector<float>& slope, std::vector<float>& aspect) {
    slope.assign(dem.size(), 0.0f);
    aspect.assign(dem.size(), -1.0f);
    auto z = [&](int l, int p) {
        l = std::clamp(l, 0, lines - 1);
        p = std::clamp(p, 0, pixels - 1);
        return static_cast<double>(dem[static_cast<std::size_t>(l) * pixels + p]);
    };
    for (int l = 0; l < lines; ++l)
        for (int p = 0; p < pixels; ++p) {
            // East-positive and north-positive gradients; line 0 is the northern edge.
            const double dzdx = ((z(l - 1, p + 1) + 2 * z(l, p + 1) + z(l + 1, p + 1)) -
                                 (z(l - 1, p - 1) + 2 * z(l, p - 1) + z(l + 1, p - 1))) /
                                (8 * resolution);
            const double dzdy = ((z(l - 1, p - 1) + 2 * z(l - 1, p) + z(l - 1, p + 1)) -
                                 (z(l + 1, p - 1) + 2 * z(l + 1, p) + z(l + 1, p + 1))) /
                                (8 * resolution);
            const std::size_t i = static_cast<std::size_t>(l) * pixels + p;
            const double gradient = std::hypot(dzdx, dzdy);
            slope[i] = static_cast<float>(std::atan(gradient) * 180 / kPi);
            if (gradient < 1e-9) continue;  // flat: aspect stays -1
            // The aspect is the compass direction the slope faces, i.e. of steepest descent.
            double a = std::atan2(-dzdx, -dzdy) * 180 / kPi;
            if (a < 0) a += 360;
            if (a >= 360) a -= 360;
            aspect[i] = static_cast<float>(a);
        }
}

void ComputeWatershed(SampleTerrain& t) {
    const int L = t.lines, P = t.pixels;
    const std::size_t n = t.dem.size();
    constexpr int kDl[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    constexpr int kDp[8] = {0, 1, 1, 1, 0, -1, -1, -1};

    // Priority flood from the edges; each cell ends at least 1 mm above the cell it was
    // reached from, so every cell has a strictly lower neighbour on its way out.
    std::vector<double> filled(n);
    std::vector<uint8_t> seen(n, 0);
    using Entry = std::pair<double, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    for (int l = 0; l < L; ++l)
        for (int p = 0; p < P; ++p)
            if (l == 0 || p == 0 || l == L - 1 || p == P - 1) {
                const std::size_t i = static_cast<std::size_t>(l) * P + p;
                filled[i] = t.dem[i];
                seen[i] = 1;
                open.emplace(filled[i], i);
            }
    while (!open.empty()) {
        const auto [h, i] = open.top();
        open.pop();
        const int l = static_cast<int>(i / P), p = static_cast<int>(i % P);
        for (int k = 0; k < 8; ++k) {
            const int nl = l + kDl[k], np = p + kDp[k];
            if (nl < 0 || np < 0 || nl >= L || np >= P) continue;
            const std::size_t j = static_cast<std::size_t>(nl) * P + np;
            if (seen[j]) continue;
            seen[j] = 1;
            filled[j] = std::max<double>(t.dem[j], h + 0.001);
            open.emplace(filled[j], j);
        }
    }

    // Steepest descent; edge cells without a lower neighbour leave the grid.
    std::vector<int64_t> down(n, -1);
    for (int l = 0; l < L; ++l)
        for (int p = 0; p < P; ++p) {
            const std::size_t i = static_cast<std::size_t>(l) * P + p;
            double best = 0;
            for (int k = 0; k < 8; ++k) {
                const int nl = l + kDl[k], np = p + kDp[k];
                if (nl < 0 || np < 0 || nl >= L || np >= P) continue;
                const std::size_t j = static_cast<std::size_t>(nl) * P + np;
                const double drop = (filled[i] - filled[j]) / ((k % 2) ? std::sqrt(2.0) : 1.0);
                if (drop > best) {
                    best = drop;
                    down[i] = static_cast<int64_t>(j);
                }
            }
        }

    // Upstream cells first (stable order, so ties never depend on the sort algorithm).
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return filled[a] > filled[b]; });
    t.flowAccumulation.assign(n, 1);
    for (std::size_t i : order)
        if (down[i] >= 0) t.flowAccumulation[down[i]] += t.flowAccumulation[i];

    std::size_t outlet = static_cast<std::size_t>(L - 1) * P;
    for (int p = 0; p < P; ++p) {
        const std::size_t i = static_cast<std::size_t>(L - 1) * P + p;
        if (t.flowAccumulation[i] > t.flowAccumulation[outlet]) outlet = i;
    }
    t.outletLine = L - 1;
    t.outletPixel = static_cast<int>(outlet % P);

    // Downstream cells first: a cell is inside when the cell it drains to is.
    t.watershed.assign(n, 0);
    t.watershed[outlet] = 99;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (down[*it] >= 0 && t.watershed[down[*it]] == 99) t.watershed[*it] = 99;
}

SampleTerrain BuildSampleTerrain(int lines, int pixels, double resolution, bool rough) {
    SampleTerrain t;
    t.lines = lines;
    t.pixels = pixels;
    t.resolution = resolution;
    const std::size_t n = static_cast<std::size_t>(lines) * pixels;
    t.dem.resize(n);
    t.valleyFloor.resize(n);
    t.lake.assign(n, 0);

    // Lake in the upper valley: flat water surface a little below the floor around it.
    const double lakeY = 0.30, lakeX = Centreline(lakeY);
    const double lakeRadius = 0.055;
    const double lakeLevel = 300 + 260 * (1 - lakeY) - 6;
    const double aspectRatio = static_cast<double>(pixels) / lines;  // x units per y unit

    for (int l = 0; l < lines; ++l) {
        const double y = lines > 1 ? static_cast<double>(l) / (lines - 1) : 0.5;
        const double xc = Centreline(y);
        const double floor = 300 + 260 * (1 - y);  // falls towards the outlet in the south
        for (int p = 0; p < pixels; ++p) {
            const double x = pixels > 1 ? static_cast<double>(p) / (pixels - 1) : 0.5;
            const double d = std::abs(x - xc);
            double z = floor;
            // Valley sides up to the divides, beyond which the land falls to the neighbouring
            // basins; the valley head closes the basin in the north the same way.
            z += 500 * std::pow(std::min(d / 0.40, 1.0), 1.4) - 900 * std::max(0.0, d - 0.40);
            z += 380 * std::pow(std::clamp((0.22 - y) / 0.16, 0.0, 1.0), 2.0) -
                 1500 * std::max(0.0, 0.06 - y);
            // A spur ridge running east from the main ridge towards the valley.
            z += 170 * std::exp(-std::pow((y - 0.52) / 0.05, 2)) *
                 std::clamp((x - xc - 0.06) / 0.25, 0.0, 1.0);
            // Two side valleys, one from each side, entering the main valley obliquely.
            double along = 0;
            const double west = SegmentDistance(x, y, 0.08, 0.62, Centreline(0.78), 0.78, along);
            z -= 130 * std::exp(-std::pow(west / 0.035, 2)) * (0.4 + 0.6 * along);
            const double east = SegmentDistance(x, y, 0.93, 0.18, Centreline(0.40), 0.40, along);
            z -= 110 * std::exp(-std::pow(east / 0.03, 2)) * (0.4 + 0.6 * along);
            // Rough surface: three octaves of value noise, about +-12 m.
            const double noise = 0.55 * ValueNoise(x * 9, y * 9, 11) +
                                 0.3 * ValueNoise(x * 23, y * 23, 23) +
                                 0.15 * ValueNoise(x * 57, y * 57, 57);
            z += 24 * (noise - 0.5);
            if (rough) {
                // Relief at the scale of the cell: an octave two cells wide (about +-10 m) and
                // an independent step at every cell (about +-10 m), as the rock outcrops,
                // hummocks and gullies of upland terrain give a 30 m model.
                z += 20 * (ValueNoise(p * 0.5, l * 0.5, 71) - 0.5) + 20 * (CellNoise(l, p, 73) - 0.5);
            }
            const double lakeDistance = std::hypot((x - lakeX) * aspectRatio, y - lakeY);
            const std::size_t i = static_cast<std::size_t>(l) * pixels + p;
            if (lakeDistance < lakeRadius) {
                z = lakeLevel;
                t.lake[i] = 1;
            } else if (lakeDistance < 1.6 * lakeRadius) {
                z = std::max(z, lakeLevel + 1.5);  // a shore above the water
            }
            t.dem[i] = static_cast<float>(z);
            t.valleyFloor[i] = static_cast<float>(floor);
        }
    }
    ComputeSlopeAspect(t.dem, lines, pixels, resolution, t.slope, t.aspect);
    ComputeWatershed(t);
    return t;
}

}  // namespace ostrel::cli
