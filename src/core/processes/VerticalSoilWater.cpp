#include "processes/VerticalSoilWater.h"

namespace ostrel {

// Placeholder body until the vertical soil water step lands; it changes nothing.
void ComputeVerticalSoilWater(const RunGrid&, const float*, const float*, float*, const uint8_t*,
                              const SoilTextureRow*, SoilState*, float*, float*,
                              const CanopyWaterFluxes*, const uint8_t*, const uint8_t*) {}

}  // namespace ostrel
