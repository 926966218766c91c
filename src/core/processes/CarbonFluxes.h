// Gross and net primary production and maintenance respiration of one day.
#pragma once

#include <cstdint>

#include "processes/CanopyDayTerms.h"
#include "processes/CanopyRecords.h"
#include "project/PixelRecords.h"

namespace ostrel {

// Maintenance respiration (kg C/m2/day) of leaves, stems and roots.
struct MaintenanceRespiration {
    double leaf;
    double stem;
    double root;
};

// Respiration of one pixel by its vegetation class (a VegClass or kNoClass); each term is
// 0 when it is not positive. q1 and q2 are the leaf/stem and root temperature exponents.
MaintenanceRespiration ComputeMaintenanceRespiration(int vegClass,
                                                     const VegetationParameters& params,
                                                     const CanopyEnvironment& env,
                                                     const CanopyState& state, double q1,
                                                     double q2);

// Photosynthesis of the day (inside the growing window 95..330), GPP, maintenance
// respiration by class and NPP into `fluxes`; for forest classes also leafCarbonFromLai.
void ComputeCarbonFluxes(int day, int landCoverCode, const VegetationParameters& params,
                         CanopyFluxes& fluxes, CanopyState& state, const CanopyEnvironment& env,
                         const int32_t* landCoverRanges);
// The same with the pixel-day's shared terms already worked out.
void ComputeCarbonFluxes(int day, int landCoverCode, const VegetationParameters& params,
                         CanopyFluxes& fluxes, CanopyState& state, const CanopyEnvironment& env,
                         const int32_t* landCoverRanges, const CanopyDayTerms& terms);

}  // namespace ostrel
