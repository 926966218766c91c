// Moss layer: an empirical fifth-order polynomial of x = 18.8 - 12.5 z (z the water-table
// depth in m) gives the moss conductance, which drops as the water table falls and the moss
// dries. Divided by R T it serves as the CO2 conductance of moss photosynthesis; 1.6 times
// that is its conductance to water vapour for ground evaporation.
//
// Below a water table of about 1.33 m (x < 2.15) the polynomial turns negative. A conductance
// cannot be negative: the moss is dry there and its conductance is 0. Used as it comes, the
// negative value puts the Penman-Monteith denominator through zero (ground evaporation of
// thousands of mm a day, which then drains the unsaturated zone) and makes moss
// photosynthesis negative.
//
// Background: the dependence of moss conductance and assimilation on moisture, which falls with
// a deepening water table, was measured for boreal mosses by Williams and Flanagan (1996,
// Oecologia 108: 38-46); the polynomial is the model's own empirical fit.
#include "processes/MossLayer.h"

#include <algorithm>

#include "processes/RoundedPowers.h"

namespace ostrel {

double MossPolynomial(double waterTable) {
    const double x = 18.8 - 12.5 * waterTable;
    return 0.134 * x - 0.195 - 0.0256 * (x * x) + 0.00288 * RoundedCube(x) -
           9.84e-05 * RoundedFourthPower(x) + 1.68e-06 * RoundedFifthPower(x);
}

double MossConductanceOf(double polynomial, double tDay) {
    return std::max(0.0, polynomial) / ((tDay + 273.0) * 8.3143);
}

double MossSurfaceConductanceOf(double polynomial, double tDay) {
    return 1.6 * std::max(0.0, polynomial) / ((tDay + 273.0) * 8.3143);
}

double MossConductance(double waterTable, double tDay) {
    return MossConductanceOf(MossPolynomial(waterTable), tDay);
}

double MossSurfaceConductance(double waterTable, double tDay) {
    return MossSurfaceConductanceOf(MossPolynomial(waterTable), tDay);
}

}  // namespace ostrel
