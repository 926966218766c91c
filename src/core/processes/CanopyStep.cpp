#include "processes/CanopyStep.h"

namespace ostrel {

// Placeholder bodies until the canopy step lands; they change nothing.
void LookupClassParameters(VegetationParameters&, int, const ProjectSettings&) {}
void RunCanopyStep(int, int, int, double, double, int, VegetationParameters&, const DailyClimate&,
                   CanopyState&, CanopyWaterFluxes&, CanopyWorkAreas&, const int32_t*) {}

}  // namespace ostrel
