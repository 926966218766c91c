#include "processes/SoilCarbonNitrogen.h"

namespace ostrel {

// Placeholder body until the soil carbon and nitrogen step lands; it changes nothing.
void ComputeSoilCarbonNitrogen(const RunGrid&, SoilState*, const uint8_t*, const float*,
                               const float*, const uint8_t*, const int16_t*, const uint8_t*, float*,
                               const SoilTextureRow*) {}

}  // namespace ostrel
