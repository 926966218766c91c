/*
 * Builds one pixel-day's shared canopy terms: Penman-Monteith air terms of the day temperature via
 * the caller's memo, and the saturated root fraction and moss polynomial from the water table.
 */
#include "processes/CanopyDayTerms.h"

#include "processes/MossLayer.h"
#include "processes/RootDistribution.h"

namespace ostrel {

CanopyDayTerms MakeCanopyDayTerms(const VegetationParameters& params, const CanopyState& state,
                                  const CanopyEnvironment& env, PenmanMonteithAirMemo& airMemo) {
    CanopyDayTerms terms;
    // The memo recomputes only when tDay differs from its last call, so neighbouring pixels with
    // equal temperatures reuse it.
    terms.air = airMemo(env.tDay);
    terms.saturatedRootFraction = SaturatedRootFraction(params.rootDecayRate, state.waterTable);
    terms.mossPolynomial = MossPolynomial(state.waterTable);
    return terms;
}

}  // namespace ostrel
