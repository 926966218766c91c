// Canopy water routine: interception and snow first (so intercepted rain evaporates with
// the radiative term alone, before the aerodynamic conductances exist), then the
// aerodynamic, stomatal and soil-surface conductances, the carbon fluxes that need the leaf
// conductances, and the evapotranspiration that needs all of them. The described
// bookkeeping adds intercepted snow that did not sublimate to the snowpack and sends
// throughfall, snowmelt and intercepted rain to the ground; snow throughfall, melt and
// snowpack sublimation do not change the snow water equivalent there. The conserving
// bookkeeping puts all the day's snow into the pack, takes sublimation and then melt from
// what the pack holds, and sends rain, melt and compaction water to the ground, so that
// every amount leaving the pack enters another store.
#include "processes/CanopyWater.h"

#include <algorithm>

#include "processes/AerodynamicConductance.h"
#include "processes/CanopyDayTerms.h"
#include "processes/CarbonFluxes.h"
#include "processes/Evapotranspiration.h"
#include "processes/Interception.h"
#include "processes/Snowpack.h"
#include "processes/SoilSurfaceConductance.h"
#include "processes/StomatalConductance.h"

namespace ostrel {

namespace {

// The conserving snow books: the day's snowfall joins the pack, sublimation and melt leave
// it only as far as it holds water, and the ground gets rain, melt and compaction water.
// The melt terms the driver stores become the melt actually taken, its two parts scaled
// with it.
void BookSnowAndGroundWater(CanopyFluxes& fluxes, CanopyState& state) {
    double swe = state.snowSwe + (fluxes.snowThroughfall + fluxes.interceptedSnowLeft);
    const double sublimation =
        std::min(std::max(fluxes.snowSublimation, 0.0), std::max(swe, 0.0));
    swe -= sublimation;
    const double melt = std::min(std::max(fluxes.snowmelt, 0.0), std::max(swe, 0.0));
    swe -= melt;
    state.snowSwe = std::max(0.0, swe);
    state.waterInput = fluxes.rainThroughfall + fluxes.interceptedRainLeft + melt +
                       fluxes.compactionWater;

    const double meltShare = fluxes.snowmelt > 0.0 ? melt / fluxes.snowmelt : 0.0;
    fluxes.radiationMelt *= meltShare;
    fluxes.temperatureMelt *= meltShare;
    fluxes.snowmelt = melt;
    fluxes.snowSublimation = sublimation;
}

}  // namespace

void BookCanopyDay(CanopyFluxes& fluxes, CanopyState& state, WaterModel water) {
    if (water == WaterModel::Conserving) {
        BookSnowAndGroundWater(fluxes, state);
    } else {
        const double swe = state.snowSwe + fluxes.interceptedSnowLeft;
        state.snowSwe = swe > 0.0 ? swe : 0.0;
        state.waterInput = fluxes.rainThroughfall + fluxes.interceptedSnowLeft +
                           fluxes.snowmelt + fluxes.interceptedRainLeft;
    }
    const double excess = state.unsatStorage - state.fieldCapacity;
    state.excessWater = excess > 0.0 ? excess : 0.0;
    state.transpiration = fluxes.overstoryTranspiration + fluxes.understoryTranspiration;
    state.canopyEvaporation = fluxes.interceptedEvaporation + fluxes.interceptedSublimation;
    state.npp = fluxes.npp;
    state.gpp = fluxes.gpp;
    state.ra = state.gpp - state.npp;
    state.rh = 0.0;
}

void ComputeCanopyWater(int day, int landCoverCode, const VegetationParameters& params,
                        CanopyState& state, CanopyWorkAreas& work, int canopyClass,
                        CanopyMemos& memos, WaterModel water) {
    CanopyFluxes& fluxes = work.fluxes;
    const CanopyEnvironment& env = work.env;

    // The day temperature and the water table stay as they are through the routines below,
    // so the terms they share are worked out once here.
    const CanopyDayTerms terms = MakeCanopyDayTerms(params, state, env, memos.penmanMonteithAir);

    ComputeInterception(params, fluxes, env, terms.air);
    ComputeSnowpack(day, params, fluxes, state, env, water);
    ComputeAeroConductance(fluxes, env);
    ComputeStomatalConductance(day, landCoverCode, params, fluxes, state, env,
                               memos.stomatalTemperature);
    ComputeSoilSurfaceConductance(fluxes, state);
    ComputeCarbonFluxes(day, params, fluxes, state, env, canopyClass, terms, memos.carbon);

    ComputeOverstoryTranspiration(fluxes, env, terms);
    ComputeGroundEvaporation(landCoverCode, fluxes, env, terms);
    ComputeUnderstoryTranspiration(landCoverCode, params, fluxes, state, env, terms.air);

    const double excess = state.unsatStorage - state.fieldCapacity;
    fluxes.excessWater = excess > 0.0 ? excess : 0.0;
    BookCanopyDay(fluxes, state, water);
}

}  // namespace ostrel
