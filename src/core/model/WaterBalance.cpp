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
#include "project/TargetFile.h"

namespace ostrel {

const std::array<const char*, kWaterTerms> kWaterTermNames = {
    "precipitation",       "interception_evaporation", "transpiration_unsaturated",
    "transpiration_saturated", "understory_transpiration", "moss_transpiration",
    "soil_evaporation",    "surface_runoff",           "base_flow",
    "delta_swe",           "delta_pond",               "delta_unsaturated_storage",
    "delta_saturation_deficit", "residual"};

namespace {

// The canopy's water fluxes are written in mm/day; the soil's rows and stores are in m.
constexpr double kMetresToMm = 1000.0;
// The base-flow row's fill for a pixel without a water-table elevation: no base flow.
constexpr float kBaseflowNoHead = -777.0f;

}  // namespace

void WaterBalance::AddCanopyLine(int line, int pixels, const CanopyLineView& v) {
    Line& slot = Slot(line);
    const float* const* water = v.canopyWater;
    for (int i = 0; i < pixels; ++i) {
        if (!IsActivePixel(v.landCover[i], v.mask[i])) continue;
        ++slot.pixels;
        auto& s = slot.sum;
        s[kWbPrecipitation] += 0.1 * v.climate[kPrecip][i];  // int16 tenths of mm
        s[kWbInterceptionEvaporation] += water[0][i];
        s[kWbTranspirationUnsat] += water[1][i];
        s[kWbTranspirationSat] += water[2][i];
        s[kWbUnderstoryTranspiration] += water[4][i];
        s[kWbMossTranspiration] += water[5][i];
        s[kWbSoilEvaporation] += water[6][i];
        s[kWbDeltaSwe] += kMetresToMm * (static_cast<double>(v.snow[kSnowSwe][i]) -
                                         static_cast<double>(v.snowBefore[kSnowSwe][i]));
    }
}

void WaterBalance::AddSoilLine(int line, int pixels, const SoilLineView& v,
                               const SoilState* before, const SoilState* after,
                               const SoilBookRows&) {
    Line& slot = Slot(line);
    for (int i = 0; i < pixels; ++i) {
        if (!IsActivePixel(v.landCover[i], v.mask[i])) continue;
        auto& s = slot.sum;
        const float baseflow = v.out[kBaseflowRow][i];
        s[kWbSurfaceRunoff] += kMetresToMm * v.out[kRunoffRow][i];
        if (baseflow != kBaseflowNoHead) s[kWbBaseFlow] += kMetresToMm * baseflow;
        const SoilState& b = before[i];
        const SoilState& a = after[i];
        s[kWbDeltaPond] += kMetresToMm * (static_cast<double>(a.pondWater) - b.pondWater);
        s[kWbDeltaUnsat] += kMetresToMm * (static_cast<double>(a.unsatStorage) - b.unsatStorage);
        s[kWbDeltaSatDeficit] +=
            kMetresToMm * (static_cast<double>(a.satDeficit) - b.satDeficit);
    }
}

double WaterResidual(const std::array<double, kWaterTerms>& m) {
    const double in = m[kWbPrecipitation] + m[kWbBaseFlow];
    const double out = m[kWbInterceptionEvaporation] + m[kWbTranspirationUnsat] +
                       m[kWbTranspirationSat] + m[kWbUnderstoryTranspiration] +
                       m[kWbMossTranspiration] + m[kWbSoilEvaporation] + m[kWbSurfaceRunoff];
    const double stored =
        m[kWbDeltaSwe] + m[kWbDeltaPond] + m[kWbDeltaUnsat] - m[kWbDeltaSatDeficit];
    return in - out - stored;
}

void WaterBalance::CloseDay(int day) { LineBalance::CloseDay(day, WaterResidual); }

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
                                                 int firstDay) {
    return WriteBalanceFile<kWaterTerms>(WaterBalancePath(settings), kWaterTermNames, days,
                                         firstDay);
}

}  // namespace ostrel
