#include "model/LateralFlow.h"

namespace ostrel {

// Placeholder body until the lateral flow lands; it changes nothing.
void ComputeLateralFlow(const RunGrid&, int, const uint8_t*, const float* const[kWindowSlots],
                        int32_t* const[kWindowSlots], const SoilState* const[kWindowSlots],
                        float*, float*, float*) {}

}  // namespace ostrel
