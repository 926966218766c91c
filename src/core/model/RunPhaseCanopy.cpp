// Phase 1 of a day over one band of lines: the canopy step of every active pixel, line by
// line, writing the band's lines of the day's canopy-water, energy, snow, carbon and
// evapotranspiration rasters. Every line is independent of every other line, so bands run on
// different workers without waiting for each other.
#include <algorithm>
#include <cstdio>

#include "model/PixelRecordPacking.h"
#include "model/RunPhases.h"
#include "processes/CanopyStep.h"
#include "processes/LandCoverClass.h"

namespace ostrel {

namespace {

// The CanopyState values every pixel starts its day with, from the day d-1 rasters and the
// texture table row of its class.
void LoadCanopyState(const ProjectSettings& settings, const CanopyLineView& view,
                     CanopyBuffers& buffers, int i) {
    CanopyState& state = buffers.canopyState[i];
    const auto& fieldsBefore = view.stateBefore;
    state.snowSwe = view.snowBefore[kSnowSwe][i];
    state.snowDensity = view.snowBefore[kSnowDensity][i];
    state.snowDepth = view.snowBefore[kSnowDepth][i];
    state.snowDepthPrev = view.snowBefore[kSnowDepth][i];
    state.surfaceTemp = fieldsBefore[kFieldSurfaceTemp][i];
    state.nitrogen = fieldsBefore[kFieldNitrogen][i];
    for (int k = 0; k < kBiomassPools; ++k) state.biomass[k] = fieldsBefore[kFieldBiomass + k][i];
    const uint8_t tex = view.texture[i];
    state.textureId = static_cast<double>(tex);
    const SoilTextureRow& row = settings.soilTextures[TextureClassRow(tex)];
    state.wiltingPoint = row.wiltingPoint;
    state.fieldCapacity = row.fieldCapacity;
    state.porosity = row.porosity;
    state.maxSurfaceConductance = row.maxSurfaceConductance;
    state.ksHorizontal = row.ksHorizontal;
}

void FillInactive(const CanopyLineView& view, CanopyBuffers& buffers, int i) {
    buffers.canopyWater[i] = UniformCanopyWater(kInactiveFill);
    buffers.energy[i] = EnergyFluxes{kInactiveFill, kInactiveFill, kInactiveFill};
    buffers.snowState[i] = SnowState{kInactiveFill, kInactiveFill, kInactiveFill};
    for (int k = kGppRow; k <= kRaRow; ++k) buffers.carbon[k][i] = kInactiveFill;
    view.waterIn[i] = kInactiveFill;
    buffers.carbon[kEtRow][i] = kInactiveCarbonFill;
    buffers.carbon[kUtRow][i] = kInactiveCarbonFill;
}

// Decodes the line's leaf areas and climate and runs the canopy step of every active pixel
// into the worker's records; inactive pixels get the fills of every output.
void ComputeCanopyLine(RunContext& run, BandWorkspace& workspace, const CanopyLineView& view,
                       int day, int line, int& vegetationCode, int& canopyClass) {
    const ProjectSettings& settings = run.settings;
    CanopyBuffers& buffers = workspace.canopy;
    const int n = run.grid.pixels;
    const DaySun sun = ComputeDaySun(day, LineLatitude(run.grid, line));

    for (int k = kGppRow; k <= kRaRow; ++k)
        std::fill(buffers.carbon[k].begin(), buffers.carbon[k].end(), 0.0f);
    std::fill(buffers.interceptionSublimation.begin(), buffers.interceptionSublimation.end(),
              0.0f);
    std::fill(buffers.snowSublimation.begin(), buffers.snowSublimation.end(), 0.0f);
    std::fill(view.waterIn, view.waterIn + n, 0.0f);
    for (int i = 0; i < n; ++i) ClearCanopyState(i, buffers.canopyState.data());
    for (int i = 0; i < n; ++i) LoadCanopyState(settings, view, buffers, i);
    DecodeLaiLine(n, view.laiBytes, buffers.lai.data());
    const auto& climate = view.climate;
    DecodeClimateLine(n, climate[kRadDirect], climate[kRadDiffuse], climate[kTmin], climate[kTmax],
                      climate[kPrecip], climate[kDewPoint], climate[kWind],
                      buffers.dailyClimate.data());

    for (int i = 0; i < n; ++i) {
        const uint8_t code = view.landCover[i];
        if (!IsActivePixel(code, view.mask[i])) {
            FillInactive(view, buffers, i);
            continue;
        }
        CanopyState& state = buffers.canopyState[i];
        state.unsatStorage = view.stateBefore[kFieldUnsatStorage][i];
        state.waterTable = view.stateBefore[kFieldWaterTable][i];
        state.pondWater = view.stateBefore[kFieldPondWater][i];
        // The step only reads the class's parameter column and class, and neighbouring pixels
        // mostly share their code: both are looked up again only when the code changes.
        if (code != vegetationCode) {
            LookupClassParameters(workspace.vegetation, code, settings);
            canopyClass = CanopyClassOf(code, settings.landCoverRanges);
            vegetationCode = code;
        }
        RunCanopyStep(day, settings.startDay, sun, buffers.lai[i], code, workspace.vegetation,
                      buffers.dailyClimate[i], state, buffers.canopyWater[i], workspace.work,
                      canopyClass, workspace.memos.canopy, run.job.waterModel);
        buffers.carbon[kGppRow][i] = static_cast<float>(state.gpp);
        buffers.carbon[kNppRow][i] = static_cast<float>(state.npp);
        buffers.carbon[kRaRow][i] = static_cast<float>(state.ra);
        const CanopyFluxes& fluxes = workspace.work.fluxes;
        // The two sublimations leave the water books through no raster: the books take them
        // from the step's flux record, in mm like the canopy water rasters.
        buffers.interceptionSublimation[i] =
            static_cast<float>(fluxes.interceptedSublimation * 1000.0);
        buffers.snowSublimation[i] = static_cast<float>(fluxes.snowSublimation * 1000.0);
        buffers.energy[i] = EnergyFluxes{static_cast<float>(fluxes.snowmelt),
                                         static_cast<float>(fluxes.radiationMelt),
                                         static_cast<float>(fluxes.temperatureMelt)};
        buffers.snowState[i] =
            SnowState{static_cast<float>(state.snowSwe), static_cast<float>(state.snowDepth),
                      static_cast<float>(state.snowDensity)};
        view.waterIn[i] = static_cast<float>(state.waterInput);
        buffers.carbon[kEtRow][i] =
            static_cast<float>(state.transpiration + state.canopyEvaporation);
        buffers.carbon[kUtRow][i] = 0.0f;
    }
}

// Unpacks the worker's records into the line's output rows; carbon and evapotranspiration
// leave the run in the project's output units.
void PackCanopyOutputs(const RunContext& run, BandWorkspace& workspace,
                       const CanopyLineView& view) {
    CanopyBuffers& buffers = workspace.canopy;
    const int n = run.grid.pixels;
    UnpackCanopyWaterLine(n, buffers.canopyWater.data(), view.canopyWater);
    UnpackEnergyLine(n, buffers.energy.data(), view.energy[0], view.energy[1], view.energy[2]);
    UnpackSnowLine(n, buffers.snowState.data(), view.snow[kSnowSwe], view.snow[kSnowDepth],
                   view.snow[kSnowDensity]);
    // Every carbon row is scaled whole (a loop the compiler vectorises), then its inactive
    // pixels, listed once for all the rows, take the fill.
    std::vector<int>& inactive = buffers.inactivePixels;
    inactive.clear();
    for (int i = 0; i < n; ++i)
        if (!IsActivePixel(view.landCover[i], view.mask[i])) inactive.push_back(i);
    const float factor = static_cast<float>(run.settings.nppFactor);
    for (int k = 0; k < kCarbonRows; ++k) {
        const float* row = buffers.carbon[k].data();
        float* out = view.carbon[k];
        for (int i = 0; i < n; ++i) out[i] = factor * row[i];
        for (int i : inactive) out[i] = kInactiveCarbonFill;
    }
}

}  // namespace

void RunCanopyBand(RunContext& run, BandWorkspace& workspace, int day, const LineBand& band) {
    if (!run.Running()) return;
    PhaseRasterFiles& files = workspace.canopyRasters;
    if (!files.Open(run, day) || !files.SeekBand(run, band)) return;
    const CanopyLineView view = ViewCanopyLine(files);

    // The code whose parameter column workspace.vegetation holds, and its class.
    int vegetationCode = -1;
    int canopyClass = kNoClass;
    for (int line = band.first; line < band.End() && run.Running(); ++line) {
        if (!files.ReadLine(run, line)) break;
        ComputeCanopyLine(run, workspace, view, day, line, vegetationCode, canopyClass);
        PackCanopyOutputs(run, workspace, view);
        run.waterBalance.AddCanopyLine(
            line, run.grid.pixels, view,
            CanopyBookRows{workspace.canopy.interceptionSublimation.data(),
                           workspace.canopy.snowSublimation.data()});
        files.WriteLine(run, line);
        run.LineDone();
    }
}

}  // namespace ostrel
