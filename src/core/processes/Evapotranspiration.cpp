// Evapotranspiration of a two-layer canopy over moss and soil, each term a Penman-Monteith
// rate (Monteith 1965) over the effective day length.
//
// Overstory: sunlit and shaded leaves, each with the conductance of its roots in the
// unsaturated zone or below the water table, weighted by the root fraction below the water
// table and by the sunlit and shaded leaf area. Ground: the moss surface (85 %) and the
// bare soil surface (15 %), both under the ground's net radiation; no evaporation on a day
// below 0 deg C. Understory: the same split by root zone with the understory's shallower
// root profile.
#include "processes/Evapotranspiration.h"

#include "processes/MossLayer.h"
#include "processes/PenmanMonteith.h"
#include "processes/RootDistribution.h"

namespace ostrel {
namespace {

// The moss covers 85 % of the ground of every active pixel; both weights have always
// been single-precision values.
constexpr double kMossWeight = 0.85f;
constexpr double kSoilWeight = 0.15f;

// A land-cover code without ground evaporation or understory transpiration.
constexpr int kNoGroundEvaporationCode = 31;
// A land-cover code whose ground evaporation is reduced to a quarter.
constexpr int kReducedGroundEvaporationCode = 29;

}  // namespace

void ComputeOverstoryTranspiration(CanopyFluxes& fluxes, const CanopyEnvironment& env,
                                   const CanopyDayTerms& terms) {
    const double fr = terms.saturatedRootFraction;
    const double ga = fluxes.aeroConductanceOverstory;
    const PenmanMonteithAir& air = terms.air;
    auto rate = [&](double rn, double g) { return PenmanMonteithRate(air, env.vpd, rn, ga, g); };

    fluxes.transpRateSunlitUnsat =
        (1.0 - fr) * rate(env.netRadSunlit, fluxes.leafConductanceSunlitUnsat) * env.laiSunlit;
    fluxes.transpRateShadedUnsat =
        (1.0 - fr) * rate(env.netRadShaded, fluxes.leafConductanceShadedUnsat) * env.laiShaded;
    fluxes.transpRateSunlitSat =
        fr * rate(env.netRadSunlit, fluxes.leafConductanceSunlitSat) * env.laiSunlit;
    fluxes.transpRateShadedSat =
        fr * rate(env.netRadShaded, fluxes.leafConductanceShadedSat) * env.laiShaded;

    fluxes.overstoryTranspirationRate = fluxes.transpRateSunlitUnsat +
                                        fluxes.transpRateShadedUnsat +
                                        fluxes.transpRateSunlitSat + fluxes.transpRateShadedSat;
    fluxes.overstoryTranspiration = fluxes.overstoryTranspirationRate * env.effDayLength;
    fluxes.transpirationUnsat =
        (fluxes.transpRateSunlitUnsat + fluxes.transpRateShadedUnsat) * env.effDayLength;
    fluxes.transpirationSat =
        (fluxes.transpRateSunlitSat + fluxes.transpRateShadedSat) * env.effDayLength;
}

void ComputeGroundEvaporation(int landCoverCode, CanopyFluxes& fluxes,
                              const CanopyEnvironment& env, const CanopyDayTerms& terms) {
    const double gMoss = MossSurfaceConductanceOf(terms.mossPolynomial, env.tDay);
    const double ga = fluxes.aeroConductanceGround;
    const PenmanMonteithAir& air = terms.air;
    const double soil =
        PenmanMonteithRate(air, env.vpd, env.netRadGround, ga, fluxes.soilSurfaceConductance);
    const double moss = PenmanMonteithRate(air, env.vpd, env.netRadGround, ga, gMoss);

    if (env.tDay < 0.0 || landCoverCode == kNoGroundEvaporationCode)
        fluxes.groundEvaporation = 0.0;
    else
        fluxes.groundEvaporation = (kSoilWeight * soil + kMossWeight * moss) * env.effDayLength;
    if (landCoverCode == kReducedGroundEvaporationCode) fluxes.groundEvaporation *= 0.25;
}

void ComputeUnderstoryTranspiration(int landCoverCode, const VegetationParameters& params,
                                    CanopyFluxes& fluxes, const CanopyState& state,
                                    const CanopyEnvironment& env, const PenmanMonteithAir& air) {
    if (env.tDay < 0.0 || landCoverCode == kNoGroundEvaporationCode || env.laiUnderstory == 0.0) {
        fluxes.understoryTranspiration = 0.0;
        return;
    }
    const double fr = SaturatedRootFractionUnderstory(params.rootDecayRate, state.waterTable);
    auto rate = [&](double g) {
        return PenmanMonteithRate(air, env.vpd, env.netRadUnderstory,
                                  fluxes.aeroConductanceUnderstory, g);
    };
    fluxes.understoryTranspiration =
        ((1.0 - fr) * rate(fluxes.understoryConductanceUnsat) +
         fr * rate(fluxes.understoryConductanceSat)) *
        env.effDayLength;
}

}  // namespace ostrel
