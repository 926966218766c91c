// Soil temperature: one-dimensional heat conduction through six soil layers, advanced by one
// fully implicit finite-difference step of a day (backward Euler, implicit weight 1), in the
// manner of Campbell (1985, Soil Physics with BASIC, ch. 4) and Hillel (1980).
//
//     Ts (surface boundary, from Tmax and land cover)
//     ---------------  K0 = 2 lambda0 / dz0
//     layer 0  dz0 = snow depth (> 0.02 m) or 0.05 m
//     ---------------  K1 .. K5: half-layer resistances in series
//     layer 1 .. 5
//     ---------------  K6: layer 5 to the lower boundary, 0.5 (3 Z - S) / lambda5 below it
//     Tbottom = 0 deg C
//
// The upper boundary is an empirical fit of the soil surface temperature to the day's maximum
// air temperature with a land-cover offset: Ts = 0.96 Tm - 0.11 - 8e-5 Tm^3 + ln(1 + k)/ln(5.5).
// The system is tridiagonal and solved with the Thomas algorithm. Arithmetic is double; the new
// temperatures are stored as float32.
#include "processes/SoilTemperature.h"

#include <array>
#include <cmath>

#include "project/SentinelValues.h"

namespace ostrel {
namespace {

constexpr double kDayLength = 86400.0;        // s
constexpr double kDepthScale = 1.5;           // m
constexpr double kBottomTemperature = 0.0;    // deg C
constexpr float kSnowLayerThreshold = 0.02f;  // m: thinner snow keeps the fixed top layer
constexpr float kBareTopLayer = 0.05f;        // m

// Layers 1..5; layer 0's thickness depends on the snow of the previous day.
constexpr double kThickness[kSoilLayers] = {0.05, 0.05, 0.1, 0.2, 0.5, 1.5};
constexpr double kConductivity[kSoilLayers] = {0.75, 2.8, 3.1, 2.5, 2.5, 2.6};  // W/m/K
constexpr double kHeatCapacity[kSoilLayers] = {3.0e6, 2.1e6, 2.1e6, 2.2e6, 2.3e6, 2.2e6};  // J/m3/K

double LandCoverOffset(int code) {
    switch (code) {
        case 1: return 3.0;
        case 2: return 4.5;
        case 3: return 4.0;
        case 5: return 1.5;
        default: return 2.5;
    }
}

}  // namespace

double SurfaceOffsetTerm(double k) { return std::log(1.0 + k) / std::log(5.5); }

double SurfaceBoundaryTemperature(float tm, int landCoverCode, SurfaceOffsetMemo& offsetMemo) {
    const double t = tm;
    const double k = LandCoverOffset(landCoverCode);
    return 0.96 * t - 0.11 - 8e-05 * (t * t * t) + offsetMemo(k);
}

void SolveTridiagonal(int first, int last, const double* sub, const double* diag,
                      const double* super, const double* rhs, double* x) {
    std::array<double, kSoilLayers> g{};
    std::array<double, kSoilLayers> y{};
    g[first] = first < last ? super[first] / diag[first] : 0.0;
    y[first] = rhs[first] / diag[first];
    for (int i = first + 1; i <= last; ++i) {
        const double denom = diag[i] - sub[i] * g[i - 1];
        g[i] = i < last ? super[i] / denom : 0.0;
        y[i] = (rhs[i] - sub[i] * y[i - 1]) / denom;
    }
    x[last] = y[last];
    for (int i = last - 1; i >= first; --i) x[i] = y[i] - g[i] * x[i + 1];
}

void BuildHeatSystem(int first, int last, double depthZ, double tBottom, double tSurface,
                     const double* heatCapacity, const double* conductivity,
                     const double* thickness, const double* t, double* tNew) {
    // k[i] couples node i-1 (or the surface) to node i; k[last + 1] couples the last layer to
    // the lower boundary.
    std::array<double, kSoilLayers + 1> k{};
    std::array<double, kSoilLayers> sub{}, diag{}, super{}, rhs{};

    double totalThickness = 0.0;
    for (int i = first; i <= last; ++i) totalThickness += thickness[i];

    k[first] = 2.0 * conductivity[first] / thickness[first];
    for (int i = first + 1; i <= last; ++i) {
        k[i] = 1.0 / (0.5 * thickness[i - 1] / conductivity[i - 1] +
                      0.5 * thickness[i] / conductivity[i]);
    }
    // The lower boundary lies at 3 Z below the top of the column, snow layer included. A snow
    // layer deep enough to put it above the middle of the last layer would make this a negative
    // conductance, and the implicit step then amplifies instead of damping (hundreds of
    // thousands of degrees within a month); the boundary is then taken at the last layer's
    // lower face.
    const double lowerResistance = 0.5 * thickness[last] / conductivity[last] +
                                   0.5 * (3.0 * depthZ - totalThickness) / conductivity[last];
    k[last + 1] = lowerResistance > 0.0 ? 1.0 / lowerResistance
                                        : 2.0 * conductivity[last] / thickness[last];

    for (int i = first; i <= last; ++i) {
        const double f = kDayLength / thickness[i];
        sub[i] = -f * k[i];
        diag[i] = heatCapacity[i] + f * (k[i] + k[i + 1]);
        super[i] = -f * k[i + 1];
        rhs[i] = heatCapacity[i] * t[i];
        if (i == first) rhs[i] += f * k[first] * tSurface;
        if (i == last) rhs[i] += f * k[last + 1] * tBottom;
    }
    SolveTridiagonal(first, last, sub.data(), diag.data(), super.data(), rhs.data(), tNew);
}

void ComputeSoilTemperature(const SoilLine& line, SurfaceOffsetMemo& offsetMemo) {
    const PixelRange range = line.range;
    SoilState* soilRow = line.soil;
    const float* prevSnowDepthRow = line.snowDepthBefore;
    const uint8_t* landCoverRow = line.landCover;
    const uint8_t* maskRow = line.mask;
    const int16_t* tmaxTenthsRow = line.tmaxTenths;
    double thickness[kSoilLayers];
    double t[kSoilLayers];
    double tNew[kSoilLayers];
    for (int i = 1; i < kSoilLayers; ++i) thickness[i] = kThickness[i];

    for (int p = range.begin; p < range.end; ++p) {
        SoilState& s = soilRow[p];
        if (!IsActivePixel(landCoverRow[p], maskRow[p])) {
            s.surfaceTemp = kInactiveSoilFill;
            for (float& layer : s.soilTemp) layer = kInactiveSoilFill;
            continue;
        }

        // A void in the elevation leaves the climate raster at its fill; such a day counts as
        // 0 deg C here, as the canopy step's climate decoding already treats it, instead of
        // driving the cubic boundary fit to tens of thousands of degrees.
        const int16_t tenths = tmaxTenthsRow[p] == kClimateNoData ? 0 : tmaxTenthsRow[p];
        const float tm = static_cast<float>(tenths) / 10.0f;
        const double tSurface = SurfaceBoundaryTemperature(tm, landCoverRow[p], offsetMemo);

        const float snow = prevSnowDepthRow[p];
        const float topLayer = snow > kSnowLayerThreshold ? snow : kBareTopLayer;
        thickness[0] = topLayer;
        for (int i = 0; i < kSoilLayers; ++i) t[i] = s.soilTemp[i];

        BuildHeatSystem(0, kSoilLayers - 1, kDepthScale, kBottomTemperature, tSurface,
                        kHeatCapacity, kConductivity, thickness, t, tNew);

        for (int i = 0; i < kSoilLayers; ++i) s.soilTemp[i] = static_cast<float>(tNew[i]);
        // The surface temperature handed to the next day's canopy step is that of the second
        // layer (0.05 m below the top layer).
        s.surfaceTemp = static_cast<float>(tNew[1]);
    }
}

}  // namespace ostrel
