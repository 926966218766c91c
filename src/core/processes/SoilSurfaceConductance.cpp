// Soil-surface conductance: at its maximum when the water table is within 5 cm of the
// surface; otherwise rising linearly with the moisture of the unsaturated zone from
// 0.0001 m/s at the wilting point to the maximum at saturation, and 0 beyond porosity.
//
// Background: a moisture-limited surface conductance of bare soil in the spirit of the
// soil-evaporation schemes of Noilhan and Planton (1989, Mon. Weather Rev. 117: 536-549) and
// Choudhury and Monteith (1988, Q. J. R. Meteorol. Soc. 114: 373-398).
#include "processes/SoilSurfaceConductance.h"

namespace ostrel {

void ComputeSoilSurfaceConductance(CanopyFluxes& fluxes, const CanopyState& state) {
    const double gMax = state.maxSurfaceConductance;
    if (state.waterTable <= 0.05) {
        fluxes.soilSurfaceConductance = gMax;
        return;
    }
    const double theta = state.unsatStorage / state.waterTable;
    if (theta <= state.wiltingPoint) {
        fluxes.soilSurfaceConductance = 0.0001;
    } else if (theta <= state.porosity) {
        fluxes.soilSurfaceConductance = (gMax - 0.0001) * (theta - state.wiltingPoint) /
                                            (state.porosity - state.wiltingPoint) +
                                        0.0001;
    } else {
        fluxes.soilSurfaceConductance = 0.0;
    }
}

}  // namespace ostrel
