// Phase 1 of a day: the canopy step of every active pixel, line by line, writing the day's
// canopy-water, energy, snow, carbon and evapotranspiration rasters. The pixels of a line
// are split over the run's workers; everything else of a line runs on the run's thread.
#include <algorithm>
#include <cstdio>

#include "model/PixelRecordPacking.h"
#include "model/RunContext.h"
#include "processes/CanopyStep.h"

namespace ostrel {

namespace {

// The CanopyState values every pixel starts its day with, from the day d-1 rasters and the
// texture table row of its class.
void LoadCanopyState(RunContext& run, int i) {
    CanopyState& c = run.canopyState[i];
    const auto& f = run.fieldRows;
    c.snowSwe = run.snowRows[kSnowSwe][i];
    c.snowDensity = run.snowRows[kSnowDensity][i];
    c.snowDepth = run.snowRows[kSnowDepth][i];
    c.snowDepthPrev = run.snowRows[kSnowDepth][i];
    c.surfaceTemp = f[8][i];
    c.nitrogen = f[24][i];
    for (int b = 0; b < kBiomassPools; ++b) c.biomass[b] = f[20 + b][i];
    c.field12 = 0.0;
    const uint8_t tex = run.textureRow[i];
    c.textureId = static_cast<double>(tex);
    const SoilTextureRow& row = run.s.soilTextures[TextureClassRow(tex)];
    c.wiltingPoint = row.wiltingPoint;
    c.fieldCapacity = row.fieldCapacity;
    c.porosity = row.porosity;
    c.maxSurfaceConductance = row.maxSurfaceConductance;
    c.ksHorizontal = row.ksHorizontal;
}

void FillInactive(RunContext& run, int i) {
    float* w = CanopyWaterFields(run.canopyWater[i]);
    for (int k = 0; k < 10; ++k) w[k] = kInactiveFill;
    run.energy[i] = EnergyFluxes{kInactiveFill, kInactiveFill, kInactiveFill};
    run.snow[i] = SnowState{kInactiveFill, kInactiveFill, kInactiveFill};
    for (int k = kGppRow; k <= kRhRow; ++k) run.carbonFluxRows[k][i] = kInactiveFill;
    run.waterInRow[i] = kInactiveFill;
}

}  // namespace

void RunCanopyPhase(RunContext& run, int day) {
    if (!run.Running()) return;
    const ProjectSettings& s = run.s;
    run.BeginDayPhase("Running Ecophysiology and Photosynthesis (day %d of %d)", day, "canopy phase");

    const int n = run.n;
    const float factor = static_cast<float>(s.nppFactor);
    const bool writeConductance = run.canopyWaterOut[7].IsOpen();
    for (int line = 0; line < run.lines && run.Running(); ++line) {
        const double latitude = LineLatitude(run.grid, line);

        for (int k = kGppRow; k <= kRhRow; ++k)
            std::fill(run.carbonFluxRows[k].begin(), run.carbonFluxRows[k].end(), 0.0f);
        std::fill(run.waterInRow.begin(), run.waterInRow.end(), 0.0f);
        for (int i = 0; i < n; ++i) ClearCanopyState(i, run.canopyState.data());

        run.ReadLine(run.texture, run.textureRow.data(), line);
        for (int k = 0; k < kSoilStateDayFields; ++k)
            run.ReadLine(run.statePrev[k], run.fieldRows[kDaySoilFields[k]].data(), line);
        for (int k = 0; k < kSnowRows; ++k) run.ReadLine(run.snowPrev[k], run.snowRows[k].data(), line);
        if (run.error) break;
        for (int i = 0; i < n; ++i) LoadCanopyState(run, i);

        run.ReadLine(run.landCover, run.landCoverRow.data(), line);
        run.ReadLine(run.mask, run.maskRow.data(), line);
        run.ReadLine(run.lai, run.laiBytes.data(), line);
        for (int k = 0; k < kClimateRows; ++k) run.ReadLine(run.climate[k], run.climateRows[k].data(), line);
        if (run.error) break;
        DecodeLaiLine(n, run.laiBytes.data(), run.laiValues.data());
        const auto& cl = run.climateRows;
        DecodeClimateLine(n, cl[kRadDirect].data(), cl[kRadDiffuse].data(), cl[kTmin].data(),
                          cl[kTmax].data(), cl[kPrecip].data(), cl[kDewPoint].data(),
                          cl[kWind].data(), run.dailyClimate.data());

        // The canopy steps of the line, split over the workers. A pixel's step reads only the
        // pixel's own slots of the line's rows and writes only its own output slots; the
        // parameter and work records are the worker's own.
        run.workers.Run(n, [&](int worker, int begin, int end) {
            VegetationParameters& vegetation = run.vegetation[worker];
            CanopyWorkAreas& work = run.work[worker];
            for (int i = begin; i < end; ++i) {
                const uint8_t code = run.landCoverRow[i];
                const bool active = code != 0 && run.maskRow[i] != 0;
                if (!active) {
                    FillInactive(run, i);
                    run.carbonFluxRows[kEtRow][i] = kInactiveCarbonFill;
                    run.carbonFluxRows[kUtRow][i] = kInactiveCarbonFill;
                    continue;
                }
                CanopyState& c = run.canopyState[i];
                c.unsatStorage = run.fieldRows[6][i];
                c.waterTable = run.fieldRows[7][i];
                c.pondWater = run.fieldRows[9][i];
                LookupClassParameters(vegetation, code, s);
                RunCanopyStep(day, s.startDay, i, latitude, run.laiValues[i], code, vegetation,
                              run.dailyClimate[i], c, run.canopyWater[i], work, s.landCoverRanges);
                run.carbonFluxRows[kGppRow][i] = static_cast<float>(c.gpp);
                run.carbonFluxRows[kNppRow][i] = static_cast<float>(c.npp);
                run.carbonFluxRows[kRaRow][i] = static_cast<float>(c.ra);
                run.carbonFluxRows[kRhRow][i] = static_cast<float>(c.rh);
                const CanopyFluxes& fx = work.fluxes;
                run.energy[i] = EnergyFluxes{static_cast<float>(fx.snowmelt),
                                             static_cast<float>(fx.radiationMelt),
                                             static_cast<float>(fx.temperatureMelt)};
                run.snow[i] = SnowState{static_cast<float>(c.snowSwe), static_cast<float>(c.snowDepth),
                                        static_cast<float>(c.snowDensity)};
                run.waterInRow[i] = static_cast<float>(c.waterInput);
                run.carbonFluxRows[kEtRow][i] =
                    static_cast<float>(c.transpiration + c.canopyEvaporation);
                run.carbonFluxRows[kUtRow][i] = 0.0f;
            }
        });

        float* waterRows[kCanopyWaterRasterFields];
        for (int k = 0; k < kCanopyWaterRasterFields; ++k) waterRows[k] = run.canopyWaterRows[k].data();
        UnpackCanopyWaterLine(n, run.canopyWater.data(), waterRows);
        for (int k = 0; k < kCanopyWaterRasterFields - 1; ++k)
            run.WriteLine(run.canopyWaterOut[k], waterRows[k], line);
        if (writeConductance) run.WriteLine(run.canopyWaterOut[7], waterRows[7], line);

        UnpackEnergyLine(n, run.energy.data(), run.energyRows[0].data(), run.energyRows[1].data(),
                         run.energyRows[2].data());
        for (int k = 0; k < 3; ++k) run.WriteLine(run.energyOut[k], run.energyRows[k].data(), line);

        UnpackSnowLine(n, run.snow.data(), run.snowRows[kSnowSwe].data(),
                       run.snowRows[kSnowDepth].data(), run.snowRows[kSnowDensity].data());
        for (int k = 0; k < kSnowRows; ++k) run.WriteLine(run.snowNext[k], run.snowRows[k].data(), line);

        // Carbon and evapotranspiration leave the run in the project's output units.
        for (int k = 0; k < kCarbonRows; ++k) {
            const float* row = run.carbonFluxRows[k].data();
            for (int i = 0; i < n; ++i) {
                const bool active = run.landCoverRow[i] != 0 && run.maskRow[i] != 0;
                run.scaledRow[i] = active ? factor * row[i] : kInactiveCarbonFill;
            }
            run.WriteLine(run.carbonOut[k], run.scaledRow.data(), line);
        }
        run.WriteLine(run.waterInOut, run.waterInRow.data(), line);
        run.progress.Step(line, run.lines);
    }
}

}  // namespace ostrel
