// Work records of the canopy step. The driver allocates one set per run and reuses it for
// every pixel; the canopy step clears and fills them.
// (Placeholder layout: the canopy step defines the full records.)
#pragma once

namespace ostrel {

// One class column of the project's ecophysiological parameter table, plus scratch values
// the canopy sub-steps share during one pixel's step.
struct VegetationParameters {
    double specificLeafArea;
    double interceptionCoeff;
    double waterAbsorption;
    double snowAbsorption;
    double snowmeltTempCoeff;
    double snowpackEnergyDeficit;
    double soilCharacteristic;
    double clumpingIndex;
    double vmax25;
    double maxLeafNitrogen;
    double leafNitrogen;
    double boundaryLayerConductance;
    double cuticularConductance;
    double maxStomatalConductance;
    double minStomatalConductance;
    double gmaxRatio;
    double gsLightCoeff;
    double gsVpdCoeff;
    double lwpOpening;
    double lwpClosure;
    double psMinTemp;
    double psMaxTemp;
    double psOptTemp;
    double leafRespCoeff;
    double stemRespCoeff;
    double coarseRootRespCoeff;
    double fineRootRespCoeff;
    double leafQ10;
    double stemQ10;
    double rootQ10;
    double rootDecayRate;
    double stemLitterTurnover;
    double rootLitterTurnover;
    double leafGrowthResp;
    double stemGrowthResp;
    double rootGrowthResp;
};

struct CanopyFluxes {
    double snowmelt;         // the day's total snowmelt, metres of water
    double radiationMelt;    // its radiation-driven part
    double temperatureMelt;  // its temperature-driven part
};

struct CanopyWorkAreas {
    CanopyFluxes fluxes;
};

}  // namespace ostrel
