// Soil-surface conductance: at its maximum when the water table is within 5 cm of the
// surface; otherwise rising linearly with the moisture of the unsaturated zone from
// 0.0001 m/s at the wilting point to the maximum at saturation, and 0 beyond porosity.
#include "processes/SoilSurfaceConductance.h"

namespace ostrel {

void ComputeSoilSurfaceConductance(const VegetationParameters& params, CanopyFluxes& fluxes,
                                   const CanopyState& state) {
    const double gMax = state.maxSurfaceConductance;
    if (state.waterTable <= 0.05) {
        fluxes.soilSurfaceConductance = gMax;
        return;
    }
    const double theta = state.unsatStorage / state.waterTable;
    if (theta <= params.wiltingPoint) {
        fluxes.soilSurfaceConductance = 0.0001;
    } else if (theta <= params.porosity) {
        fluxes.soilSurfaceConductance = (gMax - 0.0001) * (theta - params.wiltingPoint) /
                                            (params.porosity - params.wiltingPoint) +
                                        0.0001;
    } else {
        fluxes.soilSurfaceConductance = 0.0;
    }
}

}  // namespace ostrel
