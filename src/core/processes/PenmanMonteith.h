// Penman-Monteith evaporation rate (Monteith 1965) of a surface with aerodynamic
// conductance ga and surface (stomatal) conductance gs.
#pragma once

namespace ostrel {

// Saturation vapour pressure (hPa) of the evaporation rate: Magnus-Tetens form with 237.0.
double SaturationVapourPressurePM(double tCelsius);

// Evaporation rate in m/s per unit surface (per unit leaf area when rn is a leaf value).
// t deg C, vpd hPa, rn W/m2, ga and gs m/s. The rate is 0 when gs is 0; ga = 0 leaves the
// radiative term alone.
double PenmanMonteithRate(double t, double vpd, double rn, double ga, double gs);

// The terms of the equation that depend on the air temperature alone. A routine that takes
// several rates at the same temperature works them out once.
struct PenmanMonteithAir {
    double gamma;  // psychrometric constant, hPa/K
    double delta;  // slope of the saturation curve, hPa/K
    double rhoCp;  // air density x specific heat of air
};
PenmanMonteithAir PenmanMonteithAirAt(double t);

// The same rate as above, from the terms of its temperature.
double PenmanMonteithRate(const PenmanMonteithAir& air, double vpd, double rn, double ga,
                          double gs);

}  // namespace ostrel
