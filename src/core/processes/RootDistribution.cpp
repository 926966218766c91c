// Root distribution: the root density decays exponentially with depth (Gale and Grigal
// 1987, beta^d with d in cm), so the fraction of roots below a water table at depth z (m)
// is beta^(100 z). Understory roots are shallower (beta / 1.25).
#include "processes/RootDistribution.h"

#include <cmath>

namespace ostrel {
namespace {

double FractionBelow(double beta, double waterTable) {
    double fraction = 1.0;
    if (waterTable > 0.0) {
        const double below = std::pow(beta, 100.0 * waterTable);
        fraction = below < 1.0 ? below : 1.0;
    }
    return fraction < 0.0 ? 0.0 : fraction;
}

}  // namespace

double SaturatedRootFraction(double rootDecayRate, double waterTable) {
    return FractionBelow(rootDecayRate, waterTable);
}

double SaturatedRootFractionUnderstory(double rootDecayRate, double waterTable) {
    return FractionBelow(rootDecayRate / 1.25, waterTable);
}

}  // namespace ostrel
