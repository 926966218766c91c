#include "processes/SoilTemperature.h"

namespace ostrel {

// Placeholder body until the soil temperature step lands; it changes nothing.
void ComputeSoilTemperature(const RunGrid&, SoilState*, const float*, const uint8_t*,
                            const uint8_t*, const int16_t*) {}

}  // namespace ostrel
