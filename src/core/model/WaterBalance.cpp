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

void WaterBalance::Allocate(int lines) {
    m_lines.assign(static_cast<std::size_t>(lines), WaterBalanceLine{});
    m_days.clear();
}

void WaterBalance::AddCanopyLine(int line, int pixels, const CanopyLineView& v) {
    WaterBalanceLine& slot = m_lines[static_cast<std::size_t>(line)];
    const float* const* water = v.canopyWater;
    for (int i = 0; i < pixels; ++i) {
        if (!IsActivePixel(v.landCover[i], v.mask[i])) continue;
        ++slot.canopyPixels;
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
                               const SoilState* before, const SoilState* after) {
    WaterBalanceLine& slot = m_lines[static_cast<std::size_t>(line)];
    for (int i = 0; i < pixels; ++i) {
        if (!IsActivePixel(v.landCover[i], v.mask[i])) continue;
        ++slot.soilPixels;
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

void WaterBalance::CloseDay(int day) {
    WaterBalanceDay result;
    result.day = day;
    std::array<double, kWaterTerms> sum{};
    for (WaterBalanceLine& line : m_lines) {
        for (int k = 0; k < kWaterTerms; ++k) sum[k] += line.sum[k];
        // Both phases see the same active pixels; the canopy's count is the day's.
        result.pixels += line.canopyPixels;
        line = WaterBalanceLine{};
    }
    if (result.pixels > 0)
        for (int k = 0; k < kWaterTerms; ++k)
            result.mean[k] = sum[k] / static_cast<double>(result.pixels);
    result.mean[kWbResidual] = WaterResidual(result.mean);
    m_days.push_back(result);
}

std::optional<std::string> WaterBalance::WriteBandPart(const std::string& path,
                                                      const LineBand& band) {
    const auto* first = reinterpret_cast<const char*>(m_lines.data() + band.first);
    auto failed = WriteTargetFile(
        path, std::string_view(first, sizeof(WaterBalanceLine) * static_cast<std::size_t>(band.count)));
    std::fill_n(m_lines.begin() + band.first, band.count, WaterBalanceLine{});
    return failed;
}

std::optional<std::string> WaterBalance::TakeBandPart(const std::string& path,
                                                     const LineBand& band) {
    std::ifstream in(path, std::ios::binary);
    const std::size_t bytes = sizeof(WaterBalanceLine) * static_cast<std::size_t>(band.count);
    std::vector<WaterBalanceLine> part(static_cast<std::size_t>(band.count));
    if (!in || !in.read(reinterpret_cast<char*>(part.data()), static_cast<std::streamsize>(bytes)))
        return "cannot read the water balance of lines " + std::to_string(band.first + 1) + ".." +
               std::to_string(band.End()) + " from " + path;
    in.close();
    std::remove(path.c_str());
    std::copy(part.begin(), part.end(), m_lines.begin() + band.first);
    return std::nullopt;
}

std::string WaterBalancePartPath(const ProjectSettings& settings, int rank) {
    return JoinPath(PathField(settings.outputDir),
                    ".waterbalance-rank" + std::to_string(rank) + ".part");
}

std::string WaterBalancePath(const ProjectSettings& settings) {
    return JoinPath(PathField(settings.outputDir), kWaterBalanceFileName);
}

void WriteWaterBalanceCsv(std::ostream& out, const std::vector<WaterBalanceDay>& days) {
    out << "day,pixels";
    for (const char* name : kWaterTermNames) out << ',' << name;
    out << '\n';
    char number[64];
    for (const WaterBalanceDay& d : days) {
        out << d.day << ',' << d.pixels;
        for (double value : d.mean) {
            // -0.000000000 and 0.000000000 are one figure.
            std::snprintf(number, sizeof number, "%.9f", value == 0.0 ? 0.0 : value);
            if (std::string(number).find_first_not_of("-0.") == std::string::npos)
                std::snprintf(number, sizeof number, "%.9f", 0.0);
            out << ',' << number;
        }
        out << '\n';
    }
}

std::optional<std::vector<WaterBalanceDay>> ReadWaterBalanceCsv(std::istream& in) {
    std::string line;
    if (!std::getline(in, line) || line.rfind("day,pixels,", 0) != 0) return std::nullopt;
    std::vector<WaterBalanceDay> days;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        WaterBalanceDay d;
        char comma = 0;
        if (!(fields >> d.day >> comma >> d.pixels)) return std::nullopt;
        for (double& value : d.mean)
            if (!(fields >> comma >> value) || comma != ',') return std::nullopt;
        days.push_back(d);
    }
    return days;
}

std::optional<std::string> WriteWaterBalanceFile(const ProjectSettings& settings,
                                                 const std::vector<WaterBalanceDay>& days,
                                                 int firstDay) {
    std::vector<WaterBalanceDay> rows;
    if (firstDay > 0) {
        std::ifstream earlier(WaterBalancePath(settings));
        if (earlier) {
            if (auto kept = ReadWaterBalanceCsv(earlier))
                for (const WaterBalanceDay& d : *kept)
                    if (d.day < firstDay) rows.push_back(d);
        }
    }
    rows.insert(rows.end(), days.begin(), days.end());
    std::ostringstream text;
    WriteWaterBalanceCsv(text, rows);
    return WriteTargetFile(WaterBalancePath(settings), text.str());
}

}  // namespace ostrel
