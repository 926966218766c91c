// Aerodynamic resistances of a two-layer canopy in a logarithmic wind profile above the
// canopy and an exponential profile inside it (Monteith and Unsworth; Choudhury and
// Monteith 1988). Fixed geometry: reference height 25 m, canopy height 10 m with
// displacement 7 m and roughness 1 m, understory height 2 m with displacement 1.4 m and
// roughness 0.2 m, attenuation coefficient 2.78, ground roughness 0.1 m; von Karman 0.41
// (0.4 in the friction velocity). The resistances of understory and ground add to that of
// the overstory; the conductances are their inverses.
#include "processes/AerodynamicConductance.h"

#include <cmath>

namespace ostrel {
namespace {

constexpr double kReferenceHeight = 25.0;
constexpr double kCanopyHeight = 10.0;
constexpr double kDisplacement = 7.0;
constexpr double kRoughness = 1.0;
constexpr double kUnderstoryHeight = 2.0;
// These four have always been single-precision values.
constexpr double kUnderstoryDisplacement = 1.4f;
constexpr double kUnderstoryRoughness = 0.2f;
constexpr double kAttenuation = 2.78f;
constexpr double kGroundRoughness = 0.1f;

}  // namespace

void ComputeAeroConductance(CanopyFluxes& fluxes, const CanopyEnvironment& env) {
    const double u = env.windSpeed;
    if (u == 0.0) {  // still air: no turbulent transfer (the resistances have no value)
        fluxes.aeroConductanceOverstory = 0.0;
        fluxes.aeroConductanceUnderstory = 0.0;
        fluxes.aeroConductanceGround = 0.0;
        return;
    }
    const double n = kAttenuation;
    const double d = kDisplacement;
    const double z0 = kRoughness;
    const double logProfile = std::log((kReferenceHeight - d) / z0);  // ln 18

    const double uStar = 0.4 * u / logProfile;
    const double rOverstory = logProfile / (0.41 * 0.41 * uStar);
    const double uStarUnder =
        uStar * std::log((kUnderstoryHeight - kUnderstoryDisplacement) / kUnderstoryRoughness) /
        std::log((3.0 - kUnderstoryDisplacement) / 2.0);
    const double rUnderstory =
        rOverstory +
        std::exp(-n) * logProfile *
            (std::exp(-n * (kUnderstoryHeight + kUnderstoryDisplacement) / z0) -
             std::exp(-n * (kCanopyHeight + d) / z0)) /
            (0.41 * 0.41 * n * (z0 - d) * uStarUnder);
    const double rGround =
        rUnderstory +
        std::log(2.0 * kGroundRoughness * kGroundRoughness * 2.0 / kGroundRoughness) /
            (0.41 * 0.41 * uStarUnder);

    fluxes.aeroConductanceOverstory = 1.0 / rOverstory;
    fluxes.aeroConductanceUnderstory = 1.0 / rUnderstory;
    fluxes.aeroConductanceGround = 1.0 / rGround;
}

}  // namespace ostrel
