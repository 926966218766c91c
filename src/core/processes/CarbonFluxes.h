// Gross and net primary production and maintenance respiration of one day.
#pragma once

#include <cstdint>

#include "processes/CanopyDayTerms.h"
#include "processes/CanopyRecords.h"
#include "processes/Photosynthesis.h"
#include "processes/PureCallMemo.h"
#include "project/PixelRecords.h"

namespace ostrel {

// Maintenance respiration (kg C/m2/day) of leaves, stems and roots.
struct MaintenanceRespiration {
    double leaf;
    double stem;
    double root;
};

// The Q10 factors of leaf, stem and root respiration: leafQ10^q1, stemQ10^q1, rootQ10^q2.
struct Q10Factors {
    double leaf, stem, root;
};
Q10Factors RespirationQ10Factors(double leafQ10, double stemQ10, double rootQ10, double q1,
                                 double q2);
using RespirationQ10Memo = PureCallMemo<&RespirationQ10Factors>;

// The terms of the carbon fluxes kept from the pixel before (a worker's own).
struct CarbonFluxMemos {
    PhotosynthesisMemos photosynthesis;
    RespirationQ10Memo respirationQ10;
};

// Respiration of one pixel by its vegetation class (a VegClass or kNoClass); each term is
// 0 when it is not positive. q1 and q2 are the leaf/stem and root temperature exponents.
MaintenanceRespiration ComputeMaintenanceRespiration(int vegClass,
                                                     const VegetationParameters& params,
                                                     const CanopyEnvironment& env,
                                                     const CanopyState& state, double q1,
                                                     double q2, RespirationQ10Memo& q10Memo);

// Photosynthesis of the day (inside the growing window 95..330), GPP, maintenance
// respiration by class and NPP into `fluxes`; for forest classes also leafCarbonFromLai.
// `terms` are the pixel-day's shared terms (MakeCanopyDayTerms).
void ComputeCarbonFluxes(int day, const VegetationParameters& params, CanopyFluxes& fluxes,
                         CanopyState& state, const CanopyEnvironment& env, int canopyClass,
                         const CanopyDayTerms& terms, CarbonFluxMemos& memos);

}  // namespace ostrel
