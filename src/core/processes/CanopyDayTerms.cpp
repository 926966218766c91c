#include "processes/CanopyDayTerms.h"

#include "processes/LastCallMemo.h"
#include "processes/MossLayer.h"
#include "processes/RootDistribution.h"

namespace ostrel {

CanopyDayTerms MakeCanopyDayTerms(const VegetationParameters& params, const CanopyState& state,
                                  const CanopyEnvironment& env) {
    CanopyDayTerms terms;
    // The air terms depend on the day temperature alone, which neighbouring pixels mostly
    // share: its two exponentials are taken again only when it changes.
    thread_local LastCallMemo<PenmanMonteithAir, 1> airMemo;
    terms.air = airMemo.Get({env.tDay}, [&] { return PenmanMonteithAirAt(env.tDay); });
    terms.saturatedRootFraction = SaturatedRootFraction(params.rootDecayRate, state.waterTable);
    terms.mossPolynomial = MossPolynomial(state.waterTable);
    return terms;
}

}  // namespace ostrel
