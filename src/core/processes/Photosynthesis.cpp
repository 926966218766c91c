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

#include "processes/LastCallMemo.h"
#include "processes/MossLayer.h"

namespace ostrel {
namespace {

constexpr double kAmbientCO2 = 370.0 * 100000.0 / 1000000.0;  // Pa
constexpr double kOxygen = 0.21 * 100000.0;                  // Pa
constexpr double kGasConstant = 8.3143;
constexpr double kPhotonsPerShortwave = 2.04;

// The quadratic coefficient of a limiting rate and its square root: they depend on the day's
// temperature only, so a pixel-day works them out once for all its leaf groups.
struct QuadraticTerm {
    double a;
    double sa;  // sqrt(a)
};

QuadraticTerm MakeQuadraticTerm(double a) { return {a, std::sqrt(a)}; }

// The parts of the daily integral of one limiting rate that do not depend on the conductance:
// leaf groups that differ only in their conductance share them.
struct RateTerms {
    double a, sa, b, c;
    bool valid;     // a > 0 and c > 0
    double sc;      // sqrt(c)
    double e;       // (b^2 - 4ac) / (8 a sqrt(a))
    double logEnd;  // log(2 sqrt(a) sqrt(c) + b)
};

RateTerms MakeRateTerms(const QuadraticTerm& q, double b, double c) {
    RateTerms r{};
    r.a = q.a;
    r.sa = q.sa;
    r.b = b;
    r.c = c;
    r.valid = q.a > 0.0 && c > 0.0;
    if (r.valid) {
        const double a = r.a, sa = r.sa;
        r.sc = std::sqrt(c);
        r.e = (b * b - 4.0 * a * c) / (8.0 * a * sa);
        r.logEnd = std::log(2.0 * sa * r.sc + b);
    }
    return r;
}

// Daily integral of the quadratic solution for A with coefficients a, b, c and
// conductance g; 0 when the coefficient set is degenerate. A negative conductance (the
// moss below a deep water table, or an understory with closing stomata) in dim light can
// put a negative number under the root or into the logarithm: such a set has no real rate
// and, like a degenerate one, counts as 0 rather than letting NaN into the production.
double IntegrateRate(const RateTerms& r, double g) {
    if (!(r.valid && g != 0.0)) return 0.0;
    const double a = r.a, b = r.b, c = r.c, sa = r.sa, sc = r.sc;
    const double d = std::sqrt(a * (g * g) + b * g + c);
    const double rate =
        0.635 / g *
        (sc * g + sa * (g * g) / 2.0 - ((2.0 * a * g + b) * d - b * sc) / (4.0 * a) +
         r.e * (std::log(2.0 * sa * d + 2.0 * a * g + b) - r.logEnd));
    return std::isfinite(rate) ? rate : 0.0;
}

// R T of the day's leaf temperature, the divisor of the CO2 conductance.
double GasTemperature(double tDay) { return kGasConstant * (tDay + 273.15); }

// CO2 conductance (mol/m2/s) of a leaf with water vapour conductance in m/s.
double Co2Conductance(double conductance, double gasTemperature) {
    return conductance / 1.6 * 1000000.0 / gasTemperature;
}

// Leaf nitrogen above the class maximum raises Vmax; it never lowers it. A class with a
// maximum of 0 has no ratio to take (it would give an infinite Vmax and NaN rates): Vmax
// keeps its base value.
double NitrogenFactor(const VegetationParameters& params, const CanopyState& state) {
    if (params.maxLeafNitrogen == 0.0) return 1.0;
    return std::max(1.0, state.nitrogen / params.maxLeafNitrogen);
}

// Everything of the leaf model that depends only on the day's temperature and the class's
// optimum temperature: the Q10 functions of Kc, Ko, the CO2 compensation point and Vmax, and
// the parts of the quadratic coefficients built from them alone.
struct LeafDayTerms {
    double fV;
    double gamma;
    QuadraticTerm rubiscoA;
    double rubiscoB;    // 2.0 * (2.0 gamma + K - Ca)
    double rubiscoBRd;  // 2.0 * (Ca + K)
    QuadraticTerm electronA;
    double electronB;    // 0.4 * (4.3 gamma - Ca)
    double electronBRd;  // 2.0 * (2.3 gamma + Ca)
    double gasTemperature;
};

LeafDayTerms EvaluateLeafDayTerms(double tDay, double psOptTemp) {
    const double t = tDay;
    const double kc = 30.0 * std::pow(2.1, (t - 25.0) / 10.0);
    const double ko = 30000.0 * std::pow(1.2, (t - 25.0) / 10.0);
    const double gamma = 4.02 * std::pow(1.75, (t - 25.0) / 10.0);
    LeafDayTerms d;
    d.fV = std::pow(2.4, (t - psOptTemp) / 10.0);
    d.gamma = gamma;
    const double k = kc * (1.0 + kOxygen / ko);
    const double ca = kAmbientCO2;
    d.rubiscoA = MakeQuadraticTerm((k + ca) * (k + ca));
    d.rubiscoB = 2.0 * (2.0 * gamma + k - ca);
    d.rubiscoBRd = 2.0 * (ca + k);
    d.electronA = MakeQuadraticTerm((2.33 * gamma + ca) * (2.33 * gamma + ca));
    d.electronB = 0.4 * (4.3 * gamma - ca);
    d.electronBRd = 2.0 * (2.3 * gamma + ca);
    d.gasTemperature = GasTemperature(tDay);
    return d;
}

// Pixels next to each other mostly share their day temperature and class: the four powers
// are taken again only when the temperature or the optimum changes. The terms stay valid until
// the next call on the same thread.
const LeafDayTerms& MakeLeafDayTerms(double tDay, double psOptTemp) {
    thread_local LastCallMemo<LeafDayTerms, 2> memo;
    return memo.Get({tDay, psOptTemp}, [&] { return EvaluateLeafDayTerms(tDay, psOptTemp); });
}

// The Rubisco-limited rate of leaves of one Vmax: the same for every light level.
struct LeafVmax {
    double vm;
    double rd;
    RateTerms rubisco;
};

LeafVmax EvaluateLeafVmax(const LeafDayTerms& d, double vmax25, double nitrogenFactor) {
    LeafVmax v;
    v.vm = nitrogenFactor * vmax25 * d.fV;
    v.rd = 0.015 * v.vm;
    const double vm = v.vm, rd = v.rd;
    const double bc = d.rubiscoB * vm + d.rubiscoBRd * rd;
    const double cc = (vm - rd) * (vm - rd);
    v.rubisco = MakeRateTerms(d.rubiscoA, bc, cc);
    return v;
}

// A memo of one leaf layer's Vmax terms (each layer keeps its own: the overstory, the
// understory and the moss differ in Vmax).
using LeafVmaxMemo = LastCallMemo<LeafVmax, 7>;

// The Rubisco terms depend on the day's temperature terms, Vmax and the nitrogen factor
// alone, which neighbouring pixels mostly share: the root and the logarithm are taken again
// only when one of them changes. The terms stay valid until the next call on `memo`.
const LeafVmax& MakeLeafVmax(const LeafDayTerms& d, double vmax25, double nitrogenFactor,
                             LeafVmaxMemo& memo) {
    return memo.Get({d.fV, d.rubiscoA.a, d.rubiscoA.sa, d.rubiscoB, d.rubiscoBRd, vmax25,
                     nitrogenFactor},
                    [&] { return EvaluateLeafVmax(d, vmax25, nitrogenFactor); });
}

// The electron-transport-limited rate of those leaves under one photon flux.
RateTerms ElectronRate(const LeafDayTerms& d, const LeafVmax& v, double photonFlux) {
    const double vm = v.vm, rd = v.rd;
    const double jmax = 29.1 + 1.64 * vm;
    const double j = jmax * photonFlux / (photonFlux + 2.1 * jmax);
    const double bj = d.electronB * j + d.electronBRd * rd;
    const double cj = (0.22 * j - rd) * (0.22 * j - rd);
    return MakeRateTerms(d.electronA, bj, cj);
}

// Net assimilation of one leaf group with CO2 conductance g (mol/m2/s).
double Assimilation(const LeafVmax& v, const RateTerms& electron, double g) {
    return std::min(IntegrateRate(v.rubisco, g), IntegrateRate(electron, g));
}

double LeafAssimilation(const LeafDayTerms& d, double g, double photonFlux, double vmax25,
                        double nitrogenFactor, LeafVmaxMemo& memo) {
    const LeafVmax& v = MakeLeafVmax(d, vmax25, nitrogenFactor, memo);
    return Assimilation(v, ElectronRate(d, v, photonFlux), g);
}

// The four overstory groups share their Vmax, and the sunlit and the shaded pairs their light.
void Overstory(const LeafDayTerms& d, const VegetationParameters& params,
               const CanopyEnvironment& env, double nf, CanopyFluxes& fluxes) {
    const double sunlit = kPhotonsPerShortwave * env.irrSunlit;
    const double shaded = kPhotonsPerShortwave * env.irrShaded;
    thread_local LeafVmaxMemo memo;
    const LeafVmax& v = MakeLeafVmax(d, params.vmax25, nf, memo);
    const RateTerms sunlitRate = ElectronRate(d, v, sunlit);
    const RateTerms shadedRate = ElectronRate(d, v, shaded);
    auto g = [&](double conductance) { return Co2Conductance(conductance, d.gasTemperature); };
    fluxes.assimSunlitUnsat = Assimilation(v, sunlitRate, g(fluxes.leafConductanceSunlitUnsat));
    fluxes.assimSunlitSat = Assimilation(v, sunlitRate, g(fluxes.leafConductanceSunlitSat));
    fluxes.assimShadedUnsat = Assimilation(v, shadedRate, g(fluxes.leafConductanceShadedUnsat));
    fluxes.assimShadedSat = Assimilation(v, shadedRate, g(fluxes.leafConductanceShadedSat));
}

void Understory(const LeafDayTerms& d, const CanopyEnvironment& env, double nf,
                CanopyFluxes& fluxes) {
    // The transmitted fraction depends on the leaf areas alone, which neighbouring pixels often
    // share: it is taken again only when they change (as for the moss below).
    thread_local LastCallMemo<double, 2> lightMemo;
    const double laiSunlit = env.laiSunlit, laiShaded = env.laiShaded;
    const double transmitted =
        lightMemo.Get({laiSunlit, laiShaded}, [&] { return std::exp(-(laiSunlit + laiShaded)); });
    const double photonFlux = kPhotonsPerShortwave * (env.irrSunlit + env.irrShaded) * transmitted;
    thread_local LeafVmaxMemo memo;
    fluxes.assimUnderstory = LeafAssimilation(
        d, Co2Conductance(fluxes.understoryConductanceUnsat, d.gasTemperature), photonFlux, 65.0,
        nf, memo);
}

void Moss(const LeafDayTerms& d, const CanopyEnvironment& env, double mossPolynomial, double nf,
          CanopyFluxes& fluxes) {
    thread_local LastCallMemo<double, 2> lightMemo;
    const double laiSunlit = env.laiSunlit, laiShaded = env.laiShaded;
    const double transmitted = lightMemo.Get(
        {laiSunlit, laiShaded}, [&] { return std::exp(-(laiSunlit + laiShaded + 1.5)); });
    const double photonFlux = kPhotonsPerShortwave * (env.irrSunlit + env.irrShaded) * transmitted;
    thread_local LeafVmaxMemo memo;
    fluxes.assimMoss = LeafAssimilation(d, MossConductanceOf(mossPolynomial, env.tDay), photonFlux,
                                        20.0, nf, memo);
}

}  // namespace

double DailyLeafAssimilation(double g, double photonFlux, double vmax25, double nitrogenFactor,
                             double tDay, double psOptTemp) {
    LeafVmaxMemo memo;
    return LeafAssimilation(MakeLeafDayTerms(tDay, psOptTemp), g, photonFlux, vmax25,
                            nitrogenFactor, memo);
}

void IntegratePhotosynthesis(const VegetationParameters& params, const CanopyEnvironment& env,
                             const CanopyState& state, double mossPolynomial,
                             CanopyFluxes& fluxes) {
    const LeafDayTerms& d = MakeLeafDayTerms(env.tDay, params.psOptTemp);
    const double nf = NitrogenFactor(params, state);
    Overstory(d, params, env, nf, fluxes);
    Understory(d, env, nf, fluxes);
    Moss(d, env, mossPolynomial, nf, fluxes);
}

void IntegratePhotosynthesis(const VegetationParameters& params, const CanopyEnvironment& env,
                             const CanopyState& state, CanopyFluxes& fluxes) {
    IntegratePhotosynthesis(params, env, state, MossPolynomial(state.waterTable), fluxes);
}

void IntegrateOverstoryPhotosynthesis(const VegetationParameters& params,
                                      const CanopyEnvironment& env, const CanopyState& state,
                                      CanopyFluxes& fluxes) {
    Overstory(MakeLeafDayTerms(env.tDay, params.psOptTemp), params, env,
              NitrogenFactor(params, state), fluxes);
}

void IntegrateUnderstoryPhotosynthesis(const VegetationParameters& params,
                                       const CanopyEnvironment& env, const CanopyState& state,
                                       CanopyFluxes& fluxes) {
    Understory(MakeLeafDayTerms(env.tDay, params.psOptTemp), env, NitrogenFactor(params, state),
               fluxes);
}

void IntegrateMossPhotosynthesis(const VegetationParameters& params, const CanopyEnvironment& env,
                                 const CanopyState& state, CanopyFluxes& fluxes) {
    Moss(MakeLeafDayTerms(env.tDay, params.psOptTemp), env, MossPolynomial(state.waterTable),
         NitrogenFactor(params, state), fluxes);
}

}  // namespace ostrel
