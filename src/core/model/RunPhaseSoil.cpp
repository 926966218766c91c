// Phase 2 of a day: per line, with the lines above and below at hand in three-line windows
// of the day d-1 state, soil temperature, lateral flow, vertical soil water and soil carbon
// and nitrogen; writes the soil state of day d and the runoff and NEP rasters. The per-pixel
// steps run over the run's workers; the lateral flow runs over the whole line on one thread.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/LateralFlow.h"
#include "model/RunContext.h"
#include "processes/SoilCarbonNitrogen.h"
#include "processes/SoilTemperature.h"
#include "processes/VerticalSoilWater.h"
#include "project/SentinelValues.h"

namespace ostrel {

namespace {

// The 43 field rasters feeding the windows: the six static ones and the 37 of day d-1.
RasterRowReader& FieldReader(RunContext& run, int field) {
    for (std::size_t k = 0; k < kStaticSoilFields.size(); ++k)
        if (kStaticSoilFields[k] == field) return run.staticSoil[k];
    for (int k = 0; k < kSoilStateDayFields; ++k)
        if (kDaySoilFields[k] == field) return run.statePrev[k];
    return run.staticSoil[0];  // not reached: every field is in one of the lists
}

// Reads the next line of every field raster and of the DEM into a window slot and marks
// its cells: no-data elevations take no part in the lateral exchange.
void ReadWindowSlot(RunContext& run, std::array<RasterRowReader*, kSoilStateFields>& readers,
                    int slot, int line) {
    const std::size_t offset = static_cast<std::size_t>(slot) * run.n;
    for (int k = 0; k < kSoilStateFields; ++k)
        run.ReadLine(*readers[k], run.fieldWindows[k].data() + offset, line);
    run.ReadLine(run.dem, run.demWindow.data() + offset, line);
    for (int i = 0; i < run.n; ++i)
        run.flowFlag[offset + i] =
            run.demWindow[offset + i] >= kNoDataElevation ? kFlowDone : kFlowUnprocessed;
}

void ShiftWindows(RunContext& run) {
    const std::size_t n = run.n;
    for (auto& w : run.fieldWindows) std::memmove(w.data(), w.data() + n, 2 * n * sizeof(float));
    std::memmove(run.demWindow.data(), run.demWindow.data() + n, 2 * n * sizeof(float));
    std::memmove(run.flowFlag.data(), run.flowFlag.data() + n, 2 * n * sizeof(int32_t));
}

void PackWindow(RunContext& run) {
    const float* rows[kSoilStateFields];
    for (int k = 0; k < kSoilStateFields; ++k) rows[k] = run.fieldWindows[k].data();
    PackSoilStateLines(run.n * kWindowSlots, rows, run.soilWindow.data());
}

// Water-table elevation of the cells of the first `slots` window slots.
void ComputeHeadElevation(RunContext& run, int slots) {
    const std::size_t cells = static_cast<std::size_t>(slots) * run.n;
    const float* waterTable = run.fieldWindows[7].data();
    for (std::size_t c = 0; c < cells; ++c)
        run.headElevation[c] = HeadElevation(run.demWindow[c], waterTable[c]);
}

// Brings the windows to `line` and returns the slot of the current line.
int AdvanceWindows(RunContext& run, std::array<RasterRowReader*, kSoilStateFields>& readers,
                   int line) {
    const int lines = run.lines;
    if (line == 0) {
        ReadWindowSlot(run, readers, 0, 0);
        // A one-line grid has no line below; its slot 1 stays out of the window.
        const int filled = lines > 1 ? 2 : 1;
        if (lines > 1) ReadWindowSlot(run, readers, 1, 1);
        PackWindow(run);
        ComputeHeadElevation(run, filled);
        return 0;
    }
    if (line == lines - 1) return CurrentWindowSlot(line, lines);
    if (line == 1) {
        ReadWindowSlot(run, readers, 2, 2);
    } else {
        ShiftWindows(run);
        ReadWindowSlot(run, readers, 2, line + 1);
    }
    PackWindow(run);
    ComputeHeadElevation(run, kWindowSlots);
    return 1;
}

// The grid as the per-pixel soil steps see a range [begin, end) of a line: they use the
// pixel count only as their loop bound and read no neighbouring pixel, so the range runs on
// rows that start at `begin`.
RunGrid RangeGrid(const RunGrid& grid, int begin, int end) {
    RunGrid range = grid;
    range.pixels = end - begin;
    return range;
}

}  // namespace

void RunSoilPhase(RunContext& run, int day) {
    if (!run.Running()) return;
    const ProjectSettings& s = run.s;
    run.BeginDayPhase("Now Hydrological and Biogeochemical Part (day %d of %d)..", day, "soil phase");

    const int n = run.n;
    std::array<RasterRowReader*, kSoilStateFields> readers{};
    for (int k = 0; k < kSoilStateFields; ++k) readers[k] = &FieldReader(run, k);
    const float* headSlots[kWindowSlots];
    int32_t* flagSlots[kWindowSlots];
    const SoilState* soilSlots[kWindowSlots];
    for (int w = 0; w < kWindowSlots; ++w) {
        headSlots[w] = run.headElevation.data() + static_cast<std::size_t>(w) * n;
        flagSlots[w] = run.flowFlag.data() + static_cast<std::size_t>(w) * n;
        soilSlots[w] = run.soilWindow.data() + static_cast<std::size_t>(w) * n;
    }
    const float* canopyRows[kCanopyWaterRasterFields] = {};
    for (int k = 0; k < 7; ++k) canopyRows[k] = run.canopyWaterRows[k].data();
    float* fieldRows[kSoilStateFields];
    for (int k = 0; k < kSoilStateFields; ++k) fieldRows[k] = run.fieldRows[k].data();
    auto& out = run.soilOutRows;

    for (int line = 0; line < run.lines && run.Running(); ++line) {
        const int current = AdvanceWindows(run, readers, line);
        if (run.error) break;
        std::copy_n(soilSlots[current], n, run.currentSoil.data());

        run.ReadLine(run.waterInIn, run.waterInRow.data(), line);
        run.ReadLine(run.snowPrev[kSnowDepth], run.prevSnowDepthRow.data(), line);
        run.ReadLine(run.nppIn, run.nppReadRow.data(), line);
        run.ReadLine(run.climate[kTmax], run.climateRows[kTmax].data(), line);
        for (int k = 0; k < 7; ++k) run.ReadLine(run.canopyWaterIn[k], run.canopyWaterRows[k].data(), line);
        run.ReadLine(run.mask, run.maskRow.data(), line);
        run.ReadLine(run.texture, run.textureRow.data(), line);
        run.ReadLine(run.landCover, run.landCoverRow.data(), line);
        if (run.error) break;
        PackCanopyWaterLine(n, canopyRows, run.canopyWater.data());

        for (int k : {kBaseflowRow, kNepRow, kInflowRow, kOutflowRow, kRunoffRow})
            std::fill(out[k].begin(), out[k].end(), 0.0f);

        // The soil steps read the day's maximum temperature as written (int16 tenths); they
        // take its -9999 elevation fill as 0 C themselves, and the vertical soil water step
        // takes the -777 base-flow fill as no base flow.
        const int16_t* tmax = run.climateRows[kTmax].data();
        run.workers.Run(n, [&](int, int begin, int end) {
            const RunGrid range = RangeGrid(run.grid, begin, end);
            ComputeSoilTemperature(range, run.currentSoil.data() + begin,
                                   run.prevSnowDepthRow.data() + begin,
                                   run.landCoverRow.data() + begin, run.maskRow.data() + begin,
                                   tmax + begin);
        });
        // The lateral flow marks the pixels it has handled left to right and reads those
        // marks for the pixels after them: one pass over the whole line on this thread.
        ComputeLateralFlow(run.grid, line, run.maskRow.data(), headSlots, flagSlots, soilSlots,
                           out[kBaseflowRow].data(), out[kInflowRow].data(),
                           out[kOutflowRow].data());
        // Vertical soil water, then carbon and nitrogen, pixel by pixel: the carbon step of a
        // pixel reads what the water step has just left in that pixel only.
        run.workers.Run(n, [&](int, int begin, int end) {
            const RunGrid range = RangeGrid(run.grid, begin, end);
            ComputeVerticalSoilWater(range, out[kBaseflowRow].data() + begin,
                                     run.waterInRow.data() + begin, out[kRunoffRow].data() + begin,
                                     run.textureRow.data() + begin, s.soilTextures,
                                     run.currentSoil.data() + begin,
                                     out[kCapillaryRiseRow].data() + begin,
                                     out[kPercolationRow].data() + begin,
                                     run.canopyWater.data() + begin,
                                     run.landCoverRow.data() + begin, run.maskRow.data() + begin);
            ComputeSoilCarbonNitrogen(range, run.currentSoil.data() + begin,
                                      run.textureRow.data() + begin, run.waterInRow.data() + begin,
                                      run.nppReadRow.data() + begin,
                                      run.landCoverRow.data() + begin, tmax + begin,
                                      run.maskRow.data() + begin, out[kNepRow].data() + begin,
                                      s.soilTextures);
        });

        UnpackSoilStateLine(n, run.currentSoil.data(), fieldRows);
        for (int k = 0; k < kSoilStateDayFields; ++k)
            run.WriteLine(run.stateNext[k], fieldRows[kDaySoilFields[k]], line);
        for (int k = 0; k < kSoilOutRows; ++k) run.WriteLine(run.soilOut[k], out[k].data(), line);
        run.progress.Step(line, run.lines);
    }
}

}  // namespace ostrel
