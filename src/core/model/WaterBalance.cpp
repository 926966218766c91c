/*
 * Accumulates the daily water balance. Allocate sizes one slot per line and caches the porosity of
 * each texture row and the pixel area. AddCanopyLine and AddSoilLine add each active pixel's terms
 * of one line in mm, and CloseDay combines the lines through LineBalance with WaterResidual. The
 * days go to waterbalance.csv, and come back from it, through the shared balance CSV routines with
 * kWaterTermNames as the columns. Allocate must run before any soil line, since AddSoilLine
 * indexes the porosity it caches.
 */
#include "model/WaterBalance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "project/CompletedDays.h"
#include "project/PathRoutines.h"
#include "project/SentinelValues.h"
#include "project/SoilTextureClass.h"
#include "project/TargetFile.h"

namespace ostrel {

// The order must match WaterTerm, because columns are written and read by enum index.
const std::array<const char*, kWaterTerms> kWaterTermNames = {
    "precipitation",
    "base_flow",
    "interception_evaporation",
    "interception_sublimation",
    "snow_sublimation",
    "transpiration_unsaturated",
    "transpiration_saturated",
    "understory_transpiration",
    "moss_transpiration",
    "soil_evaporation",
    "surface_runoff",
    "delta_swe",
    "delta_pond",
    "delta_column_water",
    "delta_unsaturated_storage",
    "delta_saturation_deficit",
    "lateral_internal_loss",
    "unmet_demand",
    "residual"};

namespace {

// The canopy's water fluxes are written in mm/day; the soil's rows and stores are in m.
constexpr double kMetresToMm = 1000.0;

}  // namespace

// Clamps the water table into 0..maxDepthZ, so the saturated pore column is never negative or
// deeper than the profile, then adds any water standing above the surface. For example,
// unsatStorage 0.1, porosity 0.4, maxDepthZ 2 and waterTable 0.5 give 0.1 + 0.4 x 1.5 = 0.7 m. A
// waterTable of -0.2 gives 0.1 + 0.8 + 0.2 = 1.1 m.
double ColumnWater(const SoilState& soil, float porosity) {
    const double z = soil.waterTable;
    const double zMax = soil.maxDepthZ;
    const double saturatedFrom = std::min(std::max(z, 0.0), zMax);
    return soil.unsatStorage + static_cast<double>(porosity) * (zMax - saturatedFrom) +
           std::max(0.0, -z);
}

void WaterBalance::Allocate(const ProjectSettings& settings) {
    LineBalance::Allocate(settings.lines);
    m_porosity.clear();
    for (const SoilTextureRow& row : settings.soilTextures)
        m_porosity.push_back(static_cast<float>(row.porosity));
    // The pixel area in m2, used to turn lateral inflow into a depth over the pixel.
    m_pixelArea = static_cast<double>(settings.horzResolution) * settings.vertResolution;
}

void WaterBalance::AddCanopyLine(int line, int pixels, const CanopyLineView& v,
                                 const CanopyBookRows& rows) {
    Line& slot = Slot(line);
    const float* const* water = v.canopyWater;
    for (int i = 0; i < pixels; ++i) {
        // Only pixels with both mask and land cover non-zero count. The pixel count is kept here
        // only, and the soil line adds terms for the same pixels.
        if (!IsActivePixel(v.landCover[i], v.mask[i])) continue;
        ++slot.pixels;
        auto& s = slot.sum;
        // An active pixel on an elevation void has the climate fill instead of a value: the
        // canopy step takes its climate as 0, so does the balance.
        const int16_t precip = v.climate[kPrecip][i];
        // Precipitation is int16 tenths of mm, so 25 adds 2.5 mm; the no-data fill adds nothing.
        if (precip != kClimateNoData) s[kWbPrecipitation] += 0.1 * precip;  // int16 tenths of mm
        s[kWbInterceptionEvaporation] += water[0][i];
        s[kWbInterceptionSublimation] += rows.interceptionSublimation[i];
        s[kWbSnowSublimation] += rows.snowSublimation[i];
        s[kWbTranspirationUnsat] += water[1][i];
        s[kWbTranspirationSat] += water[2][i];
        s[kWbUnderstoryTranspiration] += water[4][i];
        s[kWbMossTranspiration] += water[5][i];
        s[kWbSoilEvaporation] += water[6][i];
        // The snow water equivalent is in m, so its change is scaled to mm like the soil terms.
        s[kWbDeltaSwe] += kMetresToMm * (static_cast<double>(v.snow[kSnowSwe][i]) -
                                         static_cast<double>(v.snowBefore[kSnowSwe][i]));
    }
}

void WaterBalance::AddSoilLine(int line, int pixels, const SoilLineView& v,
                               const SoilState* before, const SoilState* after,
                               const SoilBookRows& rows) {
    Line& slot = Slot(line);
    for (int i = 0; i < pixels; ++i) {
        if (!IsActivePixel(v.landCover[i], v.mask[i])) continue;
        auto& s = slot.sum;
        // Soil rows are in m; for example, 0.002 m of runoff adds 2 mm.
        s[kWbSurfaceRunoff] += kMetresToMm * v.out[kRunoffRow][i];
        // Where the lateral flow computed no exchange (no water-table elevation) its rows hold
        // fills, and the vertical soil water step takes no base flow.
        const float baseflow = v.out[kBaseflowRow][i];
        if (baseflow != kBaseflowFill) s[kWbBaseFlow] += kMetresToMm * baseflow;
        const float inflow = v.out[kInflowRow][i];
        // Inflow divided by the pixel area gives the depth that arrived, and the inactive-cell
        // fill counts as zero. The internal loss is what left towards active cells less what
        // arrived here.
        const double counted = inflow == kInactiveSoilFill ? 0.0 : inflow / m_pixelArea;
        s[kWbLateralInternalLoss] +=
            kMetresToMm * (static_cast<double>(rows.lateralToActive[i]) - counted);
        s[kWbUnmetDemand] += kMetresToMm * rows.unmetDemand[i];
        const SoilState& b = before[i];
        const SoilState& a = after[i];
        // Porosity comes from the texture's class row in the table cached by Allocate, as the soil
        // water step takes it.
        const float porosity = m_porosity[static_cast<std::size_t>(TextureClassRow(v.texture[i]))];
        s[kWbDeltaPond] += kMetresToMm * (static_cast<double>(a.pondWater) - b.pondWater);
        // Column water is compared at the same porosity on both days, so only changes of storage
        // and water table show.
        s[kWbDeltaColumnWater] += kMetresToMm * (ColumnWater(a, porosity) - ColumnWater(b, porosity));
        s[kWbDeltaUnsat] += kMetresToMm * (static_cast<double>(a.unsatStorage) - b.unsatStorage);
        s[kWbDeltaSatDeficit] +=
            kMetresToMm * (static_cast<double>(a.satDeficit) - b.satDeficit);
    }
}

// Inputs are precipitation and base flow. Outputs are the terms from interception evaporation to
// surface runoff, less the unmet demand. Stores are snow, pond and column water. The informational
// terms never enter. For example, 5 mm in, 3 mm out and 1.5 mm stored leave 0.5 mm.
double WaterResidual(const std::array<double, kWaterTerms>& m) {
    const double in = m[kWbPrecipitation] + m[kWbBaseFlow];
    // The canopy rasters give what the plants and the ground asked for; where the soil column
    // could not give all of it, the part it could not give never left.
    double out = -m[kWbUnmetDemand];
    // Relies on the output terms being contiguous in WaterTerm from kWbInterceptionEvaporation to
    // kWbSurfaceRunoff.
    for (int k = kWbInterceptionEvaporation; k <= kWbSurfaceRunoff; ++k) out += m[k];
    const double stored = m[kWbDeltaSwe] + m[kWbDeltaPond] + m[kWbDeltaColumnWater];
    return in - out - stored;
}

void WaterBalance::CloseDay(int day) { LineBalance::CloseDay(day, WaterResidual); }

// One hidden file per rank, so ranks never write the same part.
std::string WaterBalancePartPath(const ProjectSettings& settings, int rank) {
    return JoinPath(PathField(settings.outputDir),
                    ".waterbalance-rank" + std::to_string(rank) + ".part");
}

std::string WaterBalancePath(const ProjectSettings& settings) {
    return JoinPath(PathField(settings.outputDir), kWaterBalanceFileName);
}

void WriteWaterBalanceCsv(std::ostream& out, const std::vector<WaterBalanceDay>& days) {
    WriteBalanceCsv<kWaterTerms>(out, kWaterTermNames, days);
}

std::optional<std::vector<WaterBalanceDay>> ReadWaterBalanceCsv(std::istream& in) {
    return ReadBalanceCsv<kWaterTerms>(in, kWaterTermNames);
}

std::optional<std::string> WriteWaterBalanceFile(const ProjectSettings& settings,
                                                 const std::vector<WaterBalanceDay>& days,
                                                 int firstDay, bool* earlierRowsLost) {
    return WriteBalanceFile<kWaterTerms>(WaterBalancePath(settings), kWaterTermNames, days,
                                         firstDay, earlierRowsLost);
}

}  // namespace ostrel
