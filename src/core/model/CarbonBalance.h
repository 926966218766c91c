// The run's carbon balance: per day, basin means over the active pixels (mask and land cover
// both non-zero) of the carbon that enters the pixel's pools (the day's NPP), the carbon that
// leaves them (heterotrophic respiration) and the change of every pool the soil phase
// carries, and what is left when they are set against each other. Figures are in the unit of
// Daily_NPP (g C/m2, with the project's NPP factor), taken line by line from the rows the soil
// phase reads and writes (model/LineBalance.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/LineBalance.h"
#include "model/SoilPhaseRasters.h"
#include "project/PixelRecords.h"
#include "project/ProjectSettings.h"

namespace ostrel {

// The columns of carbonbalance.csv after the day and the pixel count, in this order.
enum CarbonTerm : int {
    kCbNpp,
    kCbRespiration,        // heterotrophic, as the soil phase writes it to Daily_Rh
    kCbDeltaWood,
    kCbDeltaCoarseRoot,
    kCbDeltaLeaf,
    kCbDeltaFineRoot,
    kCbDeltaCoarseDebris,  // cd
    kCbDeltaSurfaceLitter, // ssd + smd
    kCbDeltaRootLitter,    // fsd + fmd
    kCbDeltaMicrobes,      // sm + m
    kCbDeltaSlow,          // s
    kCbDeltaPassive,       // p
    kCbResidual,
    kCarbonTerms
};

extern const std::array<const char*, kCarbonTerms> kCarbonTermNames;

constexpr const char* kCarbonBalanceFileName = "carbonbalance.csv";

using CarbonBalanceDay = BalanceDay<kCarbonTerms>;

class CarbonBalance : public LineBalance<kCarbonTerms> {
public:
    // The soil phase's line: the NPP row it read, the respiration row it wrote and the pools
    // of the records of day d-1 and day d.
    void AddSoilLine(int line, int pixels, const SoilLineView& view, const SoilState* before,
                     const SoilState* after);
    void CloseDay(int day);
};

// NPP - respiration - every pool's change.
double CarbonResidual(const std::array<double, kCarbonTerms>& mean);

std::string CarbonBalancePath(const ProjectSettings& settings);
std::string CarbonBalancePartPath(const ProjectSettings& settings, int rank);

std::optional<std::vector<CarbonBalanceDay>> ReadCarbonBalanceCsv(std::istream& in);
// See WriteBalanceFile.
std::optional<std::string> WriteCarbonBalanceFile(const ProjectSettings& settings,
                                                  const std::vector<CarbonBalanceDay>& days,
                                                  int firstDay);

}  // namespace ostrel
