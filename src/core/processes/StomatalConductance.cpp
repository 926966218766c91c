// Stomatal conductance after Jarvis (1976): the maximum conductance times independent
// factors for light (a hyperbola in photon flux), temperature (a logarithmic rise to the
// optimum and a cosine fall to the maximum), vapour pressure deficit (open below 2 kPa,
// closing linearly to 20 kPa), soil moisture of the unsaturated zone and a second
// quadratic temperature response. Before day 200 the temperature and deficit factors are
// scaled by 0.45 d / 100 (leaf development). Leaves
// with roots in the saturated zone take a moisture factor of 0.5. The leaf conductance puts
// the cuticular plus stomatal conductance in series with the leaf boundary layer. The
// understory uses the light below the overstory, a class multiplier and the overstory's
// maximum conductance divided by the overstory-to-understory ratio.
#include "processes/StomatalConductance.h"

#include <cmath>


namespace ostrel {
namespace {

constexpr double kPi = 3.1415926;

double LightFactor(double coeff, double photonFlux) {
    return coeff * photonFlux / (coeff * photonFlux + 1.0);
}

// Cuticular plus stomatal conductance in series with the boundary layer; 0 when closed.
double LeafConductance(double stomatal, const VegetationParameters& params) {
    if (stomatal <= 0.0) return 0.0;
    return (params.cuticularConductance + stomatal) * params.boundaryLayerConductance /
           (params.boundaryLayerConductance + params.cuticularConductance + stomatal);
}

}  // namespace

double StomatalTemperatureFactor(double tDay, double psMinTemp, double psMaxTemp,
                                 double psOptTemp) {
    if (tDay < psMinTemp || psMaxTemp > 40.0) return 0.0;
    const double opt = psOptTemp;
    if (tDay >= opt) {
        // The cosine fall has no value when maximum and optimum coincide. Above the maximum
        // the stomata are shut: the cosine would turn negative there and drive the
        // understory conductance, and with it its transpiration, below zero.
        if (psMaxTemp == opt || tDay > psMaxTemp) return 0.0;
        return std::cos((tDay - opt) * kPi / (2.0 * (psMaxTemp - opt)));
    }
    // The logarithmic rise has no value at or below 0 deg C, nor for an optimum <= 0 or 1.
    if (tDay <= 0.0 || opt <= 0.0 || opt == 1.0) return 0.0;
    // Between 0 and 1 deg C (below an optimum above 1) the ratio of logarithms is
    // negative; as above the maximum, the stomata are then shut rather than driving the
    // understory conductance below zero.
    const double rise = std::log(tDay) / std::log(opt);
    return rise < 0.0 ? 0.0 : rise;
}

double StomatalVpdFactor(double vpd) {
    const double deficit = vpd * 0.1;  // kPa
    if (deficit < 2.0) return 1.0;
    if (deficit <= 20.0) return (20.0 - deficit) / (20.0 - 2.0);
    return 0.0;
}

void ComputeStomatalConductance(int day, int landCoverCode, const VegetationParameters& params,
                                CanopyFluxes& fluxes, const CanopyState& state,
                                const CanopyEnvironment& env,
                                StomatalTemperatureMemo& temperatureMemo) {
    double understoryMultiplier = 0.0;
    if (landCoverCode == 1) understoryMultiplier = 1.5;
    else if (landCoverCode == 2 || landCoverCode == 3) understoryMultiplier = 2.0;

    // The factor depends on the day temperature and three class parameters, which
    // neighbouring pixels mostly share.
    double fT = temperatureMemo(env.tDay, params.psMinTemp, params.psMaxTemp, params.psOptTemp);
    double fD = StomatalVpdFactor(env.vpd);
    if (day < 200) {
        fT = 0.45 * fT * day * 0.01;
        fD = 0.45 * fD * day * 0.01;
    }

    double fW = 0.5;
    if (state.waterTable > 0.0) {
        const double theta = state.unsatStorage / state.waterTable;
        if (theta <= state.wiltingPoint) {
            fW = 0.0;
        } else if (theta <= state.fieldCapacity) {
            fW = (theta - state.wiltingPoint) / (state.fieldCapacity - state.wiltingPoint);
        } else {
            fW = 1.0 - 0.5 * (theta - state.fieldCapacity) /
                           (state.porosity - state.fieldCapacity);
        }
    }

    double fT2 = 0.176 + 0.077 * env.tDay - 0.0018 * (env.tDay * env.tDay);
    if (fT2 < 0.0) fT2 = 0.0;

    const double supplyUnsat = fT * fW * fD * fT2;
    const double supplySat = fT * 0.5 * fD * fT2;
    const double gMax = params.maxStomatalConductance;

    const double fLightSunlit = LightFactor(params.gsLightCoeff, 2.275 * env.irrSunlitNoon);
    fluxes.leafConductanceSunlitUnsat = LeafConductance(fLightSunlit * gMax * supplyUnsat, params);
    fluxes.leafConductanceSunlitSat = LeafConductance(fLightSunlit * gMax * supplySat, params);
    const double fLightShaded = LightFactor(params.gsLightCoeff, 2.275 * env.irrShadedNoon);
    fluxes.leafConductanceShadedUnsat = LeafConductance(fLightShaded * gMax * supplyUnsat, params);
    fluxes.leafConductanceShadedSat = LeafConductance(fLightShaded * gMax * supplySat, params);

    fluxes.canopyConductance = fluxes.leafConductanceSunlitUnsat * env.laiSunlit +
                               fluxes.leafConductanceShadedUnsat * env.laiShaded;

    // Understory: light below the overstory. A class without a positive Gmax ratio has no
    // understory conductance (the ratio would divide by 0).
    if (params.gmaxRatio <= 0.0) {
        fluxes.understoryConductanceUnsat = 0.0;
        fluxes.understoryConductanceSat = 0.0;
        return;
    }
    const double fLightUnder =
        LightFactor(params.gsLightCoeff, 2.275 * (env.shortwave - env.absorbedShortwave));
    fluxes.understoryConductanceUnsat =
        (gMax / params.gmaxRatio) * fLightUnder * supplyUnsat * understoryMultiplier;
    fluxes.understoryConductanceSat =
        (gMax / params.gmaxRatio) * fLightUnder * supplySat * understoryMultiplier;
}

}  // namespace ostrel
