// Penman-Monteith combination equation (Monteith 1965): the latent heat flux of a surface is
// the radiative term Delta Rn plus the drying power of the air rho cp D ga, divided by
// Delta + gamma (1 + ga / gs). The slope Delta of the saturation curve is taken as the
// difference of the saturation vapour pressure over one degree around T. The flux is turned
// into a depth of water per second with a latent heat of 2.2e6 J/kg and 1000 kg/m3.
#include "processes/PenmanMonteith.h"

#include <cmath>

namespace ostrel {

double SaturationVapourPressurePM(double tCelsius) {
    return 6.1078 * std::exp(17.269 * tCelsius / (237.0 + tCelsius));
}

PenmanMonteithAir PenmanMonteithAirAt(double t) {
    PenmanMonteithAir air;
    air.gamma = 0.646 + 0.0006 * t;  // psychrometric constant, hPa/K
    air.delta = SaturationVapourPressurePM(t + 0.5) - SaturationVapourPressurePM(t - 0.5);
    const double rho = 1.292 - 0.00428 * t;  // air density, kg/m3
    const double cp = 1010.0;                // specific heat of air, J/kg/K
    air.rhoCp = rho * cp;
    return air;
}

double PenmanMonteithRate(const PenmanMonteithAir& air, double vpd, double rn, double ga,
                          double gs) {
    if (gs == 0.0) return 0.0;
    const double lambdaE =
        (air.delta * rn + air.rhoCp * vpd * ga) / (air.delta + air.gamma * (1.0 + ga / gs));
    return lambdaE / (2200000.0 * 1000.0);
}

double PenmanMonteithRate(double t, double vpd, double rn, double ga, double gs) {
    if (gs == 0.0) return 0.0;
    return PenmanMonteithRate(PenmanMonteithAirAt(t), vpd, rn, ga, gs);
}

}  // namespace ostrel
