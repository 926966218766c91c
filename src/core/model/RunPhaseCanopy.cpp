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
void LoadCanopyState(const ProjectSettings& s, CanopyBuffers& b, int i) {
    CanopyState& c = b.canopyState[i];
    const auto& f = b.dayFields;
    c.snowSwe = b.snow[kSnowSwe][i];
    c.snowDensity = b.snow[kSnowDensity][i];
    c.snowDepth = b.snow[kSnowDepth][i];
    c.snowDepthPrev = b.snow[kSnowDepth][i];
    c.surfaceTemp = f[kFieldSurfaceTemp][i];
    c.nitrogen = f[kFieldNitrogen][i];
    for (int k = 0; k < kBiomassPools; ++k) c.biomass[k] = f[kFieldBiomass + k][i];
    const uint8_t tex = b.texture[i];
    c.textureId = static_cast<double>(tex);
    const SoilTextureRow& row = s.soilTextures[TextureClassRow(tex)];
    c.wiltingPoint = row.wiltingPoint;
    c.fieldCapacity = row.fieldCapacity;
    c.porosity = row.porosity;
    c.maxSurfaceConductance = row.maxSurfaceConductance;
    c.ksHorizontal = row.ksHorizontal;
}

void FillInactive(CanopyBuffers& b, int i) {
    b.canopyWater[i] = UniformCanopyWater(kInactiveFill);
    b.energy[i] = EnergyFluxes{kInactiveFill, kInactiveFill, kInactiveFill};
    b.snowState[i] = SnowState{kInactiveFill, kInactiveFill, kInactiveFill};
    for (int k = kGppRow; k <= kRhRow; ++k) b.carbon[k][i] = kInactiveFill;
    b.waterIn[i] = kInactiveFill;
    b.carbon[kEtRow][i] = kInactiveCarbonFill;
    b.carbon[kUtRow][i] = kInactiveCarbonFill;
}

// Puts every raster of the phase at the band's first line; readers read ahead to its end.
bool SeekBand(RunContext& run, CanopyFiles& f, const LineBand& band) {
    const int line = band.first, end = band.End();
    for (RasterRowReader* r : {&f.texture, &f.landCover, &f.lai, &f.mask})
        run.SeekLine(*r, line, 1, end);
    for (auto& r : f.statePrev) run.SeekLine(r, line, sizeof(float), end);
    for (auto& r : f.snowPrev) run.SeekLine(r, line, sizeof(float), end);
    for (auto& r : f.climate) run.SeekLine(r, line, sizeof(int16_t), end);
    for (auto& w : f.canopyWaterOut)
        if (w.IsOpen()) run.SeekLine(w, line, sizeof(float));
    for (auto& w : f.energyOut) run.SeekLine(w, line, sizeof(float));
    for (auto& w : f.carbonOut) run.SeekLine(w, line, sizeof(float));
    run.SeekLine(f.waterInOut, line, sizeof(float));
    for (auto& w : f.snowNext) run.SeekLine(w, line, sizeof(float));
    return !run.error;
}

}  // namespace

void RunCanopyBand(RunContext& run, BandWorkspace& ws, int day, const LineBand& band) {
    if (!run.Running()) return;
    CanopyFiles& f = ws.canopyFiles;
    if (!OpenCanopyFiles(run, f, day) || !SeekBand(run, f, band)) return;
    const ProjectSettings& s = run.s;
    CanopyBuffers& b = ws.canopy;
    const int n = run.n;
    const float factor = static_cast<float>(s.nppFactor);
    const bool writeConductance = f.canopyWaterOut[kCanopyWaterRasterFields - 1].IsOpen();

    // The class whose parameter column ws.vegetation holds: neighbouring pixels mostly share
    // their class, and the step only reads the column, so it is copied again only when the
    // land-cover code changes.
    int vegetationCode = -1;
    for (int line = band.first; line < band.End() && run.Running(); ++line) {
        const DaySun sun = ComputeDaySun(day, LineLatitude(run.grid, line));

        for (int k = kGppRow; k <= kRhRow; ++k) std::fill(b.carbon[k].begin(), b.carbon[k].end(), 0.0f);
        std::fill(b.waterIn.begin(), b.waterIn.end(), 0.0f);
        for (int i = 0; i < n; ++i) ClearCanopyState(i, b.canopyState.data());

        run.ReadLine(f.texture, b.texture.data(), line);
        for (int k = 0; k < kSoilStateDayFields; ++k)
            run.ReadLine(f.statePrev[k], b.dayFields[kDaySoilFields[k]].data(), line);
        for (int k = 0; k < kSnowRows; ++k) run.ReadLine(f.snowPrev[k], b.snow[k].data(), line);
        if (run.error) break;
        for (int i = 0; i < n; ++i) LoadCanopyState(s, b, i);

        run.ReadLine(f.landCover, b.landCover.data(), line);
        run.ReadLine(f.mask, b.mask.data(), line);
        run.ReadLine(f.lai, b.laiBytes.data(), line);
        for (int k = 0; k < kClimateRows; ++k) run.ReadLine(f.climate[k], b.climate[k].data(), line);
        if (run.error) break;
        DecodeLaiLine(n, b.laiBytes.data(), b.lai.data());
        const auto& cl = b.climate;
        DecodeClimateLine(n, cl[kRadDirect].data(), cl[kRadDiffuse].data(), cl[kTmin].data(),
                          cl[kTmax].data(), cl[kPrecip].data(), cl[kDewPoint].data(),
                          cl[kWind].data(), b.dailyClimate.data());

        for (int i = 0; i < n; ++i) {
            const uint8_t code = b.landCover[i];
            if (code == 0 || b.mask[i] == 0) {
                FillInactive(b, i);
                continue;
            }
            CanopyState& c = b.canopyState[i];
            c.unsatStorage = b.dayFields[kFieldUnsatStorage][i];
            c.waterTable = b.dayFields[kFieldWaterTable][i];
            c.pondWater = b.dayFields[kFieldPondWater][i];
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
            b.waterIn[i] = static_cast<float>(c.waterInput);
            b.carbon[kEtRow][i] = static_cast<float>(c.transpiration + c.canopyEvaporation);
            b.carbon[kUtRow][i] = 0.0f;
        }

        float* waterRows[kCanopyWaterRasterFields];
        for (int k = 0; k < kCanopyWaterRasterFields; ++k) waterRows[k] = b.canopyWaterOut[k].data();
        UnpackCanopyWaterLine(n, b.canopyWater.data(), waterRows);
        for (int k = 0; k < kCanopyWaterRasterFields - 1; ++k)
            run.WriteLine(f.canopyWaterOut[k], waterRows[k], line);
        if (writeConductance)
            run.WriteLine(f.canopyWaterOut[kCanopyWaterRasterFields - 1],
                          waterRows[kCanopyWaterRasterFields - 1], line);

        UnpackEnergyLine(n, b.energy.data(), b.energyOut[0].data(), b.energyOut[1].data(),
                         b.energyOut[2].data());
        for (int k = 0; k < kEnergyRows; ++k) run.WriteLine(f.energyOut[k], b.energyOut[k].data(), line);

        UnpackSnowLine(n, b.snowState.data(), b.snow[kSnowSwe].data(), b.snow[kSnowDepth].data(),
                       b.snow[kSnowDensity].data());
        for (int k = 0; k < kSnowRows; ++k) run.WriteLine(f.snowNext[k], b.snow[k].data(), line);

        // Carbon and evapotranspiration leave the run in the project's output units.
        for (int k = 0; k < kCarbonRows; ++k) {
            const float* row = b.carbon[k].data();
            for (int i = 0; i < n; ++i) {
                const bool active = b.landCover[i] != 0 && b.mask[i] != 0;
                b.scaled[i] = active ? factor * row[i] : kInactiveCarbonFill;
            }
            run.WriteLine(f.carbonOut[k], b.scaled.data(), line);
        }
        run.WriteLine(f.waterInOut, b.waterIn.data(), line);
        run.LineDone();
    }
}

}  // namespace ostrel
