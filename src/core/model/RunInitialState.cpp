// The state of day startDay - 1: the six static soil rasters, the 37 day fields of the soil
// state and the three snow rasters, built from the input rasters line by line, the workers
// side by side on ranges of lines.
#include "model/InitialSoilState.h"
#include "model/RunPhases.h"
#include "project/OutputCatalogue.h"

namespace ostrel {

namespace {

// The lines of `band`, on the calling worker's own handles: the files exist already, each
// worker writes its lines at their offsets.
void BuildInitialStateLines(RunContext& run, const LineBand& band) {
    const ProjectSettings& s = run.settings;
    // The day of the initial state is startDay - 1, so its day fields and snow rasters go to that
    // day's files.
    const int day = s.startDay - 1;

    // The worker's own rows, one line each.
    const auto row = static_cast<std::size_t>(run.grid.pixels);
    // Each call allocates its own one-line rows, so workers running side by side share no buffers.
    std::vector<uint8_t> textureRow(row), maskRow(row);
    std::vector<float> waterTableRow(row), soilTempRow(row), soilDepthRow(row);
    std::array<std::vector<float>, kSoilCarbonPools> carbonValues;
    std::array<std::vector<float>, kBiomassPools> biomassValues;
    std::array<std::vector<float>, kSoilStateFields> fieldValues;
    std::array<std::vector<float>, kSnowRows> snowRows;
    for (auto& v : carbonValues) v.assign(row, 0.0f);
    for (auto& v : biomassValues) v.assign(row, 0.0f);
    for (auto& v : fieldValues) v.assign(row, 0.0f);
    for (auto& v : snowRows) v.assign(row, 0.0f);
    std::vector<SoilState> soil(row, SoilState{});

    std::array<RasterRowWriter, kStaticSoilRasters> staticOut;
    std::array<RasterRowWriter, kSoilStateDayFields> stateNext;
    std::array<RasterRowWriter, kSnowRows> snowNext;
    // The files were created before the workers started, so they are opened for update rather than
    // truncated; a failed open skips the seek.
    auto open = [&](RasterRowWriter& writer, const std::string& path) {
        if (run.OpenForUpdate(writer, path)) run.SeekLine(writer, band.first, sizeof(float));
    };
    // Static fields are written once per run, so their path is the slot's template with no day in
    // it.
    for (std::size_t k = 0; k < staticOut.size(); ++k)
        open(staticOut[k], run.Template(kSoilFieldSlot[kStaticSoilFields[k]]));
    for (int k = 0; k < kSoilStateDayFields; ++k)
        open(stateNext[k], run.DayFile(kSoilFieldSlot[kDaySoilFields[k]], day));
    for (int k = 0; k < kSnowRows; ++k) open(snowNext[k], run.DayFile(kSnowSlot[k], day));

    // A failed open sets the run's error flag; from then on ReadLine returns false at once and the
    // loop's Running test ends the band.
    RasterRowReader texture, waterTable, soilTemp, soilDepth, mask;
    run.OpenInput(texture, run.texturePath, 1, "soil texture raster");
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
    // Every input from the band's first line on.
    for (RasterRowReader* r : {&waterTable, &soilTemp, &soilDepth})
        run.SeekLine(*r, band.first, sizeof(float));
    for (auto& r : carbon) run.SeekLine(r, band.first, sizeof(float));
    for (auto& r : biomass) run.SeekLine(r, band.first, sizeof(float));
    // Mask and texture hold one byte per pixel, so their line offsets are computed with an element
    // size of 1 instead of sizeof(float).
    run.SeekLine(mask, band.first, 1);
    run.SeekLine(texture, band.first, 1);

    const float snowDensity = s.initSnowDensity;
    // Every pixel gets the same snow values, so the depth is derived once from the settings' SWE
    // and density rather than per pixel.
    const float snowDepth = InitialSnowDepth(s.initSnowSwe, s.initSnowDensity);
    // These pointer arrays give the per-pool and per-field rows the shape InitSoilStateLine and
    // UnpackSoilStateLine take; reads fill the rows in place through them.
    const float* carbonRows[kSoilCarbonPools];
    const float* biomassRows[kBiomassPools];
    for (int k = 0; k < kSoilCarbonPools; ++k) carbonRows[k] = carbonValues[k].data();
    for (int k = 0; k < kBiomassPools; ++k) biomassRows[k] = biomassValues[k].data();
    float* fieldRows[kSoilStateFields];
    for (int k = 0; k < kSoilStateFields; ++k) fieldRows[k] = fieldValues[k].data();

    // Each line is read, built and written whole. The loop ends at the band's end, or earlier once
    // the run fails or the job stops.
    for (int line = band.first; line < band.End() && run.Running(); ++line) {
        run.ReadLine(texture, textureRow.data(), line);
        run.ReadLine(waterTable, waterTableRow.data(), line);
        run.ReadLine(soilTemp, soilTempRow.data(), line);
        for (int k = 0; k < kSoilCarbonPools; ++k) run.ReadLine(carbon[k], carbonValues[k].data(), line);
        for (int k = 0; k < kBiomassPools; ++k) run.ReadLine(biomass[k], biomassValues[k].data(), line);
        run.ReadLine(soilDepth, soilDepthRow.data(), line);
        run.ReadLine(mask, maskRow.data(), line);
        // If any read failed, some rows hold stale values, so the line is neither built nor
        // written.
        if (run.error) break;

        for (int i = 0; i < run.grid.pixels; ++i) {
            snowRows[kSnowDensity][i] = snowDensity;
            snowRows[kSnowDepth][i] = snowDepth;
            snowRows[kSnowSwe][i] = s.initSnowSwe;
        }
        InitSoilStateLine(run.grid, textureRow.data(), waterTableRow.data(),
                          soilTempRow.data(), carbonRows, biomassRows,
                          soilDepthRow.data(), s.soilTextures, maskRow.data(),
                          soil.data(), run.job.waterModel);
        // This splits the per-pixel SoilState records into one row per field. The static and day
        // outputs then pick their rows by field index.
        UnpackSoilStateLine(run.grid.pixels, soil.data(), fieldRows);

        for (std::size_t k = 0; k < staticOut.size(); ++k)
            run.WriteLine(staticOut[k], fieldRows[kStaticSoilFields[k]], line);
        for (int k = 0; k < kSoilStateDayFields; ++k)
            run.WriteLine(stateNext[k], fieldRows[kDaySoilFields[k]], line);
        for (int k = 0; k < kSnowRows; ++k) run.WriteLine(snowNext[k], snowRows[k].data(), line);
        // Progress counts one line per written line, across all workers of the pass.
        run.LineDone();
    }

    // Handles are closed even after a failure, each worker closing its own on its own thread.
    for (auto& w : staticOut) run.CloseOutput(w);
    for (auto& w : stateNext) run.CloseOutput(w);
    for (auto& w : snowNext) run.CloseOutput(w);
}

}  // namespace

// This only creates the files of the initial state and closes them again, so the workers can open
// them for update and write their own lines.
void CreateInitialStateFiles(RunContext& run) {
    const int day = run.settings.startDay - 1;
    for (int field : kStaticSoilFields)
        run.CreateEmptyOutput(run.Template(kSoilFieldSlot[field]), "the static soil raster");
    for (int field : kDaySoilFields)
        run.CreateEmptyOutput(run.DayFile(kSoilFieldSlot[field], day), "the soil state raster");
    for (int slot : kSnowSlot) run.CreateEmptyOutput(run.DayFile(slot, day), "the snow raster");
}

void BuildInitialState(RunContext& run, const LineBand& band) {
    if (!run.Running()) return;
    run.job.SetStatusText("Creating initial Soil Data input file..");
    // The pass's progress runs over the band's line count, which LineDone advances from every
    // worker.
    run.SetPassLines(band.count);
    run.BeginPass();
    run.step = "creating the files of the initial state";
    // In a distributed run rank 0 has created them before the ranks met.
    if (!run.distributed) CreateInitialStateFiles(run);
    run.step = "building the initial state (day " + std::to_string(run.settings.startDay - 1) + ")";
    // Every line costs the same: the workers take equal ranges of the band's lines.
    run.workers.Run(band.count, [&](int, int begin, int end) {
        BuildInitialStateLines(run, {band.first + begin, end - begin});
    });
}

}  // namespace ostrel
