// Snowpack: a degree-day and radiation melt model with seasonal windows.
//
// In spring (days 81..176) rain on snow melts snow with the heat of the rain (4180 J/kg/K,
// latent heat of fusion 3.5e5 J/kg); on a warm day the melt is a radiation part (absorbed
// shortwave, absorptivity 0.1) plus a degree-day part; on a cold day snow sublimates with
// the shortwave that reaches the ground. In autumn (291..364) snow only sublimates. The
// terms do not depend on whether there is snow, and the snow water equivalent is changed
// here only by compaction: the canopy step's bookkeeping decides what reaches the ground.
// Density follows a simple empirical densification: warm compaction above 6 deg C, fresh
// snow pulling the density towards 110 (winter) or 35 (late autumn) kg/m3, and slow
// settling otherwise. The depth is stored at single precision.
//
// Under the conserving water model the pack keeps on day 1 what it held the day before,
// and the water that warm compaction presses out (never more than the pack) is handed to
// the bookkeeping as compaction water for the ground instead of vanishing.
//
// Background: temperature-index (degree-day) melt with a radiation term as reviewed by Hock
// (2003, J. Hydrol. 282: 104-115); the heat of rain on snow as in U.S. Army Corps of Engineers
// (1956), Snow Hydrology; densification after Anderson (1976), NOAA Tech. Rep. NWS 19.
#include "processes/Snowpack.h"

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

// Density of the day's fresh snow (kg/m3).
double NewSnowDensity(double tDay) {
    return tDay > -15.0 ? 50.0 + 1.75 * std::pow(tDay + 15.0, 1.5) : 50.0;
}

// Water equivalent (m) that warm compaction presses out of a pack settled to `density`.
double CompactionLoss(double density) {
    return (0.043 * density - 0.00012 * (density * density)) / 200.0;
}

}  // namespace

void ComputeSnowpack(int day, const VegetationParameters& params, CanopyFluxes& fluxes,
                     CanopyState& state, const CanopyEnvironment& env, WaterModel water) {
    const double absorptivity = kSnowAbsorptivity;
    const bool conserving = water == WaterModel::Conserving;
    fluxes.compactionWater = 0.0;

    if (day >= 81 && day <= 176) {
        if (fluxes.interceptedRainLeft > 0.0) {
            fluxes.radiationMelt = 0.0;
            fluxes.temperatureMelt = 0.0;
            fluxes.snowmelt = env.tDay * fluxes.interceptedRainLeft * 4180.0 * 2.5 / 350000.0;
            fluxes.snowSublimation = 0.0;
        } else if (env.tDay > 0.0) {
            fluxes.radiationMelt = env.shortwaveDay * absorptivity * 0.4 / 350000.0;
            fluxes.temperatureMelt = params.snowmeltTempCoeff * 0.4 * env.tDay;
            fluxes.snowmelt = fluxes.radiationMelt + fluxes.temperatureMelt;
            fluxes.snowSublimation = 0.0;
        } else {
            fluxes.radiationMelt = 0.0;
            fluxes.temperatureMelt = 0.0;
            fluxes.snowmelt = 0.0;
            double sublimation =
                (env.shortwaveDay - env.absorbedShortwaveDay) * absorptivity / 2800000.0;
            if (sublimation > state.snowSwe) sublimation = state.snowSwe;
            fluxes.snowSublimation = sublimation;
        }
    }
    if (day >= 291 && day <= 364) {
        fluxes.snowSublimation =
            (env.shortwaveDay - env.absorbedShortwaveDay) * absorptivity / 2800000.0;
    }

    // Fresh snow of the day: the new-snow density only scales the amount for this test. The
    // density is at least 50 (or +inf), so an amount that is not positive never passes the
    // test whatever the density: its power is taken only when some snow fell.
    const double freshSnowWater = fluxes.snowThroughfall + fluxes.interceptedSnowLeft;
    const bool freshSnow =
        freshSnowWater > 0.0 && freshSnowWater / NewSnowDensity(env.tDay) > 0.0;

    // The described snowpack of the new year starts at 0.072 m over a depth of 0.6 m.
    if (day == 1 && !conserving) {
        state.snowSwe = 0.072;
        state.snowDensity = state.snowSwe / 0.6 * 1000.0;
    }

    const double rho = state.snowDensity;
    const double h = state.snowDepth;
    if (!freshSnow && h <= 0.0) {
        state.snowDensity = 0.0;
        state.snowDepth = 0.0;
        return;
    }
    if (!freshSnow && env.tDay > 6.0) {  // warm compaction: the pack settles and loses water
        state.snowDensity = rho + 0.95 * h + 0.4 * (fluxes.snowmelt + fluxes.snowSublimation);
        if (conserving) {
            const double loss = std::max(0.0, std::min(CompactionLoss(state.snowDensity),
                                                       state.snowSwe));
            state.snowSwe -= loss;
            fluxes.compactionWater = loss;
        } else {
            state.snowSwe = state.snowSwe - CompactionLoss(state.snowDensity);
        }
    } else if (day >= 90 && day <= 300) {
        // density unchanged
    } else if (freshSnow && day < 90) {
        state.snowDensity = (rho + 110.0) / 2.0;
    } else if (freshSnow && day > 300) {
        state.snowDensity = (rho + 35.0) / 2.0;
    } else {
        state.snowDensity = rho + 1.2 * h;
    }

    if (state.snowDensity > 0.0) {
        const float depth = static_cast<float>(state.snowSwe * 1000.0 / state.snowDensity);
        state.snowDepth = depth < 0.0f ? 0.0 : static_cast<double>(depth);
    } else {
        state.snowDepth = 0.0;
    }
}

}  // namespace ostrel
