// Canopy water routine: interception and snow first (so intercepted rain evaporates with
// the radiative term alone, before the aerodynamic conductances exist), then the
// aerodynamic, stomatal and soil-surface conductances, the carbon fluxes that need the leaf
// conductances, and the evapotranspiration that needs all of them. The bookkeeping adds
// intercepted snow that did not sublimate to the snowpack and sends throughfall, snowmelt
// and intercepted rain to the ground; snow throughfall, melt and snowpack sublimation do
// not change the snow water equivalent here.
#include "processes/CanopyWater.h"

#include "processes/AerodynamicConductance.h"
#include "processes/CanopyDayTerms.h"
#include "processes/CarbonFluxes.h"
#include "processes/Evapotranspiration.h"
#include "processes/Interception.h"
#include "processes/Snowpack.h"
#include "processes/SoilSurfaceConductance.h"
#include "processes/StomatalConductance.h"

namespace ostrel {

void BookCanopyDay(const CanopyFluxes& fluxes, CanopyState& state) {
    const double swe = state.snowSwe + fluxes.interceptedSnowLeft;
    state.snowSwe = swe > 0.0 ? swe : 0.0;
    state.waterInput = fluxes.rainThroughfall + fluxes.interceptedSnowLeft + fluxes.snowmelt +
                       fluxes.interceptedRainLeft;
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
    BookCanopyDay(fluxes, state);
}

}  // namespace ostrel
