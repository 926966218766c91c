// Conductance of the moss layer, a function of the water-table depth.
#pragma once

namespace ostrel {

// The moss polynomial p(x), x = 18.8 - 12.5 waterTable.
double MossPolynomial(double waterTable);

// CO2 conductance of the moss for photosynthesis: p(x) / ((tDay + 273.0) x 8.3143), 0 where
// p(x) is negative (dry moss).
double MossConductance(double waterTable, double tDay);

// Surface conductance of the moss for evaporation: 1.6 p(x) / ((tDay + 273.0) x 8.3143), 0
// where p(x) is negative.
double MossSurfaceConductance(double waterTable, double tDay);

// The same two from a polynomial value already at hand: a pixel-day that needs both evaluates
// the polynomial once.
double MossConductanceOf(double polynomial, double tDay);
double MossSurfaceConductanceOf(double polynomial, double tDay);

}  // namespace ostrel
