// Phase 1 of a day over one band of lines: the canopy step of every active pixel, line by
// line, writing the band's lines of the day's canopy-water, energy, snow, carbon and
// evapotranspiration rasters. Every line is independent of every other line, so bands run on
// different workers without waiting for each other.
#include <algorithm>
#include <cstdio>

#include "model/PixelRecordPacking.h"
#include "model/RunContext.h"
#include "processes/CanopyStep.h"

namespace ostrel {

namespace {

// The CanopyState values every pixel starts its day with, from the day d-1 rasters and the
// texture table row of its class.
void LoadCanopyState(const ProjectSettings& s, const CanopyLineView& v, CanopyBuffers& b, int i) {
    CanopyState& c = b.canopyState[i];
    const auto& f = v.stateBefore;
    c.snowSwe = v.snowBefore[kSnowSwe][i];
    c.snowDensity = v.snowBefore[kSnowDensity][i];
    c.snowDepth = v.snowBefore[kSnowDepth][i];
    c.snowDepthPrev = v.snowBefore[kSnowDepth][i];
    c.surfaceTemp = f[kFieldSurfaceTemp][i];
    c.nitrogen = f[kFieldNitrogen][i];
    for (int k = 0; k < kBiomassPools; ++k) c.biomass[k] = f[kFieldBiomass + k][i];
    const uint8_t tex = v.texture[i];
    c.textureId = static_cast<double>(tex);
    const SoilTextureRow& row = s.soilTextures[TextureClassRow(tex)];
    c.wiltingPoint = row.wiltingPoint;
    c.fieldCapacity = row.fieldCapacity;
    c.porosity = row.porosity;
    c.maxSurfaceConductance = row.maxSurfaceConductance;
    c.ksHorizontal = row.ksHorizontal;
}

void FillInactive(const CanopyLineView& v, CanopyBuffers& b, int i) {
    b.canopyWater[i] = UniformCanopyWater(kInactiveFill);
    b.energy[i] = EnergyFluxes{kInactiveFill, kInactiveFill, kInactiveFill};
    b.snowState[i] = SnowState{kInactiveFill, kInactiveFill, kInactiveFill};
    for (int k = kGppRow; k <= kRhRow; ++k) b.carbon[k][i] = kInactiveFill;
    v.waterIn[i] = kInactiveFill;
    b.carbon[kEtRow][i] = kInactiveCarbonFill;
    b.carbon[kUtRow][i] = kInactiveCarbonFill;
}

// Decodes the line's leaf areas and climate and runs the canopy step of every active pixel
// into the worker's records; inactive pixels get the fills of every output.
void ComputeCanopyLine(RunContext& run, BandWorkspace& ws, const CanopyLineView& v, int day,
                       int line, int& vegetationCode) {
    const ProjectSettings& s = run.settings;
    CanopyBuffers& b = ws.canopy;
    const int n = run.grid.pixels;
    const DaySun sun = ComputeDaySun(day, LineLatitude(run.grid, line));

    for (int k = kGppRow; k <= kRhRow; ++k) std::fill(b.carbon[k].begin(), b.carbon[k].end(), 0.0f);
    std::fill(v.waterIn, v.waterIn + n, 0.0f);
    for (int i = 0; i < n; ++i) ClearCanopyState(i, b.canopyState.data());
    for (int i = 0; i < n; ++i) LoadCanopyState(s, v, b, i);
    DecodeLaiLine(n, v.laiBytes, b.lai.data());
    const auto& cl = v.climate;
    DecodeClimateLine(n, cl[kRadDirect], cl[kRadDiffuse], cl[kTmin], cl[kTmax], cl[kPrecip],
                      cl[kDewPoint], cl[kWind], b.dailyClimate.data());

    for (int i = 0; i < n; ++i) {
        const uint8_t code = v.landCover[i];
        if (!IsActivePixel(code, v.mask[i])) {
            FillInactive(v, b, i);
            continue;
        }
        CanopyState& c = b.canopyState[i];
        c.unsatStorage = v.stateBefore[kFieldUnsatStorage][i];
        c.waterTable = v.stateBefore[kFieldWaterTable][i];
        c.pondWater = v.stateBefore[kFieldPondWater][i];
        // The step only reads the class's parameter column, and neighbouring pixels mostly
        // share their class: the column is copied again only when the code changes.
        if (code != vegetationCode) {
            LookupClassParameters(ws.vegetation, code, s);
            vegetationCode = code;
        }
        RunCanopyStep(day, s.startDay, sun, b.lai[i], code, ws.vegetation, b.dailyClimate[i], c,
                      b.canopyWater[i], ws.work, s.landCoverRanges, ws.memos.canopy);
        b.carbon[kGppRow][i] = static_cast<float>(c.gpp);
        b.carbon[kNppRow][i] = static_cast<float>(c.npp);
        b.carbon[kRaRow][i] = static_cast<float>(c.ra);
        b.carbon[kRhRow][i] = static_cast<float>(c.rh);
        const CanopyFluxes& fx = ws.work.fluxes;
        b.energy[i] = EnergyFluxes{static_cast<float>(fx.snowmelt),
                                   static_cast<float>(fx.radiationMelt),
                                   static_cast<float>(fx.temperatureMelt)};
        b.snowState[i] = SnowState{static_cast<float>(c.snowSwe), static_cast<float>(c.snowDepth),
                                   static_cast<float>(c.snowDensity)};
        v.waterIn[i] = static_cast<float>(c.waterInput);
        b.carbon[kEtRow][i] = static_cast<float>(c.transpiration + c.canopyEvaporation);
        b.carbon[kUtRow][i] = 0.0f;
    }
}

// Unpacks the worker's records into the line's output rows; carbon and evapotranspiration
// leave the run in the project's output units.
void PackCanopyOutputs(const RunContext& run, const BandWorkspace& ws, const CanopyLineView& v) {
    const CanopyBuffers& b = ws.canopy;
    const int n = run.grid.pixels;
    UnpackCanopyWaterLine(n, b.canopyWater.data(), v.canopyWater);
    UnpackEnergyLine(n, b.energy.data(), v.energy[0], v.energy[1], v.energy[2]);
    UnpackSnowLine(n, b.snowState.data(), v.snow[kSnowSwe], v.snow[kSnowDepth],
                   v.snow[kSnowDensity]);
    const float factor = static_cast<float>(run.settings.nppFactor);
    for (int k = 0; k < kCarbonRows; ++k) {
        const float* row = b.carbon[k].data();
        for (int i = 0; i < n; ++i) {
            v.carbon[k][i] =
                IsActivePixel(v.landCover[i], v.mask[i]) ? factor * row[i] : kInactiveCarbonFill;
        }
    }
}

}  // namespace

void RunCanopyBand(RunContext& run, BandWorkspace& ws, int day, const LineBand& band) {
    if (!run.Running()) return;
    PhaseRasterFiles& files = ws.canopyRasters;
    if (!files.Open(run, day) || !files.SeekBand(run, band)) return;
    const CanopyLineView view = ViewCanopyLine(files);

    // The class whose parameter column ws.vegetation holds.
    int vegetationCode = -1;
    for (int line = band.first; line < band.End() && run.Running(); ++line) {
        if (!files.ReadLine(run, line)) break;
        ComputeCanopyLine(run, ws, view, day, line, vegetationCode);
        PackCanopyOutputs(run, ws, view);
        run.waterBalance.AddCanopyLine(line, run.grid.pixels, view);
        files.WriteLine(run, line);
        run.LineDone();
    }
}

}  // namespace ostrel
