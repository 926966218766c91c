/*
 * Turns per-pixel sand, silt, clay and organic matter values into texture ids. Each pixel is
 * screened for negative, NaN or all-zero input, classed as organic when organic matter is high,
 * and otherwise rescaled to percentages and passed through the triangle tests. DeriveTextureLine
 * applies this to each of n pixels of a line.
 */
#include "processes/Pedotransfer.h"

namespace ostrel {

namespace {
// USDA texture triangle on percentages summing to 100, tested in this order.
uint8_t TriangleClass(double sand, double silt, double clay) {
    // The first test that matches wins, so each later test only sees compositions the earlier ones
    // rejected.
    if (silt + 1.5 * clay < 15.0) return kTextureSand;
    if (silt + 2.0 * clay < 30.0) return kTextureLoamySand;
    if ((clay >= 7.0 && clay < 20.0 && sand > 52.0 && silt + 2.0 * clay >= 30.0) ||
        (clay < 7.0 && silt < 50.0 && silt + 2.0 * clay >= 30.0))
        return kTextureSandyLoam;
    if (clay >= 7.0 && clay < 27.0 && silt >= 28.0 && silt < 50.0 && sand <= 52.0)
        return kTextureLoam;
    if ((silt >= 50.0 && clay >= 12.0 && clay < 27.0) ||
        (silt >= 50.0 && silt < 80.0 && clay < 12.0))
        return kTextureSiltLoam;
    if (silt >= 80.0 && clay < 12.0) return kTextureSiltLoam;  // silt shares the silt loam id
    if (clay >= 20.0 && clay < 35.0 && silt < 28.0 && sand > 45.0) return kTextureSandyClayLoam;
    if (clay >= 27.0 && clay < 40.0 && sand > 20.0 && sand <= 45.0) return kTextureClayLoam;
    if (clay >= 27.0 && clay < 40.0 && sand <= 20.0) return kTextureSiltyClayLoam;
    if (clay >= 35.0 && sand > 45.0) return kTextureSandyClay;
    if (clay >= 40.0 && silt >= 40.0) return kTextureSiltyClay;
    // Clay takes every composition that no earlier test accepted.
    return kTextureClay;
}
}  // namespace

uint8_t TextureIdFromComposition(float sand, float silt, float clay, float organicMatter) {
    // "!(v >= 0)" also catches NaN, the usual no-data value of float rasters.
    if (!(sand >= 0.0f) || !(silt >= 0.0f) || !(clay >= 0.0f) || !(organicMatter >= 0.0f))
        return kTextureNone;
    const double total = static_cast<double>(sand) + silt + clay;
    // This runs before the organic test, so a pixel with no mineral fractions gets no class even
    // when it is organic-rich.
    if (total == 0.0) return kTextureNone;
    if (organicMatter >= 20.0f) return kTextureOrganic;
    // For example, sand 30, silt 30 and clay 20 sum to 80, giving a scale of 1.25. The percentages
    // become 37.5, 37.5 and 25, which fall in loam.
    const double scale = 100.0 / total;
    return TriangleClass(sand * scale, silt * scale, clay * scale);
}

void DeriveTextureLine(int n, const float* sand, const float* silt, const float* clay,
                       const float* organicMatter, uint8_t* textureIds) {
    // An n of zero or less writes nothing.
    for (int i = 0; i < n; ++i)
        textureIds[i] = TextureIdFromComposition(sand[i], silt[i], clay[i], organicMatter[i]);
}

}  // namespace ostrel
