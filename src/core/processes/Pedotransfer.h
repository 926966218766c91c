// Soil texture ids derived from sand, silt, clay and organic matter percentages, for projects
// that give the soil composition instead of a texture raster. The classes are those of the
// USDA texture triangle (as used by the pedotransfer functions of Rawls et al., 1982), coded
// with the texture ids of the soil texture table.
#pragma once

#include <cstdint>

namespace ostrel {

// Texture ids of the default soil texture table.
enum TextureId : uint8_t {
    kTextureNone = 0,
    kTextureSand = 10,
    kTextureSiltyClay = 20,
    kTextureSandyLoam = 30,
    kTextureSiltLoam = 40,  // silt loam and silt
    kTextureLoam = 50,
    kTextureSandyClayLoam = 60,
    kTextureSiltyClayLoam = 70,
    kTextureClayLoam = 80,
    kTextureSandyClay = 90,
    kTextureLoamySand = 100,
    kTextureClay = 110,
    kTextureOrganic = 120,
};

// The id of one pixel. 0 (no class) when any value is negative or not a number, or when sand,
// silt and clay are all 0; organic matter of 20 % or more gives the organic class; otherwise
// sand, silt and clay are scaled to sum 100 and placed in the triangle.
uint8_t TextureIdFromComposition(float sand, float silt, float clay, float organicMatter);

void DeriveTextureLine(int n, const float* sand, const float* silt, const float* clay,
                       const float* organicMatter, uint8_t* textureIds);

}  // namespace ostrel
