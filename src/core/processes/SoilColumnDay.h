// One active pixel's day of vertical soil water, as ComputeVerticalSoilWater hands it to the
// water rules of the run: the soil's water retention, the day's water and the column's
// outcome. Both rule sets compute in single precision.
#pragma once

#include "project/PixelRecords.h"

namespace ostrel {

// Water retention of the pixel's texture class (m3/m3).
struct SoilRetention {
    float porosity;
    float fieldCapacity;
    float wiltingPoint;
};

// The day's water of one pixel (m/day).
struct ColumnWater {
    float input;     // water reaching the ground
    float baseflow;  // net lateral inflow, positive when water arrives
    float loss;      // every transpiration and the ground evaporation together
    float transpUnsat;
    float transpSat;
    float understory;
    float moss;
    float groundEvap;
};

// What the day leaves besides the column's state (m/day).
struct ColumnDayResult {
    float rise = 0.0f;
    float percolation = 0.0f;
    float unmetDemand = 0.0f;  // water the column could not give
};

// Percolation and capillary rise of the column as `soil` holds it (its unsatStorage and
// waterTable), at relative saturation `saturation`: the rate functions with their limits
// (a percolation rate that is negative or not a number is none; a rise is at most what
// brings the unsaturated zone to field capacity).
struct ColumnRates {
    float rise = 0.0f;
    float percolation = 0.0f;
};
ColumnRates ColumnRatesAt(const SoilState& soil, float saturation, const SoilRetention& soilClass);

// The original rules, leaks included. Updates waterTable, unsatStorage and satDeficit of
// `soil`; adds surface runoff to `runoff`.
ColumnDayResult DescribedColumnDay(SoilState& soil, const SoilRetention& soilClass,
                                   const ColumnWater& water, float& runoff);

// The rules under which the column water U + porosity (Zmax - z) (+ any water standing
// above the surface) changes by exactly the day's input, base flow and unmet demand less
// its losses and runoff. Same in-out as DescribedColumnDay.
ColumnDayResult ConservingColumnDay(SoilState& soil, const SoilRetention& soilClass,
                                    const ColumnWater& water, float& runoff);

}  // namespace ostrel
