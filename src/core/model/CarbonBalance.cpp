/*
 * Keeps the daily carbon balance of the soil phase. AddSoilLine adds each active pixel's NPP,
 * heterotrophic respiration and the change of every biomass and soil carbon pool into its line's
 * sums. CloseDay then closes the day with the residual that CarbonResidual derives. The CSV reader
 * and writer use kCarbonTermNames as their columns, and CarbonBalancePartPath names a separate
 * part file for each rank.
 */
#include "model/CarbonBalance.h"

#include "project/PathRoutines.h"

namespace ostrel {

// Column names in term-index order, with the residual as the last column.
const std::array<const char*, kCarbonTerms> kCarbonTermNames = {
    "npp",        "heterotrophic_respiration", "delta_wood",           "delta_coarse_root",
    "delta_leaf", "delta_fine_root",           "delta_coarse_debris",  "delta_surface_litter",
    "delta_root_litter", "delta_microbes",     "delta_slow",           "delta_passive",
    "residual"};

namespace {

// SoilState::soilCarbon order: cd, ssd, smd, fmd, fsd, m, s, p, sm.
constexpr int kPoolTerm[9] = {kCbDeltaCoarseDebris, kCbDeltaSurfaceLitter, kCbDeltaSurfaceLitter,
                              kCbDeltaRootLitter,   kCbDeltaRootLitter,    kCbDeltaMicrobes,
                              kCbDeltaSlow,         kCbDeltaPassive,       kCbDeltaMicrobes};
// The four biomass entries in order: wood, coarse root, leaf, fine root.
constexpr int kBiomassTerm[4] = {kCbDeltaWood, kCbDeltaCoarseRoot, kCbDeltaLeaf, kCbDeltaFineRoot};

}  // namespace

void CarbonBalance::AddSoilLine(int line, int pixels, const SoilLineView& v,
                                const SoilState* before, const SoilState* after) {
    Line& slot = Slot(line);
    for (int i = 0; i < pixels; ++i) {
        if (!IsActivePixel(v.landCover[i], v.mask[i])) continue;
        ++slot.pixels;
        auto& s = slot.sum;
        const double npp = v.npp[i];
        s[kCbNpp] += npp;
        s[kCbRespiration] += v.out[kRhRow][i];
        const SoilState& b = before[i];
        const SoilState& a = after[i];
        for (int k = 0; k < 4; ++k)
            s[kBiomassTerm[k]] += static_cast<double>(a.biomass[k]) - b.biomass[k];
        // Several pools share one term: both surface litter pools, both root litter pools and the
        // two microbial pools each add into a single delta.
        for (int k = 0; k < 9; ++k)
            s[kPoolTerm[k]] += static_cast<double>(a.soilCarbon[k]) - b.soilCarbon[k];
    }
}

double CarbonResidual(const std::array<double, kCarbonTerms>& m) {
    double stored = 0;
    // This relies on the delta terms running contiguously from wood to passive. For example, NPP
    // 10, respiration 3 and stored changes summing to 6 leave a residual of 1.
    for (int k = kCbDeltaWood; k <= kCbDeltaPassive; ++k) stored += m[k];
    return m[kCbNpp] - m[kCbRespiration] - stored;
}

void CarbonBalance::CloseDay(int day) { LineBalance::CloseDay(day, CarbonResidual); }

std::string CarbonBalancePath(const ProjectSettings& settings) {
    return JoinPath(PathField(settings.outputDir), kCarbonBalanceFileName);
}

std::string CarbonBalancePartPath(const ProjectSettings& settings, int rank) {
    // Rank 2, for example, writes ".carbonbalance-rank2.part" in the output directory.
    return JoinPath(PathField(settings.outputDir),
                    ".carbonbalance-rank" + std::to_string(rank) + ".part");
}

std::optional<std::vector<CarbonBalanceDay>> ReadCarbonBalanceCsv(std::istream& in) {
    return ReadBalanceCsv<kCarbonTerms>(in, kCarbonTermNames);
}

std::optional<std::string> WriteCarbonBalanceFile(const ProjectSettings& settings,
                                                  const std::vector<CarbonBalanceDay>& days,
                                                  int firstDay) {
    return WriteBalanceFile<kCarbonTerms>(CarbonBalancePath(settings), kCarbonTermNames, days,
                                          firstDay);
}

}  // namespace ostrel
