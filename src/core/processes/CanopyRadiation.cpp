// Canopy radiation and daily meteorology.
//
// Daytime temperature and vapour pressure deficit follow the daily-climate conventions of
// Running, Nemani and Hungerford (1987); day length comes from a sine of the day of year.
// The canopy is split into sunlit and shaded leaves (Norman 1982; Chen et al. 1999): the
// sunlit leaf area is 2 cos(Z) (1 - exp(-0.5 Omega L / cos(Z))), a clumped canopy with
// clumping index Omega. Diffuse light below the canopy decays with an extinction that grows
// with L, the beam is scattered onto shaded leaves, and the net longwave of overstory,
// understory and ground is exchanged between layers that radiate at air temperature under
// an atmosphere of Brutsaert-type emissivity 1.24 (ea / T)^(1/7).
//
// pi is 3.1415926 and pi/2 is 1.5707963 throughout, as the model has always used them.
#include "processes/CanopyRadiation.h"

#include <cmath>

#include "project/ProjectSettings.h"

namespace ostrel {
namespace {

constexpr double kPi = 3.1415926;
constexpr double kHalfPi = 1.5707963;
constexpr double kStefanBoltzmann = 5.67e-08;

// Leaf area of the understory below an overstory of leaf area index `lai` and class
// `canopyClass` (CanopyClassOf). Neighbouring pixels often share their leaf area: the conifer
// exponential comes from `conifer`.
double UnderstoryLeafArea(int canopyClass, double lai,
                          PureCallMemo<&ConiferUnderstoryLeafArea>& conifer) {
    switch (canopyClass) {
        case kConifer: return conifer(lai);
        case kDeciduous: return 1.5;
        case kMixed: return 0.5 * (conifer(lai) + 1.5);
        default: return 0.0;
    }
}

// Extinction coefficient of diffuse shortwave light in a canopy of leaf area index `lai`.
double DiffuseShortwaveExtinction(double lai) { return 0.537 + 0.025 * lai; }

// The same form for the longwave exchange between the layers. Its intercept is 0.573, not the
// shortwave 0.537: the model has always used the two different values, and every output
// depends on them, so both are kept as they are.
double DiffuseLongwaveExtinction(double lai) { return 0.573 + 0.025 * lai; }

}  // namespace

double SaturationVapourPressure(double tCelsius) {
    return 6.1078 * std::exp(17.269 * tCelsius / (237.3 + tCelsius));
}

namespace {

// The exponentials of one leaf-irradiance split: exp(-cos Z), and the fraction of diffuse
// light left below the canopy. The daily split and the net shortwave of the same day share
// them; the diffuse fraction does not depend on the sun, so the noon split shares it too.
struct SplitTerms {
    double expCosZenith;
    double diffuseFraction;
};

// `expCosZenith` is exp(-cosZenith), taken by the caller.
SplitTerms MakeSplitTerms(double expCosZenith, double lai, double clumping) {
    const double k = DiffuseShortwaveExtinction(lai);
    return {expCosZenith, std::exp(-0.5 * clumping * lai / k)};
}

LeafIrradiance SplitLeaves(double direct, double diffuse, double cosZenith, double lai,
                           double clumping, const SplitTerms& terms) {
    // Multiple scattering of the beam onto shaded leaves.
    const double scattered = 0.07 * clumping * direct * (1.1 - 0.1 * lai) * terms.expCosZenith;
    LeafIrradiance out{};
    const double diffuseBelow = diffuse * terms.diffuseFraction;
    out.shaded = lai >= 0.01 ? (diffuse - diffuseBelow) / lai + scattered : 0.0;
    out.sunlit = cosZenith >= 0.01 ? 0.5 * direct / cosZenith + out.shaded : 0.0;
    return out;
}

double GroundBeamExtinction(double cosZenith, double lai, double clumping, double laiUnderstory) {
    return std::exp(-0.5 * clumping * (lai + laiUnderstory) / cosZenith);
}

double GroundDiffuseFraction(double clumping, double laiUnderstory) {
    const double ku = DiffuseShortwaveExtinction(laiUnderstory);
    return std::exp(-0.5 * clumping * laiUnderstory / ku);
}

// The two beam terms of `below` are used only when direct is not 0.
ShortwaveSplit SplitNetShortwave(const LeafIrradiance& leaves, double direct, double diffuse,
                                 double lai, double clumping, const SplitTerms& terms,
                                 const BelowCanopyTerms& below) {
    const double scattered = 0.25 * clumping * direct * (1.1 - 0.1 * lai) * terms.expCosZenith;
    const double diffuseBelow = diffuse * terms.diffuseFraction;

    // Beam reaching the understory and the ground. A day without direct beam (the caller
    // passes 0) has none, also where the exponent has no value (cosZenith near or below 0).
    const double beamUnderstory = direct == 0.0 ? 0.0 : direct * below.beamExtinction;
    const double beamGround = direct == 0.0 ? 0.0 : direct * below.groundBeamExtinction;

    ShortwaveSplit out{};
    out.sunlit = leaves.sunlit;
    out.shaded = leaves.shaded;
    out.netShaded = lai >= 0.01 ? (diffuse - diffuseBelow) / lai + scattered : 0.0;
    out.netSunlit = (1.0 - 0.25) * leaves.sunlit + out.netShaded;
    out.netUnderstory = (1.0 - 0.25) * (beamUnderstory + diffuseBelow);
    out.netGround = (1.0 - 0.2) * (diffuseBelow * below.groundDiffuseFraction + beamGround);
    return out;
}

}  // namespace

LeafIrradiance SplitLeafIrradiance(double direct, double diffuse, double cosZenith, double lai,
                                   double clumping) {
    return SplitLeaves(direct, diffuse, cosZenith, lai, clumping,
                       MakeSplitTerms(std::exp(-cosZenith), lai, clumping));
}

ShortwaveSplit SplitShortwave(double direct, double diffuse, double cosZenith, double lai,
                              double clumping, double laiUnderstory) {
    const SplitTerms terms = MakeSplitTerms(std::exp(-cosZenith), lai, clumping);
    const LeafIrradiance leaves = SplitLeaves(direct, diffuse, cosZenith, lai, clumping, terms);
    BelowCanopyTerms below{};
    if (direct != 0.0) {
        below.beamExtinction = std::exp(-0.5 * clumping * lai / cosZenith);
        below.groundBeamExtinction = GroundBeamExtinction(cosZenith, lai, clumping, laiUnderstory);
    }
    below.groundDiffuseFraction = GroundDiffuseFraction(clumping, laiUnderstory);
    return SplitNetShortwave(leaves, direct, diffuse, lai, clumping, terms, below);
}

double ConiferUnderstoryLeafArea(double lai) { return 1.175 * std::exp(-0.991 * lai); }

AirEmission EvaluateAirEmission(double ea, double tK) {
    return AirEmission{std::pow(tK, 4.0), 1.24 * std::pow(ea / tK, 1.0 / 7.0)};
}

namespace {

// Longwave transmittance of a layer of leaf area `lai`.
double LongwaveTransmittance(double lai, double clumping) {
    return std::exp(-0.5 * lai * clumping / DiffuseLongwaveExtinction(lai));
}

NetLongwave ExchangeLongwave(double lai, double laiUnderstory, const AirEmission& air,
                             double tauO, double tauU) {
    const double tK4 = air.tK4;
    const double emissivity = air.emissivity;
    const double incoming = emissivity * kStefanBoltzmann * tK4;
    const double emittedOverstory = 0.98 * kStefanBoltzmann * tK4;
    const double emittedUnderstory = 0.98 * kStefanBoltzmann * tK4;
    const double emittedGround = 0.95 * kStefanBoltzmann * tK4;

    NetLongwave out{};
    const double ro = (1.0 - tauO) * (incoming + emittedUnderstory * (1.0 - tauU) +
                                      emittedGround * tauU - 2.0 * emittedOverstory);
    out.overstory = lai > 0.01 ? ro / lai : 0.0;
    const double ru = (1.0 - tauU) * (incoming * tauO + (1.0 - tauO) * emittedOverstory +
                                      emittedGround - 2.0 * emittedUnderstory);
    out.understory = laiUnderstory != 0.0 ? ru / laiUnderstory : 0.0;
    out.ground = (incoming * tauO + (1.0 - tauO) * emittedOverstory) * tauU +
                 (1.0 - tauU) * emittedUnderstory - emittedGround;
    return out;
}

}  // namespace

NetLongwave ComputeLongwave(double lai, double laiUnderstory, double clumping, double ea,
                            double tK) {
    return ExchangeLongwave(lai, laiUnderstory, EvaluateAirEmission(ea, tK),
                            LongwaveTransmittance(lai, clumping),
                            LongwaveTransmittance(laiUnderstory, clumping));
}

CanopyExtinction EvaluateCanopyExtinction(double lai, double laiUnderstory, double clumping,
                                          double cosNoonZenith, double cosMeanZenith,
                                          double expCosMeanZenith, bool overhead) {
    CanopyExtinction x{};
    if (!overhead) x.noonBeam = std::exp(-0.4 * clumping * lai / cosNoonZenith);
    const double c = cosMeanZenith;
    x.diffuseFraction = MakeSplitTerms(expCosMeanZenith, lai, clumping).diffuseFraction;
    if (c >= 0.01) {
        x.below.beamExtinction = std::exp(-0.5 * clumping * lai / c);
        x.below.groundBeamExtinction = GroundBeamExtinction(c, lai, clumping, laiUnderstory);
    }
    x.below.groundDiffuseFraction = GroundDiffuseFraction(clumping, laiUnderstory);
    x.longwaveOverstory = LongwaveTransmittance(lai, clumping);
    x.longwaveUnderstory = LongwaveTransmittance(laiUnderstory, clumping);
    return x;
}


DaySun ComputeDaySun(int day, double latitude) {
    DaySun sun;
    int dayFromEquinox = day - 79;
    if (dayFromEquinox < 0) dayFromEquinox = day + 286;
    const double dayLengthHours =
        12.0 + std::sin(0.01721 * dayFromEquinox) * std::exp(7.42 + 0.045 * latitude) / 3600.0;
    sun.effDayLength = dayLengthHours * 3600.0 * 0.85;

    // Noon zenith angle and a representative zenith of the day.
    const double theta =
        (latitude - 23.5 * std::sin(kPi * (2 * day - 162) / 365.0)) * kPi / 180.0;
    sun.cosNoonZenith = std::cos(theta);
    sun.cosMeanZenith = std::cos(0.75 * theta + 0.392699075);
    sun.expCosNoonZenith = std::exp(-sun.cosNoonZenith);
    sun.expCosMeanZenith = std::exp(-sun.cosMeanZenith);
    // The shape factor of the daily absorbed shortwave; a sun at the zenith at noon takes
    // fixed values.
    sun.overhead = std::fabs(kHalfPi - theta) < 0.01;
    if (!sun.overhead) {
        const double sinTheta = std::sin(theta);
        sun.shape = (sun.cosNoonZenith - sinTheta * (kHalfPi - theta)) /
                    ((1.0 - sinTheta) * (kHalfPi - theta));
    }
    return sun;
}

void ComputeCanopyRadiation(const DaySun& sun, int landCoverCode, double lai,
                            const VegetationParameters& params, CanopyEnvironment& env,
                            const DailyClimate& climate, int canopyClass,
                            CanopyRadiationMemos& memos) {
    // Meteorology.
    env.precipitation = climate.precip / 1000.0;
    env.tMax = climate.tmax;
    env.tMin = climate.tmin;
    const double tMean = (env.tMax + env.tMin) / 2.0;
    env.tDay = tMean + 0.212 * (env.tMax - tMean);
    // Neighbouring pixels mostly share their dew point and day temperature: each vapour
    // pressure is taken again only when its temperature changes.
    const double ea = memos.dewPointVapourPressure(climate.dewPoint);
    const double esDay = memos.dayVapourPressure(env.tDay);
    env.vpd = esDay - ea > 0.0 ? esDay - ea : 0.0;
    env.relHumidity = 100.0 * ea / esDay;

    env.effDayLength = sun.effDayLength;

    const double direct = climate.directRad;
    const double diffuse = climate.diffuseRad;
    env.shortwave = direct + diffuse;
    env.shortwaveDay = env.shortwave * env.effDayLength / 1000.0;
    env.windSpeed = climate.wind;
    env.lai = lai;
    env.landCover = static_cast<double>(landCoverCode);

    env.cosNoonZenith = sun.cosNoonZenith;
    env.cosMeanZenith = sun.cosMeanZenith;

    const double clumping = params.clumpingIndex;
    const double laiUnder = UnderstoryLeafArea(canopyClass, lai, memos.coniferUnderstory);
    env.laiUnderstory = laiUnder;
    // The exponentials are taken again only when the leaf areas, the clumping or the sun
    // change from the pixel before.
    const CanopyExtinction& extinction =
        memos.extinction(lai, laiUnder, clumping, sun.cosNoonZenith, sun.cosMeanZenith,
                         sun.expCosMeanZenith, sun.overhead);

    // Daily shortwave absorbed by the canopy.
    double f = 0.0;
    double tau = 0.0;
    if (sun.overhead) {
        f = 0.05;
        tau = 0.1;
    } else {
        f = sun.shape;
        tau = extinction.noonBeam;
    }
    double absorbed = 0.95 - 0.94 * f * tau;
    if (absorbed < 0.0) absorbed = 0.0;
    env.absorbedShortwaveDay = env.shortwaveDay * absorbed;
    env.absorbedShortwave = env.absorbedShortwaveDay * 1000.0 / env.effDayLength;

    // Sunlit and shaded leaf area. With the representative sun too low (cos < 0.01) the day
    // has no direct beam: no sunlit leaves, and the daily calls below get no beam either.
    const double c = env.cosMeanZenith;
    const bool directBeam = c >= 0.01;
    // The beam extinction of the sunlit leaf area is also the beam that reaches the
    // understory, and the daily split and the net shortwave share their exponentials.
    const double beamExtinction = directBeam ? extinction.below.beamExtinction : 0.0;
    env.laiSunlit = directBeam ? 2.0 * c * (1.0 - beamExtinction) : 0.0;
    env.laiShaded = lai - env.laiSunlit;
    const double dailyDirect = directBeam ? direct : 0.0;

    const SplitTerms dailyTerms{sun.expCosMeanZenith, extinction.diffuseFraction};
    const LeafIrradiance daily = SplitLeaves(dailyDirect, diffuse, c, lai, clumping, dailyTerms);
    env.irrSunlit = daily.sunlit;
    env.irrShaded = daily.shaded;
    const SplitTerms noonTerms{sun.expCosNoonZenith, dailyTerms.diffuseFraction};
    const LeafIrradiance noon = SplitLeaves(direct * kHalfPi, diffuse * kHalfPi,
                                            env.cosNoonZenith, lai, clumping, noonTerms);
    env.irrSunlitNoon = noon.sunlit;
    env.irrShadedNoon = noon.shaded;

    const ShortwaveSplit net =
        SplitNetShortwave(daily, dailyDirect, diffuse, lai, clumping, dailyTerms, extinction.below);
    const NetLongwave longwave =
        ExchangeLongwave(lai, laiUnder, memos.airEmission(ea, env.tDay + 275.0),
                         extinction.longwaveOverstory, extinction.longwaveUnderstory);
    env.netRadSunlit = net.netSunlit + longwave.overstory;
    env.netRadShaded = net.netShaded + longwave.overstory;
    env.netRadUnderstory = net.netUnderstory + longwave.understory;
    env.netRadGround = net.netGround + longwave.ground;
}

}  // namespace ostrel
