// The day's vertical soil water under rules that move every drop from one store into another.
//
// The column of a pixel holds W = U + porosity (Zmax - z) for a water table 0 <= z <= Zmax
// (the unsaturated storage plus the filled pores below the table), and a depth -z of standing
// water when z < 0. Every branch below changes W by exactly
//     input + base flow - (all transpiration + ground evaporation) - runoff + unmet demand,
// where runoff is the water that ends above the surface and unmet demand the part of a
// loss that the column, emptied down to the profile's bottom, could not give. Percolation
// and capillary rise only move water between U and the saturated zone.
//
// A falling water table leaves field-capacity water behind in the newly unsaturated layer
// (field capacity x the fall), the rest of its pore water is the loss that lowered it. Every
// excess is computed as a difference of storages (U - porosity z, U - fieldCapacity z), not
// as a ratio, so that the books close to float rounding.
#include <algorithm>

#include "processes/SoilColumnDay.h"

namespace ostrel {
namespace {

float PositivePart(float x) { return x > 0.0f ? x : 0.0f; }

struct Column {
    float depth;  // z, m below the surface
    float unsat;  // U, m of water
};

// A table below the profile's bottom draws what the missing saturated layer would have
// given, porosity x (z - Zmax), from the unsaturated zone; what that cannot give is unmet.
float HoldAtProfileBottom(Column& c, float porosity, float maxDepth) {
    if (!(c.depth > maxDepth)) return 0.0f;
    c.unsat = c.unsat - porosity * (c.depth - maxDepth);
    c.depth = maxDepth;
    if (c.unsat >= 0.0f) return 0.0f;
    const float shortfall = -c.unsat;
    c.unsat = 0.0f;
    return shortfall;
}

// The table has reached the surface with `surplus` = U - porosity z of the column: a surplus
// runs off; a deficit is a thin saturated-zone shortfall just below the surface.
void SettleAtSurface(Column& c, float surplus, float porosity, float& runoff) {
    if (surplus >= 0.0f) {
        runoff += surplus;
        c.depth = 0.0f;
    } else {
        c.depth = -surplus / porosity;
    }
    c.unsat = 0.0f;
}

// Water table at or above the surface: the day's net supply runs off, a net loss lowers the
// table and leaves field-capacity water above it.
float SurfaceTableDay(Column& c, const SoilRetention& soilClass, const ColumnWater& water,
                      float maxDepth, float& runoff) {
    const float porosity = soilClass.porosity;
    const float fieldCap = soilClass.fieldCapacity;
    const float lowering = c.depth - water.baseflow + water.loss - water.input;
    if (lowering < 0.0f) {
        runoff += -lowering;
        c.depth = 0.0f;
        c.unsat = 0.0f;
        return 0.0f;
    }
    c.depth = lowering / (porosity - fieldCap);
    c.unsat = fieldCap * c.depth;
    return HoldAtProfileBottom(c, porosity, maxDepth);
}

}  // namespace

ColumnDayResult ConservingColumnDay(SoilState& soil, const SoilRetention& soilClass,
                                    const ColumnWater& water, float& runoff) {
    const float porosity = soilClass.porosity;
    const float fieldCap = soilClass.fieldCapacity;
    const float maxDepth = soil.maxDepthZ;
    ColumnDayResult result;
    // The column ends at the profile's bottom: a table loaded below it (the initial water
    // table may lie deeper) starts the day there, with no water below to count.
    Column c{std::min(soil.waterTable, maxDepth), soil.unsatStorage};

    const auto finish = [&]() {
        soil.waterTable = c.depth;
        soil.unsatStorage = c.unsat;
        soil.satDeficit = PositivePart(porosity * c.depth - c.unsat);
        return result;
    };

    bool atSurface = c.depth <= 0.0f;
    if (!atSurface && c.unsat > fieldCap * c.depth) {
        // Wetter than field capacity: the excess drains to the table first and the day goes
        // on from there; a column holding more than its pores runs the rest off.
        const float excess = c.unsat - fieldCap * c.depth;
        const float drained = c.depth - excess / (porosity - fieldCap);
        if (drained > 0.0f) {
            c.depth = drained;
            c.unsat = fieldCap * drained;
        } else {
            runoff += c.unsat - porosity * c.depth;
            c.depth = 0.0f;
            c.unsat = 0.0f;
            atSurface = true;
        }
    }
    if (atSurface) {
        result.unmetDemand = SurfaceTableDay(c, soilClass, water, maxDepth, runoff);
        return finish();
    }

    const float deficit = PositivePart(porosity * c.depth - c.unsat);
    const float sat = c.unsat == 0.0f ? 0.0f : c.unsat / (porosity * c.depth);
    SoilState now = soil;  // the rates read the column as it stands after any drainage
    now.waterTable = c.depth;
    now.unsatStorage = c.unsat;
    const ColumnRates rates = ColumnRatesAt(now, sat, soilClass);
    const float rise = rates.rise;
    const float perc = rates.percolation;
    result.rise = rise;
    result.percolation = perc;

    const float wiltingStorage = soilClass.wiltingPoint * c.depth;
    const float available = c.unsat >= wiltingStorage ? c.unsat - wiltingStorage : 0.0f;
    // Net supply to the unsaturated zone, moss transpiration included.
    const float net = (water.input + rise) -
                      (water.transpUnsat + water.understory + water.groundEvap + water.moss + perc);
    // Water the saturated zone gives up besides the supply (a positive value lowers it).
    const float tableDraw = water.transpSat + rise - perc - water.baseflow;

    // drain: metres of water leaving the saturated zone; gain: what U takes with the move.
    float drain = 0.0f;
    float gain = 0.0f;
    if (net > 0.0f) {
        const float overflow = (net - tableDraw) - deficit;
        if (net > deficit && overflow >= 0.0f) {
            // The supply fills every pore of the column; the rest runs off.
            runoff += overflow;
            c = Column{0.0f, 0.0f};
            return finish();
        }
        // Wetting: percolation stays in the saturated zone it reached.
        c.unsat = c.unsat + net;
        drain = tableDraw;
    } else if (net <= 0.0f && available <= net) {
        // Nothing above the wilting point and nothing to take: U stays as it is.
        drain = water.transpSat + rise + net - perc - water.baseflow;
        gain = net;
    } else if (net <= 0.0f && available > net) {
        drain = tableDraw;
        gain = net;
    } else {
        // A supply that is not a number matches no case: the column stays as it stands.
        return finish();
    }

    // Moving the table. Rising (drain < 0), the unsaturated zone keeps its mean moisture
    // over a thinner layer and the rest of it joins the saturated zone; falling, the newly
    // unsaturated layer keeps field-capacity water.
    const Column entering = c;
    bool reachedSurface = false;
    float surplus = 0.0f;
    if (drain < 0.0f) {
        const float poreRoom = porosity - entering.unsat / entering.depth;
        if (poreRoom > 0.0f) {
            const float dz = drain / poreRoom;
            c.depth = entering.depth + dz;
            c.unsat = c.unsat * c.depth / entering.depth + gain;
            reachedSurface = c.depth <= 0.0f;
        } else {
            // The unsaturated zone is already full: any rise brings the table to the surface.
            reachedSurface = true;
        }
    } else {
        const float dz = drain / (porosity - fieldCap);
        c.depth = c.depth + dz;
        c.unsat = c.unsat + gain + fieldCap * dz;
    }
    if (reachedSurface) {
        // What the column holds against its pores, from the state before the move.
        surplus = (entering.unsat - porosity * entering.depth) + gain - drain;
    } else {
        if (c.unsat < 0.0f) {
            // The unsaturated zone gave more than it held: the saturated zone gives the rest.
            c.depth = c.depth - c.unsat / porosity;
            c.unsat = 0.0f;
        }
        if (c.unsat > fieldCap * c.depth) {
            const float drained = c.depth - (c.unsat - fieldCap * c.depth) / (porosity - fieldCap);
            if (drained <= 0.0f) {
                reachedSurface = true;
                surplus = c.unsat - porosity * c.depth;
            } else {
                c.depth = drained;
                c.unsat = fieldCap * drained;
            }
        }
    }
    if (reachedSurface) SettleAtSurface(c, surplus, porosity, runoff);
    result.unmetDemand = HoldAtProfileBottom(c, porosity, maxDepth);
    return finish();
}

}  // namespace ostrel
