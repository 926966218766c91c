// Daily leaf photosynthesis of the overstory leaf groups, the understory and the moss.
#pragma once

#include "processes/CanopyRecords.h"
#include "processes/PureCallMemo.h"
#include "project/PixelRecords.h"

namespace ostrel {

// The quadratic coefficient of a limiting rate and its square root: they depend on the day's
// temperature only, so a pixel-day works them out once for all its leaf groups.
struct QuadraticTerm {
    double a;
    double sa;  // sqrt(a)
};

// The parts of the daily integral of one limiting rate that do not depend on the conductance:
// leaf groups that differ only in their conductance share them.
struct RateTerms {
    double a, sa, b, c;
    bool valid;     // a > 0 and c > 0
    double sc;      // sqrt(c)
    double e;       // (b^2 - 4ac) / (8 a sqrt(a))
    double logEnd;  // log(2 sqrt(a) sqrt(c) + b)
};

// Everything of the leaf model that depends only on the day's temperature and the class's
// optimum temperature: the Q10 functions of Kc, Ko, the CO2 compensation point and Vmax, and
// the parts of the quadratic coefficients built from them alone.
struct LeafDayTerms {
    double fV;
    double gamma;
    QuadraticTerm rubiscoA;
    double rubiscoB;    // 2.0 * (2.0 gamma + K - Ca)
    double rubiscoBRd;  // 2.0 * (Ca + K)
    QuadraticTerm electronA;
    double electronB;    // 0.4 * (4.3 gamma - Ca)
    double electronBRd;  // 2.0 * (2.3 gamma + Ca)
    double gasTemperature;
};
LeafDayTerms EvaluateLeafDayTerms(double tDay, double psOptTemp);

// The Rubisco-limited rate of leaves of one Vmax: the same for every light level. It depends
// on Vmax of the day (the nitrogen factor times Vmax at 25 deg C times the day term fV) and
// the day's Rubisco coefficients, and on nothing else: the memo's key is these four numbers.
struct LeafVmax {
    double vm;
    double rd;
    RateTerms rubisco;
};
LeafVmax EvaluateLeafVmax(double vm, double rubiscoA, double rubiscoB, double rubiscoBRd);

// The fraction of the light above the canopy that reaches the understory and the moss.
double UnderstoryLightTransmission(double laiSunlit, double laiShaded);
double MossLightTransmission(double laiSunlit, double laiShaded);

// One leaf layer's Vmax terms (each layer keeps its own: the overstory, the understory and
// the moss differ in Vmax).
using LeafVmaxMemo = PureCallMemo<&EvaluateLeafVmax>;

// The terms of the leaf model kept from the pixel before (a worker's own): neighbouring
// pixels mostly share their day temperature, class and leaf areas.
struct PhotosynthesisMemos {
    PureCallMemo<&EvaluateLeafDayTerms> leafDayTerms;
    LeafVmaxMemo overstoryVmax;
    LeafVmaxMemo understoryVmax;
    LeafVmaxMemo mossVmax;
    PureCallMemo<&UnderstoryLightTransmission> understoryLight;
    PureCallMemo<&MossLightTransmission> mossLight;
};

// Day-mean net assimilation (umol CO2/m2 leaf/s) of one leaf layer: CO2 conductance g
// (mol/m2/s), photon flux (umol/m2/s), Vmax at 25 deg C, nitrogen factor, daytime
// temperature and the class's optimum temperature. 0 for a degenerate layer.
double DailyLeafAssimilation(double g, double photonFlux, double vmax25, double nitrogenFactor,
                             double tDay, double psOptTemp);

// All six leaf groups of a pixel-day (the four overstory groups, the understory and the
// moss; assimSunlitUnsat, assimSunlitSat, assimShadedUnsat, assimShadedSat, assimUnderstory,
// assimMoss), with the temperature functions of the day worked out once for all of them and
// the moss polynomial of the pixel's water table.
void IntegratePhotosynthesis(const VegetationParameters& params, const CanopyEnvironment& env,
                             const CanopyState& state, double mossPolynomial,
                             PhotosynthesisMemos& memos, CanopyFluxes& fluxes);

}  // namespace ostrel
