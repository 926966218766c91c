// The run's water balance: per day, basin means over the active pixels (mask and land cover
// both non-zero) of every water flux and storage change the day's rasters carry, in mm of
// water, and what is left when the inputs, outputs and storage changes are set against each
// other. The sums are taken from the very rows the phases write, line by line
// (model/LineBalance.h), so the figures do not depend on the number of workers.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "bands/LineBand.h"
#include "model/CanopyPhaseRasters.h"
#include "model/LineBalance.h"
#include "model/SoilPhaseRasters.h"
#include "project/PixelRecords.h"
#include "project/ProjectSettings.h"

namespace ostrel {

// The columns of waterbalance.csv after the day and the pixel count, in this order: the
// inputs, the outputs, the storage changes that the residual sets against them, then figures
// shown for information only, and the residual last. Fluxes are mm/day; the storage changes
// are end of day minus day before, in mm.
enum WaterTerm : int {
    kWbPrecipitation,
    kWbBaseFlow,  // net lateral inflow, positive when water arrives
    kWbInterceptionEvaporation,
    kWbInterceptionSublimation,
    kWbSnowSublimation,
    kWbTranspirationUnsat,
    kWbTranspirationSat,
    kWbUnderstoryTranspiration,
    kWbMossTranspiration,
    kWbSoilEvaporation,
    kWbSurfaceRunoff,
    kWbDeltaSwe,
    kWbDeltaPond,
    kWbDeltaColumnWater,  // the soil column's whole water, unsaturated and saturated zone
    // For information, not in the residual: the two stores that make up the column water
    // (the deficit is a missing storage: its rise is water lost), the lateral outflow that
    // left a pixel towards an active one without arriving there, and the demand the soil
    // column could not meet.
    kWbDeltaUnsat,
    kWbDeltaSatDeficit,
    kWbLateralInternalLoss,
    kWbUnmetDemand,
    kWbResidual,
    kWaterTerms
};

// Column names, in WaterTerm order.
extern const std::array<const char*, kWaterTerms> kWaterTermNames;

constexpr const char* kWaterBalanceFileName = "waterbalance.csv";
constexpr double kDefaultBalanceTolerance = 1e-3;  // mm/day

using WaterBalanceDay = BalanceDay<kWaterTerms>;

// Terms of a canopy line that no raster holds (mm/day per pixel): the sublimation of
// intercepted snow and the sublimation of the snowpack.
struct CanopyBookRows {
    const float* interceptionSublimation = nullptr;
    const float* snowSublimation = nullptr;
};

// Terms of a soil line that no raster holds (m/day per pixel): the demand the column could
// not meet, and the lateral outflow towards active cells (m of water over the pixel's area).
struct SoilBookRows {
    const float* unmetDemand = nullptr;
    const float* lateralToActive = nullptr;
};

// The water a soil column holds (m): the unsaturated storage, the pores of the saturated zone
// between the water table (at most the profile depth) and the bottom of the profile, and any
// water standing above the surface (a negative water table).
double ColumnWater(const SoilState& soil, float porosity);

// The line sums are in mm (not yet divided by the pixel count); the canopy phase counts the
// line's active pixels, the soil phase sees the same ones.
class WaterBalance : public LineBalance<kWaterTerms> {
public:
    // One slot per line of the project's grid; keeps the porosity of every texture class row
    // and the area of a pixel for the soil lines.
    void Allocate(const ProjectSettings& settings);
    // The canopy phase's share of `line`: precipitation, the canopy's water fluxes and the
    // change of the snow water equivalent, from the line's rows as read and written.
    void AddCanopyLine(int line, int pixels, const CanopyLineView& view,
                       const CanopyBookRows& rows);
    // The soil phase's share: runoff, base flow and the change of the soil's water stores
    // between the records of day d-1 and day d.
    void AddSoilLine(int line, int pixels, const SoilLineView& view, const SoilState* before,
                     const SoilState* after, const SoilBookRows& rows);
    // Adds the day's lines in line order, appends the day and clears the slots.
    void CloseDay(int day);

private:
    std::vector<float> m_porosity;  // by texture class row, as the soil water step takes it
    double m_pixelArea = 1.0;       // m2
};

// The residual of one day (mm): precipitation and base flow, less every evaporation,
// sublimation and transpiration, the surface runoff and the changes of snow, pond and column
// water; each amount of water counts once.
double WaterResidual(const std::array<double, kWaterTerms>& mean);

// waterbalance.csv: a header, then one row per day; numbers with 9 decimals.
void WriteWaterBalanceCsv(std::ostream& out, const std::vector<WaterBalanceDay>& days);
// The file in the project's output directory; a resumed run keeps the rows of the days
// before `firstDay` that an earlier run wrote. The reason when it cannot be written.
// `earlierRowsLost` (when given) is set when the file holds rows that cannot be kept: an
// earlier version's columns, or a damaged file.
std::optional<std::string> WriteWaterBalanceFile(const ProjectSettings& settings,
                                                 const std::vector<WaterBalanceDay>& days,
                                                 int firstDay, bool* earlierRowsLost = nullptr);
std::string WaterBalancePath(const ProjectSettings& settings);
// The part file of rank `rank`'s band of a distributed run, in the output directory.
std::string WaterBalancePartPath(const ProjectSettings& settings, int rank);

// The rows of a waterbalance.csv; nothing when the file is missing or malformed, or has the
// columns of an earlier version of the file.
std::optional<std::vector<WaterBalanceDay>> ReadWaterBalanceCsv(std::istream& in);

}  // namespace ostrel
