// The state of day startDay - 1: the six static soil rasters, the 37 day fields of the soil
// state and the three snow rasters, built from the input rasters line by line.
#include "model/InitialSoilState.h"
#include "model/RunContext.h"
#include "project/OutputCatalogue.h"

namespace ostrel {

void BuildInitialState(RunContext& run) {
    if (!run.Running()) return;
    const ProjectSettings& s = run.s;
    const int day = s.startDay - 1;
    run.job.SetStatusText("Creating initial Soil Data input file..");
    run.progress.Restart();
    run.step = "building the initial state (day " + std::to_string(day) + ")";

    std::array<RasterRowWriter, 6> staticOut;
    for (std::size_t k = 0; k < staticOut.size(); ++k) {
        const int slot = kSoilFieldSlot[kStaticSoilFields[k]];
        run.CreateOutput(staticOut[k], run.Template(slot), "the static soil raster");
    }
    for (int k = 0; k < kSoilStateDayFields; ++k) {
        const int slot = kSoilFieldSlot[kDaySoilFields[k]];
        run.CreateOutput(run.stateNext[k], run.DayFile(slot, day), "the soil state raster");
    }
    for (int k = 0; k < kSnowRows; ++k)
        run.CreateOutput(run.snowNext[k], run.DayFile(kSnowSlot[k], day), "the snow raster");

    RasterRowReader waterTable, soilTemp, soilDepth, mask;
    std::array<RasterRowReader, kSoilCarbonPools> carbon;
    std::array<RasterRowReader, kBiomassPools> biomass;
    run.OpenInput(waterTable, PathField(s.initWaterTableFile), sizeof(float),
                  "initial water table raster");
    run.OpenInput(soilTemp, PathField(s.initSoilTempFile), sizeof(float),
                  "initial soil temperature raster");
    for (int k = 0; k < kSoilCarbonPools; ++k)
        run.OpenInput(carbon[k], PathField(s.soilCarbonFiles[k]), sizeof(float),
                      "soil carbon raster " + std::to_string(k + 1));
    for (int k = 0; k < kBiomassPools; ++k)
        run.OpenInput(biomass[k], PathField(s.biomassFiles[k]), sizeof(float),
                      "biomass raster " + std::to_string(k + 1));
    run.OpenInput(soilDepth, PathField(s.soilDepthFile), sizeof(float), "soil depth raster");
    run.OpenInput(mask, PathField(s.watershedFile), 1, "watershed mask raster");
    run.Rewind(run.texture);

    const float snowDensity = s.initSnowDensity;
    const float snowDepth = InitialSnowDepth(s.initSnowSwe, s.initSnowDensity);
    const float* carbonRows[kSoilCarbonPools];
    const float* biomassRows[kBiomassPools];
    for (int k = 0; k < kSoilCarbonPools; ++k) carbonRows[k] = run.carbonRows[k].data();
    for (int k = 0; k < kBiomassPools; ++k) biomassRows[k] = run.biomassRows[k].data();
    float* fieldRows[kSoilStateFields];
    for (int k = 0; k < kSoilStateFields; ++k) fieldRows[k] = run.fieldRows[k].data();

    for (int line = 0; line < run.lines && run.Running(); ++line) {
        run.ReadLine(run.texture, run.textureRow.data(), line);
        run.ReadLine(waterTable, run.initWaterTableRow.data(), line);
        run.ReadLine(soilTemp, run.initSoilTempRow.data(), line);
        for (int k = 0; k < kSoilCarbonPools; ++k) run.ReadLine(carbon[k], run.carbonRows[k].data(), line);
        for (int k = 0; k < kBiomassPools; ++k) run.ReadLine(biomass[k], run.biomassRows[k].data(), line);
        run.ReadLine(soilDepth, run.soilDepthRow.data(), line);
        run.ReadLine(mask, run.maskRow.data(), line);
        if (run.error) break;

        for (int i = 0; i < run.n; ++i) {
            run.snowRows[kSnowDensity][i] = snowDensity;
            run.snowRows[kSnowDepth][i] = snowDepth;
            run.snowRows[kSnowSwe][i] = s.initSnowSwe;
        }
        InitSoilStateLine(run.grid, run.textureRow.data(), run.initWaterTableRow.data(),
                          run.initSoilTempRow.data(), carbonRows, biomassRows,
                          run.soilDepthRow.data(), s.soilTextures, run.maskRow.data(),
                          run.currentSoil.data());
        UnpackSoilStateLine(run.n, run.currentSoil.data(), fieldRows);

        for (std::size_t k = 0; k < staticOut.size(); ++k)
            run.WriteLine(staticOut[k], fieldRows[kStaticSoilFields[k]], line);
        for (int k = 0; k < kSoilStateDayFields; ++k)
            run.WriteLine(run.stateNext[k], fieldRows[kDaySoilFields[k]], line);
        for (int k = 0; k < kSnowRows; ++k) run.WriteLine(run.snowNext[k], run.snowRows[k].data(), line);
        run.progress.Step(line, run.lines);
    }

    for (auto& w : staticOut) run.CloseOutput(w);
    for (auto& w : run.stateNext) run.CloseOutput(w);
    for (auto& w : run.snowNext) run.CloseOutput(w);
}

}  // namespace ostrel
