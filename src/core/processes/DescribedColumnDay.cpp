// The original rules of the day's vertical soil water, kept operation for operation so that a
// run under them reproduces earlier results bit for bit. They do not conserve water: standing
// water and saturation excess are dropped, the unsaturated zone gains (porosity - field
// capacity) per metre the water table falls, percolation returns to the unsaturated zone on
// wetting days, moss transpiration is taken from no store, negative storage is reset to 0,
// and the limits at the profile's bottom forgive any overdraft.
#include <algorithm>

#include "processes/SoilColumnDay.h"

namespace ostrel {
namespace {

float PositivePart(float x) { return x > 0.0f ? x : 0.0f; }

}  // namespace

ColumnDayResult DescribedColumnDay(SoilState& soil, const SoilRetention& soilClass,
                                   const ColumnWater& water, float& runoff) {
    const float porosity = soilClass.porosity;
    const float fieldCap = soilClass.fieldCapacity;
    const float wilting = soilClass.wiltingPoint;
    const float input = water.input;
    const float baseflow = water.baseflow;

    float deficit = soil.satDeficit;
    float unsat = soil.unsatStorage;
    float depth = soil.waterTable;
    const float maxDepth = soil.maxDepthZ;
    ColumnDayResult result;

    const float sat = (unsat == 0.0f || depth == 0.0f) ? 0.0f : unsat / (porosity * depth);

    if (depth <= 0.0f) {
        // Water table at or above the surface: standing water is not carried over; what the
        // day leaves above the surface runs off.
        depth = depth + PositivePart(-depth) - baseflow + water.loss - input;
        if (depth < 0.0f) {
            runoff += -depth;
            depth = 0.0f;
        }
        // A strong lateral outflow can lower the table by metres in one day; like every
        // other update it is held at the bottom of the soil profile. Below it the
        // transmissivity of the lateral flow turns negative and inflows become outflows.
        depth = std::min(depth, maxDepth);
        unsat = 0.0f;
        deficit = 0.0f;
    } else if (unsat > fieldCap * depth) {
        // Wetter than field capacity: only the excess drains to the water table today.
        const float excess = unsat - fieldCap * depth;
        depth = PositivePart(depth - excess / (porosity - fieldCap));
        unsat = PositivePart(fieldCap * depth);
    } else {
        deficit = PositivePart(porosity * depth - unsat);

        const ColumnRates rates = ColumnRatesAt(soil, sat, soilClass);
        const float rise = rates.rise;
        const float perc = rates.percolation;
        result.rise = rise;
        result.percolation = perc;

        const float wiltingStorage = wilting * depth;
        const float available = unsat >= wiltingStorage ? unsat - wiltingStorage : 0.0f;
        const float net =
            (input + rise) - (water.transpUnsat + water.understory + water.groundEvap + perc);

        // D: metres of water leaving the saturated zone (a positive D deepens the water
        // table); q: what the unsaturated zone gains with the move.
        bool moveTable = true;
        bool finalLimits = true;
        float drain = 0.0f;
        float gain = 0.0f;
        if (net > 0.0f && net > deficit) {
            // The column saturates; the supply above the deficit is not routed anywhere.
            depth = 0.0f;
            unsat = 0.0f;
            deficit = 0.0f;
            moveTable = false;
        } else if (net > 0.0f && net <= deficit) {
            unsat = unsat + net;
            drain = water.transpSat + rise - perc - baseflow;
            gain = perc;
        } else if (net <= 0.0f && available <= net) {
            unsat = wiltingStorage;
            drain = water.transpSat + rise + net - perc - baseflow;
            gain = net;
        } else if (net <= 0.0f && available > net) {
            drain = water.transpSat + rise - perc - baseflow;
            gain = net;
        } else {
            // A supply that is not a number matches no case: the state keeps its start.
            moveTable = false;
            finalLimits = false;
        }

        if (moveTable) {
            if (drain < 0.0f) {
                const float dz = drain / (porosity - unsat / depth);
                const float depthBefore = depth;
                depth = depthBefore + dz;
                unsat = unsat * depth / depthBefore + gain;
            } else {
                const float dz = drain / (porosity - fieldCap);
                depth = depth + dz;
                unsat = unsat + gain + (porosity - fieldCap) * dz;
            }
            unsat = PositivePart(unsat);
            if (depth > 0.0f && unsat > fieldCap * depth) {
                depth = depth - (unsat - fieldCap * depth) / (porosity - fieldCap);
                unsat = fieldCap * depth;
            }
        }

        if (finalLimits) {
            if (depth <= 0.0f) {
                depth = 0.0f;
                unsat = 0.0f;
                deficit = 0.0f;
            } else {
                deficit = PositivePart(porosity * depth - unsat);
                unsat = std::min(unsat, fieldCap * maxDepth);
                depth = std::min(depth, maxDepth);
            }
        }
    }

    soil.satDeficit = deficit;
    soil.unsatStorage = unsat;
    soil.waterTable = depth;
    return result;
}

}  // namespace ostrel
