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

// The columns of waterbalance.csv after the day and the pixel count, in this order. Fluxes
// are mm/day; the storage changes are end of day minus day before, in mm (the saturation
// deficit is a missing storage: its rise is water lost).
enum WaterTerm : int {
    kWbPrecipitation,
    kWbInterceptionEvaporation,
    kWbTranspirationUnsat,
    kWbTranspirationSat,
    kWbUnderstoryTranspiration,
    kWbMossTranspiration,
    kWbSoilEvaporation,
    kWbSurfaceRunoff,
    kWbBaseFlow,  // net lateral inflow, positive when water arrives
    kWbDeltaSwe,
    kWbDeltaPond,
    kWbDeltaUnsat,
    kWbDeltaSatDeficit,
    kWbResidual,
    kWaterTerms
};

// Column names, in WaterTerm order.
extern const std::array<const char*, kWaterTerms> kWaterTermNames;

constexpr const char* kWaterBalanceFileName = "waterbalance.csv";
constexpr double kDefaultBalanceTolerance = 0.1;  // mm/day

using WaterBalanceDay = BalanceDay<kWaterTerms>;

// Terms of a soil line that no raster holds (m/day per pixel): the demand the column could
// not meet, and the lateral outflow towards active cells (m of water over the pixel's area).
struct SoilBookRows {
    const float* unmetDemand = nullptr;
    const float* lateralToActive = nullptr;
};

// The line sums are in mm (not yet divided by the pixel count); the canopy phase counts the
// line's active pixels, the soil phase sees the same ones.
class WaterBalance : public LineBalance<kWaterTerms> {
public:
    // The canopy phase's share of `line`: precipitation, the canopy's water fluxes and the
    // change of the snow water equivalent, from the line's rows as read and written.
    void AddCanopyLine(int line, int pixels, const CanopyLineView& view);
    // The soil phase's share: runoff, base flow and the change of the soil's water stores
    // between the records of day d-1 and day d.
    void AddSoilLine(int line, int pixels, const SoilLineView& view, const SoilState* before,
                     const SoilState* after, const SoilBookRows& rows = {});
    // Adds the day's lines in line order, appends the day and clears the slots.
    void CloseDay(int day);
};

// The residual of one day: inputs minus outputs minus storage changes (mm).
double WaterResidual(const std::array<double, kWaterTerms>& mean);

// waterbalance.csv: a header, then one row per day; numbers with 9 decimals.
void WriteWaterBalanceCsv(std::ostream& out, const std::vector<WaterBalanceDay>& days);
// The file in the project's output directory; a resumed run keeps the rows of the days
// before `firstDay` that an earlier run wrote. The reason when it cannot be written.
std::optional<std::string> WriteWaterBalanceFile(const ProjectSettings& settings,
                                                 const std::vector<WaterBalanceDay>& days,
                                                 int firstDay);
std::string WaterBalancePath(const ProjectSettings& settings);
// The part file of rank `rank`'s band of a distributed run, in the output directory.
std::string WaterBalancePartPath(const ProjectSettings& settings, int rank);

// The rows of a waterbalance.csv; nothing when the file is missing or malformed.
std::optional<std::vector<WaterBalanceDay>> ReadWaterBalanceCsv(std::istream& in);

}  // namespace ostrel
