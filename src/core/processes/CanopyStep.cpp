// The canopy step: phase 1 of a simulated day for one active pixel. The pixel's canopy
// state is copied into a working copy; radiation and meteorology come first, then the
// canopy water routine (interception, snow, conductances, photosynthesis and respiration,
// transpiration and evaporation, bookkeeping); the working copy is copied back and the
// day's canopy water fluxes are written in mm. The step keeps nothing between calls.
#include "processes/CanopyStep.h"

#include <cstring>

#include "processes/CanopyRadiation.h"
#include "processes/CanopyWater.h"
#include "processes/LandCoverClass.h"

namespace ostrel {
namespace {

// Fields of the canopy state the step carries in and out: 1..26 and 28..36 (field 0 is not
// carried, field 27, the pond water, passes through untouched).
void CopyCarriedFields(const double* from, double* to) {
    static_assert(kCanopyStateFields == 37);
    std::memcpy(to + 1, from + 1, 26 * sizeof(double));
    std::memcpy(to + 28, from + 28, 9 * sizeof(double));
}

// Fields cleared on the first simulated day: 3..7, 11..19, 29 and 30.
bool IsFirstDayClearedField(int i) {
    return (i >= 3 && i <= 7) || (i >= 11 && i <= 19) || i == 29 || i == 30;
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
                   CanopyWaterFluxes& water, CanopyWorkAreas& work,
                   const int32_t* landCoverRanges, CanopyMemos& memos) {
    // Every work record starts the pixel at 0. The working state takes its carried fields
    // from the pixel's state, so only the two it does not carry are cleared first.
    work.env = CanopyEnvironment{};
    work.fluxes = CanopyFluxes{};
    double* working = CanopyStateFields(work.state);
    working[0] = 0.0;
    working[27] = 0.0;
    const double* pixelState = CanopyStateFields(state);
    CopyCarriedFields(pixelState, working);

    if (day == startDay)
        for (int i = 0; i < kCanopyStateFields; ++i)
            if (IsFirstDayClearedField(i)) working[i] = 0.0;

    ComputeCanopyRadiation(sun, landCoverCode, lai, params, work.env, climate, landCoverRanges,
                           memos.radiation);
    ComputeCanopyWater(day, landCoverCode, params, work, landCoverRanges, memos);

    CopyCarriedFields(working, CanopyStateFields(state));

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
