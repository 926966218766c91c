// The canopy step: phase 1 of a simulated day for one active pixel. Radiation and
// meteorology come first, then the canopy water routine (interception, snow, conductances,
// photosynthesis and respiration, transpiration and evaporation, bookkeeping) on the pixel's
// canopy state; the day's canopy water fluxes are written in mm. The step keeps nothing
// between calls.
#include "processes/CanopyStep.h"

#include "processes/CanopyRadiation.h"
#include "processes/CanopyWater.h"
#include "processes/LandCoverClass.h"

namespace ostrel {
namespace {

// The run's first day starts without the day before's fluxes, water table, surface
// temperature and nitrogen.
void ClearFirstDayFields(CanopyState& c) {
    c.excessWater = c.transpiration = c.canopyEvaporation = 0.0;
    c.npp = c.gpp = c.ra = c.rh = 0.0;
    c.waterTable = c.surfaceTemp = c.nitrogen = 0.0;
}

}  // namespace

void LookupClassParameters(VegetationParameters& params, int landCoverCode,
                           const ProjectSettings& settings) {
    const int32_t* ranges = settings.landCoverRanges;
    int column = kOther;
    if (landCoverCode == 1) column = kConifer;
    else if (landCoverCode == 2) column = kDeciduous;
    else if (landCoverCode == 3) column = kMixed;
    else if (InLandCoverRange(landCoverCode, kAgricultural, ranges)) column = kAgricultural;
    else if (landCoverCode >= 5) column = kPasture;
    else if (InLandCoverRange(landCoverCode, kWater, ranges)) column = kWater;

    double* fields = VegetationParameterFields(params);
    for (int row = 0; row < kVegetationParameterRows; ++row)
        fields[row] = settings.vegParams[row][column];
}

void RunCanopyStep(int day, int startDay, const DaySun& sun, double lai, int landCoverCode,
                   VegetationParameters& params, const DailyClimate& climate, CanopyState& state,
                   CanopyWaterFluxes& water, CanopyWorkAreas& work, int canopyClass,
                   CanopyMemos& memos, WaterModel waterModel) {
    // Every work record starts the pixel at 0. The step works on the pixel's state in place;
    // the pond water, which the step neither reads nor changes, is 0 while it runs and is
    // given back afterwards.
    work.env = CanopyEnvironment{};
    work.fluxes = CanopyFluxes{};
    const double pondWater = state.pondWater;
    state.pondWater = 0.0;
    if (day == startDay) ClearFirstDayFields(state);

    ComputeCanopyRadiation(sun, landCoverCode, lai, params, work.env, climate, canopyClass,
                           memos.radiation);
    ComputeCanopyWater(day, landCoverCode, params, state, work, canopyClass, memos, waterModel);
    state.pondWater = pondWater;

    const CanopyFluxes& f = work.fluxes;
    const double transpUnsat = f.transpirationUnsat * 1000.0;
    const double transpSat = f.transpirationSat * 1000.0;
    water.interceptedEvap = static_cast<float>(f.interceptedEvaporation * 1000.0);
    water.transpUnsat = static_cast<float>(transpUnsat < 0.0 ? 0.0 : transpUnsat);
    water.transpSat = static_cast<float>(transpSat < 0.0 ? 0.0 : transpSat);
    water.intercepted = static_cast<float>(f.interception * 1000.0);
    water.understoryTransp = static_cast<float>(f.understoryTranspiration * 1000.0);
    water.mossTransp = 0.0f;
    water.groundEvap = static_cast<float>(f.groundEvaporation * 1000.0);
    water.conductanceOut = static_cast<float>(f.canopyConductance * 1000.0 / 2.0);
}

}  // namespace ostrel
