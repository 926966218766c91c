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

QuadraticTerm MakeQuadraticTerm(double a) { return {a, std::sqrt(a)}; }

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

// Makes the compiler finish computing `x` and `y` here, before the call that follows: left
// to itself it moves such arithmetic past the call, and then every operand it needs must be
// saved to memory and loaded back around the call. Emits no instruction.
inline void KeepInRegister(double& x, double& y) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
#if defined(__x86_64__)
    asm("" : "+x"(x), "+x"(y));
#else
    asm("" : "+w"(x), "+w"(y));
#endif
#else
    (void)x;
    (void)y;
#endif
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
    // rate = 0.635 / g * (algebraic + e * (log(logArgument) - logEnd)), each part rounded as
    // that one expression rounds it; the parts are taken before the logarithm so that only two
    // of them stay live across its call.
    double scale = 0.635 / g;
    double algebraic = sc * g + sa * (g * g) / 2.0 - ((2.0 * a * g + b) * d - b * sc) / (4.0 * a);
    const double logArgument = 2.0 * sa * d + 2.0 * a * g + b;
    KeepInRegister(scale, algebraic);
    const double rate = scale * (algebraic + r.e * (std::log(logArgument) - r.logEnd));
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

}  // namespace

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

LeafVmax EvaluateLeafVmax(double vm, double rubiscoA, double rubiscoB, double rubiscoBRd) {
    LeafVmax v;
    v.vm = vm;
    v.rd = 0.015 * vm;
    const double rd = v.rd;
    const double bc = rubiscoB * vm + rubiscoBRd * rd;
    const double cc = (vm - rd) * (vm - rd);
    v.rubisco = MakeRateTerms(MakeQuadraticTerm(rubiscoA), bc, cc);
    return v;
}

double UnderstoryLightTransmission(double laiSunlit, double laiShaded) {
    return std::exp(-(laiSunlit + laiShaded));
}

double MossLightTransmission(double laiSunlit, double laiShaded) {
    return std::exp(-(laiSunlit + laiShaded + 1.5));
}

namespace {

// The Rubisco terms depend on the day's temperature terms, Vmax and the nitrogen factor
// alone, which neighbouring pixels mostly share: the root and the logarithm are taken again
// only when one of them changes. The key is Vmax of the day and the three Rubisco
// coefficients (the root of the first is taken from it again, to the same bits, on a miss).
// The terms stay valid until the next call on `memo`.
const LeafVmax& MakeLeafVmax(const LeafDayTerms& d, double vmax25, double nitrogenFactor,
                             LeafVmaxMemo& memo) {
    return memo(nitrogenFactor * vmax25 * d.fV, d.rubiscoA.a, d.rubiscoB, d.rubiscoBRd);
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
               const CanopyEnvironment& env, double nf, LeafVmaxMemo& memo,
               CanopyFluxes& fluxes) {
    const double sunlit = kPhotonsPerShortwave * env.irrSunlit;
    const double shaded = kPhotonsPerShortwave * env.irrShaded;
    const LeafVmax& v = MakeLeafVmax(d, params.vmax25, nf, memo);
    const RateTerms sunlitRate = ElectronRate(d, v, sunlit);
    const RateTerms shadedRate = ElectronRate(d, v, shaded);
    auto g = [&](double conductance) { return Co2Conductance(conductance, d.gasTemperature); };
    fluxes.assimSunlitUnsat = Assimilation(v, sunlitRate, g(fluxes.leafConductanceSunlitUnsat));
    fluxes.assimSunlitSat = Assimilation(v, sunlitRate, g(fluxes.leafConductanceSunlitSat));
    fluxes.assimShadedUnsat = Assimilation(v, shadedRate, g(fluxes.leafConductanceShadedUnsat));
    fluxes.assimShadedSat = Assimilation(v, shadedRate, g(fluxes.leafConductanceShadedSat));
}

// The transmitted fraction depends on the leaf areas alone, which neighbouring pixels often
// share: it comes from the memos as well.
void Understory(const LeafDayTerms& d, const CanopyEnvironment& env, double nf,
                PhotosynthesisMemos& memos, CanopyFluxes& fluxes) {
    const double transmitted = memos.understoryLight(env.laiSunlit, env.laiShaded);
    const double photonFlux = kPhotonsPerShortwave * (env.irrSunlit + env.irrShaded) * transmitted;
    fluxes.assimUnderstory = LeafAssimilation(
        d, Co2Conductance(fluxes.understoryConductanceUnsat, d.gasTemperature), photonFlux, 65.0,
        nf, memos.understoryVmax);
}

void Moss(const LeafDayTerms& d, const CanopyEnvironment& env, double mossPolynomial, double nf,
          PhotosynthesisMemos& memos, CanopyFluxes& fluxes) {
    const double transmitted = memos.mossLight(env.laiSunlit, env.laiShaded);
    const double photonFlux = kPhotonsPerShortwave * (env.irrSunlit + env.irrShaded) * transmitted;
    fluxes.assimMoss = LeafAssimilation(d, MossConductanceOf(mossPolynomial, env.tDay), photonFlux,
                                        20.0, nf, memos.mossVmax);
}

}  // namespace

double DailyLeafAssimilation(double g, double photonFlux, double vmax25, double nitrogenFactor,
                             double tDay, double psOptTemp) {
    LeafVmaxMemo memo;
    return LeafAssimilation(EvaluateLeafDayTerms(tDay, psOptTemp), g, photonFlux, vmax25,
                            nitrogenFactor, memo);
}

void IntegratePhotosynthesis(const VegetationParameters& params, const CanopyEnvironment& env,
                             const CanopyState& state, double mossPolynomial,
                             PhotosynthesisMemos& memos, CanopyFluxes& fluxes) {
    const LeafDayTerms& d = memos.leafDayTerms(env.tDay, params.psOptTemp);
    const double nf = NitrogenFactor(params, state);
    Overstory(d, params, env, nf, memos.overstoryVmax, fluxes);
    Understory(d, env, nf, memos, fluxes);
    Moss(d, env, mossPolynomial, nf, memos, fluxes);
}

}  // namespace ostrel
