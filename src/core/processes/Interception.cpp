// Canopy interception: a bucket of capacity LAI x interception coefficient (m per unit LAI
// per day) catches precipitation first. The day falls as snow when its minimum temperature
// is at or below 0. On a day with a positive daytime temperature intercepted water
// evaporates at the Penman-Monteith rate of the sunlit and shaded leaves (open water,
// surface conductance 1000 m/s); otherwise intercepted snow sublimates with the absorbed
// shortwave (snow absorptivity 0.1, latent heat of sublimation 2.8e6 J/kg). What does not
// evaporate or sublimate is left for the ground.
//
// Background: a storage capacity proportional to leaf area as in Running and Coughlan (1988,
// Ecol. Model. 42: 125-154); evaporation of the wet canopy at the Penman-Monteith rate
// (Monteith 1965, Symp. Soc. Exp. Biol. 19: 205-234) with no stomatal resistance.
#include "processes/Interception.h"

#include "processes/PenmanMonteith.h"

namespace ostrel {

void ComputeInterception(const VegetationParameters& params, CanopyFluxes& fluxes,
                         const CanopyEnvironment& env) {
    ComputeInterception(params, fluxes, env, PenmanMonteithAirAt(env.tDay));
}

void ComputeInterception(const VegetationParameters& params, CanopyFluxes& fluxes,
                         const CanopyEnvironment& env, const PenmanMonteithAir& air) {
    const double capacity = env.lai * params.interceptionCoeff;
    fluxes.interception = capacity < env.precipitation ? capacity : env.precipitation;

    if (env.tMin <= 0.0) {
        fluxes.rainThroughfall = 0.0;
        fluxes.snowThroughfall = env.precipitation - fluxes.interception;
    } else {
        fluxes.rainThroughfall = env.precipitation - fluxes.interception;
        fluxes.snowThroughfall = 0.0;
    }

    if (env.tDay <= 0.0) {
        fluxes.interceptedEvaporation = 0.0;
        double sublimation = env.shortwaveDay * kSnowAbsorptivity / 2800000.0;
        if (sublimation > fluxes.interception) sublimation = fluxes.interception;
        if (sublimation < 0.0) sublimation = 0.0;
        fluxes.interceptedSublimation = sublimation;
    } else {
        fluxes.interceptedSublimation = 0.0;
        const double ga = fluxes.aeroConductanceOverstory;
        const double sunlit = PenmanMonteithRate(air, env.vpd, env.netRadSunlit, ga, 1000.0);
        const double shaded = PenmanMonteithRate(air, env.vpd, env.netRadShaded, ga, 1000.0);
        double evaporation = (sunlit * env.laiSunlit + shaded * env.laiShaded) * env.effDayLength;
        if (evaporation > fluxes.interception) evaporation = fluxes.interception;
        if (evaporation < 0.0) evaporation = 0.0;
        fluxes.interceptedEvaporation = evaporation;
    }

    if (env.tDay <= 0.0) {
        fluxes.interceptedRainLeft = 0.0;
        const double left = fluxes.interception - fluxes.interceptedSublimation;
        fluxes.interceptedSnowLeft = left < 0.0 ? 0.0 : left;
    } else {
        const double left = fluxes.interception - fluxes.interceptedEvaporation;
        fluxes.interceptedRainLeft = left < 0.0 ? 0.0 : left;
        fluxes.interceptedSnowLeft = 0.0;
    }
}

}  // namespace ostrel
