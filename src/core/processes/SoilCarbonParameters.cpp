// Parameters of the soil carbon and nitrogen step: the lignin fractions of the litter, the
// allocation and annual turnover of the vegetation pools by land-cover code, the texture
// values (porosity, silt and clay fractions) by soil texture class, and the decomposition
// rates of the nine pools with their texture, temperature and moisture factors. The pool
// structure and the texture dependence of the microbial turnover follow the CENTURY model
// (Parton et al. 1987, Soil Sci. Soc. Am. J. 51: 1173-1179); the temperature factor has the
// Lloyd and Taylor (1994, Funct. Ecol. 8: 315-323) form.
#include "processes/SoilCarbonParameters.h"

#include <algorithm>
#include <cmath>

#include "project/SoilTextureClass.h"

namespace ostrel {
namespace {

// Lignin fraction of the litter, from a fixed leaf and fine-root C:N of 56.32.
constexpr double kSurfaceLignin = 0.242 / (0.0108 * 56.32 + 0.15);
constexpr double kBelowGroundLignin = 0.24 / (0.0108 * 56.32 + 0.15);
constexpr double kDebrisLignin = 0.35;

// Allocation (wood, coarse root, leaf, fine root) and annual turnover of land-cover codes 1..5.
// The allocation rows of codes 1 and 5 sum to 1.01 and that of code 4 to 0.9191: kept as given
// (LookupBalancedVegetationCarbon scales them to 1).
constexpr double kAllocation[5][4] = {
    {0.301, 0.1483, 0.2128, 0.3479},
    {0.4624, 0.119, 0.2226, 0.196},
    {0.3817, 0.1536, 0.2077, 0.257},
    {0.301, 0.1483, 0.2128, 0.257},
    {0.301, 0.1483, 0.2128, 0.3479},
};
constexpr double kTurnover[5][4] = {
    {0.0279, 0.0269, 0.1925, 0.548},
    {0.02888, 0.04488, 0.3552325, 0.5948},
    {0.0279, 0.02688, 0.3945, 0.5948},
    {0.0139, 0.04488, 0.3552325, 0.5948},
    {0.0002888, 0.0004488, 0.003552325, 0.005948},
};

// Silt and clay at the centroid of the texture class, for ids without a measured pair.
struct SiltClay {
    double silt;
    double clay;
};
SiltClay CentroidSiltClay(uint8_t textureId) {
    switch (textureId) {
        case 10: return {0.05, 0.03};   // sand
        case 20: return {0.47, 0.47};   // silty clay
        case 50: return {0.40, 0.20};   // loam
        case 60: return {0.13, 0.27};   // sandy clay loam
        case 70: return {0.56, 0.34};   // silty clay loam
        case 80: return {0.34, 0.34};   // clay loam
        case 90: return {0.06, 0.42};   // sandy clay
        case 100: return {0.12, 0.06};  // loamy sand
        case 110: return {0.20, 0.60};  // clay
        default: return {0.40, 0.20};   // loam
    }
}

}  // namespace

SoilCarbonTexture LookupSoilCarbonTexture(uint8_t textureId, const SoilTextureRow* soilTextures) {
    switch (textureId) {
        case 20: {
            const SiltClay sc = CentroidSiltClay(20);
            return {0.35, sc.silt, sc.clay};
        }
        case 30: return {0.42, 0.2, 0.1};
        case 40: return {0.5, 0.9, 0.05};
        case 120: return {0.8, 0.3, 0.05};
        default: {
            const SiltClay sc = CentroidSiltClay(textureId);
            return {soilTextures[TextureClassRow(textureId)].porosity, sc.silt, sc.clay};
        }
    }
}

VegetationCarbonParameters LookupVegetationCarbon(uint8_t landCover) {
    VegetationCarbonParameters v{};
    // Codes without rows of their own take code 5's allocation (row index 4).
    const int row = (landCover >= 1 && landCover <= 5) ? landCover - 1 : 4;
    for (int i = 0; i < 4; ++i) {
        v.allocation[i] = kAllocation[row][i];
        // Codes 7 and 9 shed no biomass.
        v.turnover[i] = (landCover == 7 || landCover == 9) ? 0.0 : kTurnover[row][i];
    }
    v.scaling = landCover == 5 ? CarbonRateScaling::kSlowedByCode5 : CarbonRateScaling::kAnnual;
    return v;
}

double AllocationSum(uint8_t landCover) {
    const VegetationCarbonParameters v = LookupVegetationCarbon(landCover);
    return v.allocation[0] + v.allocation[1] + v.allocation[2] + v.allocation[3];
}

bool AllocationIsUnbalanced(uint8_t landCover) {
    // Rows that add up to 1 in decimal may miss it by a few units in the last place.
    return std::fabs(AllocationSum(landCover) - 1.0) > 1e-9;
}

VegetationCarbonParameters LookupBalancedVegetationCarbon(uint8_t landCover) {
    VegetationCarbonParameters v = LookupVegetationCarbon(landCover);
    if (AllocationIsUnbalanced(landCover)) {
        const double sum = AllocationSum(landCover);
        for (double& fraction : v.allocation) fraction /= sum;
    }
    return v;
}

void DailyVegetationTurnover(const VegetationCarbonParameters& veg, double e, double daily[4]) {
    if (veg.scaling == CarbonRateScaling::kSlowedByCode5) {
        daily[0] = veg.turnover[0] * 0.75 * 0.25 * e / 365.0;
        for (int i = 1; i < 4; ++i) daily[i] = veg.turnover[i] * 0.25 * e / 365.0;
    } else {
        for (int i = 0; i < 4; ++i) daily[i] = veg.turnover[i] / 365.0;
    }
}

DecompositionCoefficients TextureIndependentDecompositionRates() {
    DecompositionCoefficients r{};
    const double ls = kSurfaceLignin;
    const double lr = kBelowGroundLignin;

    // Coarse debris: 45 % of the non-lignin part goes to soil microbes, 55 % of the lignin part
    // to the slow pool, the rest is respired.
    const double kcd = 2.4 * std::exp(-3.0 * kDebrisLignin);
    r.cdCo2 = (0.45 * 0.35 + 0.55 * 0.65) * kcd;
    r.cdM = 0.45 * 0.65 * kcd;
    r.cdS = 0.55 * 0.35 * kcd;

    const double kss = 3.9 * std::exp(-3.0 * ls);
    r.ssdCo2 = (0.3 * ls + 0.6 * (1.0 - ls)) * kss;
    r.ssdSm = 0.4 * (1.0 - ls) * kss;
    r.ssdS = 0.7 * ls * kss;

    // Metabolic litter: 14.8 per year, 60 % respired, 40 % to the microbes.
    r.smdCo2 = 8.88;
    r.smdSm = 5.92;

    const double kfs = 4.8 * std::exp(-3.0 * lr);
    r.fsdCo2 = (0.3 * lr + 0.55 * (1.0 - lr)) * kfs;
    r.fsdM = 0.45 * (1.0 - lr) * kfs;
    r.fsdS = 0.7 * lr * kfs;

    r.fmdCo2 = 9.25;
    r.fmdM = 9.25;

    // Surface microbes: 6.0 per year, 60 % respired, 40 % to the slow pool.
    r.smCo2 = 3.6;
    r.smS = 2.4;

    r.pCo2 = 0.0028125;
    r.pM = 0.0028125;
    return r;
}

void SetTextureDecompositionRates(DecompositionCoefficients& r, double silt, double clay) {
    const double t = silt + clay;
    const double km = 7.3 * (1.0 - 0.75 * t);
    r.mCo2 = (0.85 - 0.68 * t) * km;
    r.mP = (0.003 + 0.032 * clay) * km;
    r.mS = (1.0 - (0.003 + 0.032 * clay) - (0.85 - 0.68 * t) -
            (0.01 + 0.04 * (1.0 - t)) * 0.2777777777777778) *
           km;

    // The slow pool's flow to the microbes uses 1 - 0.55 (0.44999999999999996), not 0.45.
    const double x = 0.003 - 0.009 * clay;
    r.sCo2 = 0.1375;
    r.sP = std::max(1e-05, 0.25 * x);
    r.sM = x > 1e-05 ? 0.25 * ((1.0 - 0.55) - x) : 0.1124975;
}

DecompositionCoefficients DailyDecompositionRates(const DecompositionCoefficients& r, double e,
                                                  CarbonRateScaling scaling) {
    // Code 5 decomposes at a quarter of the rate, and its surface structural litter respires
    // at a fortieth.
    const bool slowed = scaling == CarbonRateScaling::kSlowedByCode5;
    const auto daily = [&](double annual) {
        return slowed ? annual * 0.25 * e / 365.0 : annual * e / 365.0;
    };
    DecompositionCoefficients k;
    k.cdCo2 = daily(r.cdCo2);
    k.cdM = daily(r.cdM);
    k.cdS = daily(r.cdS);
    k.ssdCo2 = slowed ? r.ssdCo2 * 0.025 * e / 365.0 : daily(r.ssdCo2);
    k.ssdSm = daily(r.ssdSm);
    k.ssdS = daily(r.ssdS);
    k.smdCo2 = daily(r.smdCo2);
    k.smdSm = daily(r.smdSm);
    k.fsdCo2 = daily(r.fsdCo2);
    k.fsdM = daily(r.fsdM);
    k.fsdS = daily(r.fsdS);
    k.fmdCo2 = daily(r.fmdCo2);
    k.fmdM = daily(r.fmdM);
    k.smCo2 = daily(r.smCo2);
    k.smS = daily(r.smS);
    k.mCo2 = daily(r.mCo2);
    k.mP = daily(r.mP);
    k.mS = daily(r.mS);
    k.sCo2 = daily(r.sCo2);
    k.sP = daily(r.sP);
    k.sM = daily(r.sM);
    k.pCo2 = daily(r.pCo2);
    k.pM = daily(r.pM);
    return k;
}

double DecompositionTemperatureFactor(double surfaceTemp) {
    // 0.013692627889144486 is 1 / 73.032.
    return std::exp(308.56 * (0.013692627889144486 - 1.0 / (surfaceTemp + 46.032)));
}

double DecompositionMoistureFactor(double unsatStorage, double waterTable, double porosity) {
    const double theta = waterTable > 0.0 ? unsatStorage / waterTable : porosity;
    const double s = theta / porosity;
    return std::max(0.4, 5.44 * s - 5.03 * (s * s) - 0.472);
}

}  // namespace ostrel
