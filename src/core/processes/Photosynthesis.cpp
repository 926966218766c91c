// Leaf photosynthesis after Farquhar, von Caemmerer and Berry (1980): the smaller of the
// Rubisco-limited and the electron-transport-limited rate, with kinetic constants Kc, Ko
// and the CO2 compensation point scaled by Q10 functions of temperature (Collatz et al.
// 1991), the stomatal conductance as the CO2 supply (A = g (Ca - Ci)), and the daily
// integral over a sinusoidal course of light and conductance solved analytically (Chen et
// al. 1999), which yields the factor 0.635. Light is the shortwave irradiance times 2.04
// (umol photons per J of shortwave). Leaf nitrogen above the class maximum raises Vmax.
#include "processes/Photosynthesis.h"

#include <algorithm>
#include <cmath>

#include "processes/MossLayer.h"

namespace ostrel {
namespace {

constexpr double kAmbientCO2 = 370.0 * 100000.0 / 1000000.0;  // Pa
constexpr double kOxygen = 0.21 * 100000.0;                  // Pa
constexpr double kGasConstant = 8.3143;
constexpr double kPhotonsPerShortwave = 2.04;

// Daily integral of the quadratic solution for A with coefficients a, b, c and
// conductance g; 0 when the coefficient set is degenerate. A negative conductance (the
// moss below a deep water table, or an understory with closing stomata) in dim light can
// put a negative number under the root or into the logarithm: such a set has no real rate
// and, like a degenerate one, counts as 0 rather than letting NaN into the production.
double IntegrateRate(double a, double b, double c, double g) {
    if (!(a > 0.0 && c > 0.0 && g != 0.0)) return 0.0;
    const double sa = std::sqrt(a);
    const double sc = std::sqrt(c);
    const double d = std::sqrt(a * (g * g) + b * g + c);
    const double e = (b * b - 4.0 * a * c) / (8.0 * a * sa);
    const double rate =
        0.635 / g *
        (sc * g + sa * (g * g) / 2.0 - ((2.0 * a * g + b) * d - b * sc) / (4.0 * a) +
         e * (std::log(2.0 * sa * d + 2.0 * a * g + b) - std::log(2.0 * sa * sc + b)));
    return std::isfinite(rate) ? rate : 0.0;
}

// CO2 conductance (mol/m2/s) of a leaf with water vapour conductance in m/s.
double Co2Conductance(double conductance, double tDay) {
    return conductance / 1.6 * 1000000.0 / (kGasConstant * (tDay + 273.15));
}

// Leaf nitrogen above the class maximum raises Vmax; it never lowers it. A class with a
// maximum of 0 has no ratio to take (it would give an infinite Vmax and NaN rates): Vmax
// keeps its base value.
double NitrogenFactor(const VegetationParameters& params, const CanopyState& state) {
    if (params.maxLeafNitrogen == 0.0) return 1.0;
    return std::max(1.0, state.nitrogen / params.maxLeafNitrogen);
}

}  // namespace

double DailyLeafAssimilation(double g, double photonFlux, double vmax25, double nitrogenFactor,
                             double tDay, double psOptTemp) {
    const double t = tDay;
    const double kc = 30.0 * std::pow(2.1, (t - 25.0) / 10.0);
    const double ko = 30000.0 * std::pow(1.2, (t - 25.0) / 10.0);
    const double gamma = 4.02 * std::pow(1.75, (t - 25.0) / 10.0);
    const double fV = std::pow(2.4, (t - psOptTemp) / 10.0);

    const double vm = nitrogenFactor * vmax25 * fV;
    const double jmax = 29.1 + 1.64 * vm;
    const double j = jmax * photonFlux / (photonFlux + 2.1 * jmax);
    const double rd = 0.015 * vm;
    const double k = kc * (1.0 + kOxygen / ko);
    const double ca = kAmbientCO2;

    // Rubisco-limited.
    const double ac = (k + ca) * (k + ca);
    const double bc = 2.0 * (2.0 * gamma + k - ca) * vm + 2.0 * (ca + k) * rd;
    const double cc = (vm - rd) * (vm - rd);
    // Electron-transport-limited.
    const double aj = (2.33 * gamma + ca) * (2.33 * gamma + ca);
    const double bj = 0.4 * (4.3 * gamma - ca) * j + 2.0 * (2.3 * gamma + ca) * rd;
    const double cj = (0.22 * j - rd) * (0.22 * j - rd);

    return std::min(IntegrateRate(ac, bc, cc, g), IntegrateRate(aj, bj, cj, g));
}

void IntegrateOverstoryPhotosynthesis(const VegetationParameters& params,
                                      const CanopyEnvironment& env, const CanopyState& state,
                                      CanopyFluxes& fluxes) {
    const double nf = NitrogenFactor(params, state);
    const double sunlit = kPhotonsPerShortwave * env.irrSunlit;
    const double shaded = kPhotonsPerShortwave * env.irrShaded;
    auto assim = [&](double conductance, double photonFlux) {
        return DailyLeafAssimilation(Co2Conductance(conductance, env.tDay), photonFlux,
                                     params.vmax25, nf, env.tDay, params.psOptTemp);
    };
    fluxes.assimSunlitUnsat = assim(fluxes.leafConductanceSunlitUnsat, sunlit);
    fluxes.assimSunlitSat = assim(fluxes.leafConductanceSunlitSat, sunlit);
    fluxes.assimShadedUnsat = assim(fluxes.leafConductanceShadedUnsat, shaded);
    fluxes.assimShadedSat = assim(fluxes.leafConductanceShadedSat, shaded);
}

void IntegrateUnderstoryPhotosynthesis(const VegetationParameters& params,
                                       const CanopyEnvironment& env, const CanopyState& state,
                                       CanopyFluxes& fluxes) {
    const double photonFlux = kPhotonsPerShortwave * (env.irrSunlit + env.irrShaded) *
                              std::exp(-(env.laiSunlit + env.laiShaded));
    fluxes.assimUnderstory = DailyLeafAssimilation(
        Co2Conductance(fluxes.understoryConductanceUnsat, env.tDay), photonFlux, 65.0,
        NitrogenFactor(params, state), env.tDay, params.psOptTemp);
}

void IntegrateMossPhotosynthesis(const VegetationParameters& params, const CanopyEnvironment& env,
                                 const CanopyState& state, CanopyFluxes& fluxes) {
    const double photonFlux = kPhotonsPerShortwave * (env.irrSunlit + env.irrShaded) *
                              std::exp(-(env.laiSunlit + env.laiShaded + 1.5));
    fluxes.assimMoss = DailyLeafAssimilation(MossConductance(state.waterTable, env.tDay),
                                             photonFlux, 20.0, NitrogenFactor(params, state),
                                             env.tDay, params.psOptTemp);
}

}  // namespace ostrel
