// Daily leaf photosynthesis of the overstory leaf groups, the understory and the moss.
#pragma once

#include "processes/CanopyRecords.h"
#include "project/PixelRecords.h"

namespace ostrel {

// Day-mean net assimilation (umol CO2/m2 leaf/s) of one leaf layer: CO2 conductance g
// (mol/m2/s), photon flux (umol/m2/s), Vmax at 25 deg C, nitrogen factor, daytime
// temperature and the class's optimum temperature. 0 for a degenerate layer.
double DailyLeafAssimilation(double g, double photonFlux, double vmax25, double nitrogenFactor,
                             double tDay, double psOptTemp);

// All six leaf groups of a pixel-day (the four overstory groups, the understory and the
// moss), with the temperature functions of the day worked out once for all of them.
void IntegratePhotosynthesis(const VegetationParameters& params, const CanopyEnvironment& env,
                             const CanopyState& state, CanopyFluxes& fluxes);
// The same with the moss polynomial of the pixel's water table already at hand.
void IntegratePhotosynthesis(const VegetationParameters& params, const CanopyEnvironment& env,
                             const CanopyState& state, double mossPolynomial,
                             CanopyFluxes& fluxes);

// Fill assimSunlitUnsat, assimSunlitSat, assimShadedUnsat, assimShadedSat.
void IntegrateOverstoryPhotosynthesis(const VegetationParameters& params,
                                      const CanopyEnvironment& env, const CanopyState& state,
                                      CanopyFluxes& fluxes);
// Fills assimUnderstory.
void IntegrateUnderstoryPhotosynthesis(const VegetationParameters& params,
                                       const CanopyEnvironment& env, const CanopyState& state,
                                       CanopyFluxes& fluxes);
// Fills assimMoss.
void IntegrateMossPhotosynthesis(const VegetationParameters& params, const CanopyEnvironment& env,
                                 const CanopyState& state, CanopyFluxes& fluxes);

}  // namespace ostrel
