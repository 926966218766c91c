// Carbon fluxes of the canopy: gross primary production is the day-mean assimilation of
// the four overstory leaf groups (sunlit and shaded, roots above or below the water table,
// weighted by the root fraction below the water table), the understory and the moss, over
// the effective day length (umol CO2 -> kg C: x 12 / 1e9). Photosynthesis runs from day 95
// to day 330. Maintenance respiration of forests follows a Q10 law on the biomass pools
// (Ryan 1991), with stems and roots at a 5 % living fraction and a reference temperature
// of 35 deg C in a cold spring (before day 170 with a surface at or below 7 deg C), 12 deg C
// otherwise. Crops and wetlands respire in proportion to LAI. NPP is 70 % of GPP (growth
// respiration) less maintenance respiration.
#include "processes/CarbonFluxes.h"

#include <cmath>

#include "processes/Photosynthesis.h"
#include "project/ProjectSettings.h"

namespace ostrel {
namespace {

double PositiveOrZero(double v) { return v <= 0.0 ? 0.0 : v; }

}  // namespace

Q10Factors RespirationQ10Factors(double leafQ10, double stemQ10, double rootQ10, double q1,
                                 double q2) {
    return Q10Factors{std::pow(leafQ10, q1), std::pow(stemQ10, q1), std::pow(rootQ10, q2)};
}

MaintenanceRespiration ComputeMaintenanceRespiration(int vegClass,
                                                     const VegetationParameters& params,
                                                     const CanopyEnvironment& env,
                                                     const CanopyState& state, double q1,
                                                     double q2, RespirationQ10Memo& q10Memo) {
    const double tMean = (env.tMax + env.tMin) / 2.0;
    const double wood = state.biomass[0];
    const double coarseRoot = state.biomass[1];
    const double leaf = state.biomass[2];
    const double fineRoot = state.biomass[3];
    MaintenanceRespiration r{};
    switch (vegClass) {
        case kConifer:
        case kDeciduous:
        case kMixed: {
            // They depend on the class and the day temperature alone, which neighbouring
            // pixels mostly share.
            const Q10Factors q10 =
                q10Memo(params.leafQ10, params.stemQ10, params.rootQ10, q1, q2);
            r.leaf = leaf / 1000.0 * params.leafRespCoeff * q10.leaf;
            r.stem = wood / 1000.0 * 0.05 * params.stemRespCoeff * q10.stem;
            r.root = (coarseRoot / 1000.0 * 0.05 * params.coarseRootRespCoeff +
                      fineRoot / 1000.0 * 0.05 * params.fineRootRespCoeff) *
                     q10.root;
            break;
        }
        case kAgricultural:
            r.leaf = env.lai * 0.00184 * 0.5 * std::pow(0.5, (tMean - 25.0) / 10.0) / 1000.0;
            break;
        case kPasture:
            r.leaf =
                0.25 * env.lai * 0.00092 * 0.5 * std::pow(0.5, (tMean - 25.0) / 10.0) / 1000.0;
            break;
        case kOpen:
        case kWater:
        case kUrban:
            break;
        default:  // a code in no class range
            r.leaf = 2.0 * env.lai * 1.0368 * 0.25 * std::pow(2.0, (tMean - 25.0) / 10.0) / 1000.0;
            break;
    }
    r.leaf = PositiveOrZero(r.leaf);
    r.stem = PositiveOrZero(r.stem);
    r.root = PositiveOrZero(r.root);
    return r;
}

void ComputeCarbonFluxes(int day, const VegetationParameters& params, CanopyFluxes& fluxes,
                         CanopyState& state, const CanopyEnvironment& env, int canopyClass,
                         const CanopyDayTerms& terms, CarbonFluxMemos& memos) {
    const double tRef = day < 170 && state.surfaceTemp <= 7.0 ? 35.0 : 12.0;
    const double q1 = (env.tDay - tRef) / 10.0;
    const double q2 = (env.tDay - (tRef - 5.0)) / 10.0;

    if (day >= 95 && day <= 330) {
        IntegratePhotosynthesis(params, env, state, terms.mossPolynomial, memos.photosynthesis,
                                fluxes);
    }

    const double fr = terms.saturatedRootFraction;
    double gpp = ((1.0 - fr) * fluxes.assimSunlitUnsat * env.laiSunlit +
                  fr * fluxes.assimSunlitSat * env.laiSunlit +
                  (1.0 - fr) * fluxes.assimShadedUnsat * env.laiShaded +
                  fr * fluxes.assimShadedSat * env.laiShaded + fluxes.assimUnderstory +
                  fluxes.assimMoss) *
                 env.effDayLength * 12.0 / 1e9;
    if (gpp < 0.0) gpp = 0.0;
    fluxes.gpp = gpp;

    const MaintenanceRespiration resp = ComputeMaintenanceRespiration(
        canopyClass, params, env, state, q1, q2, memos.respirationQ10);
    fluxes.leafMaintResp = resp.leaf;
    fluxes.stemMaintResp = resp.stem;
    fluxes.rootMaintResp = resp.root;
    if (canopyClass == kConifer || canopyClass == kDeciduous || canopyClass == kMixed)
        state.leafCarbonFromLai = env.lai / params.specificLeafArea;

    double npp = 0.7 * fluxes.gpp - fluxes.leafMaintResp - fluxes.stemMaintResp -
                 fluxes.rootMaintResp;
    if (npp < 0.0) npp = 0.0;
    fluxes.npp = npp;
}

}  // namespace ostrel
