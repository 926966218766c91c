// Phase 2 of a day over one band of lines: per line, with the lines above and below at hand
// in three-line windows of the day d-1 state, soil temperature, lateral flow, vertical soil
// water and soil carbon and nitrogen; writes the band's lines of the soil state of day d and
// of the runoff, NEP and heterotrophic respiration rasters.
//
// A band needs nothing from the other bands of the same day: the windows hold only day d-1
// state, and the one thing the lateral flow carries from line to line, the "processed" marks
// of the line above, follows from that line's mask, elevations and water table alone (a pixel
// is processed unless it is no-data, masked out or already marked). So a band that starts
// below line 0 works the marks of the line above it out for itself.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/PixelRecordPacking.h"
#include "model/RunPhases.h"
#include "processes/ConservingLateralFlow.h"
#include "processes/LateralFlow.h"
#include "processes/SoilCarbonNitrogen.h"
#include "processes/SoilTemperature.h"
#include "processes/VerticalSoilWater.h"
#include "project/SentinelValues.h"

namespace ostrel {

namespace {

// Reads line `line` of every field raster and of the DEM into window slot `slot`: the
// records, their no-data flags and their water-table elevations.
void ReadWindowLine(RunContext& run, PhaseRasterFiles& files, const SoilLineView& view,
                    SoilBuffers& buffers, int slot, int line) {
    const int n = run.grid.pixels;
    const std::size_t offset = static_cast<std::size_t>(buffers.slotStore[slot]) * n;
    for (int k = 0; k < kSoilStateFields; ++k) files.ReadEntry(run, kSoilFieldsBefore + k, line);
    files.ReadEntry(run, kSoilDem, line);
    if (run.error) return;
    SoilState* records = buffers.soilWindow.data() + offset;
    PackSoilStateLines(n, view.fieldsBefore, records);
    for (int i = 0; i < n; ++i) {
        const float dem = view.dem[i];
        buffers.flowFlag[offset + i] = dem >= kNoDataElevation ? kFlowDone : kFlowUnprocessed;
        buffers.headElevation[offset + i] = HeadElevation(dem, records[i].waterTable);
    }
    buffers.windowLine[slot] = line;
}

// The marks the lateral flow left on a line it has processed: every pixel that is not no-data
// and not masked out.
void MarkProcessed(SoilBuffers& buffers, int slot, const uint8_t* mask, int n) {
    const std::size_t offset = static_cast<std::size_t>(buffers.slotStore[slot]) * n;
    for (int i = 0; i < n; ++i) {
        int32_t& flag = buffers.flowFlag[offset + i];
        if (flag != kFlowDone && mask[i] != 0 &&
            !(buffers.headElevation[offset + i] >= kNoDataElevation))
            flag = kFlowDone;
    }
}

// Moves the window down one line: slots 1 and 2 become slots 0 and 1, and the store of the
// line that leaves the window takes the next one.
void ShiftWindows(SoilBuffers& buffers) {
    buffers.slotStore = {buffers.slotStore[1], buffers.slotStore[2], buffers.slotStore[0]};
    buffers.windowLine = {buffers.windowLine[1], buffers.windowLine[2], -1};
}

// Brings the windows to `line` of `band` and returns the slot of the current line. Slot s
// holds line (line - current + s); lines outside the grid or more than one line outside the
// band stay out of the window.
int AdvanceWindows(RunContext& run, PhaseRasterFiles& files, const SoilLineView& view,
                   SoilBuffers& buffers, const LineBand& band, int line) {
    const int current = CurrentWindowSlot(line, run.grid.lines);
    int want[kWindowSlots];
    for (int slot = 0; slot < kWindowSlots; ++slot) {
        want[slot] = line - current + slot;
        if (want[slot] < 0 || want[slot] >= run.grid.lines || want[slot] < band.first - 1 ||
            want[slot] > band.End())
            want[slot] = -1;
    }
    if (want[0] >= 0 && buffers.windowLine[1] == want[0] && buffers.windowLine[2] == want[1])
        ShiftWindows(buffers);
    for (int slot = 0; slot < kWindowSlots && !run.error; ++slot) {
        if (want[slot] < 0 || buffers.windowLine[slot] == want[slot]) continue;
        ReadWindowLine(run, files, view, buffers, slot, want[slot]);
        if (want[slot] == band.first - 1)
            MarkProcessed(buffers, slot, buffers.maskAbove.data(), run.grid.pixels);
    }
    return current;
}

// Puts every raster of the phase at the band (see PhaseRasterFiles::SeekBand), reads the mask
// of the line above the band and empties the windows.
bool SeekBand(RunContext& run, PhaseRasterFiles& files, SoilBuffers& buffers,
              const LineBand& band) {
    files.SeekBand(run, band);
    if (band.first > 0) files.ReadEntry(run, kSoilMask, band.first - 1, buffers.maskAbove.data());
    buffers.windowLine = {-1, -1, -1};
    buffers.slotStore = {0, 1, 2};
    buffers.lateral.BeginBand(band);
    return !run.error;
}

// The soil steps of one line over the windows: soil temperature, lateral flow, vertical soil
// water, then carbon and nitrogen, into the worker's current records and the line's flux rows.
void ComputeSoilLine(RunContext& run, BandWorkspace& workspace, const SoilLineView& view, int line,
                     int current) {
    SoilBuffers& buffers = workspace.soil;
    const int n = run.grid.pixels;
    const float* headSlots[kWindowSlots];
    int32_t* flagSlots[kWindowSlots];
    const SoilState* soilSlots[kWindowSlots];
    for (int w = 0; w < kWindowSlots; ++w) {
        const std::size_t offset = static_cast<std::size_t>(buffers.slotStore[w]) * n;
        headSlots[w] = buffers.headElevation.data() + offset;
        flagSlots[w] = buffers.flowFlag.data() + offset;
        soilSlots[w] = buffers.soilWindow.data() + offset;
    }
    CopySoilStateLine(n, soilSlots[current], buffers.current.data());
    PackCanopyWaterLine(n, view.canopyWater, buffers.canopyWater.data());

    float* const* out = view.out;
    for (int k : {kBaseflowRow, kNepRow, kInflowRow, kOutflowRow, kRunoffRow, kRhRow})
        std::fill(out[k], out[k] + n, 0.0f);

    // The soil steps read the day's maximum temperature as written (int16 tenths); they
    // take its -9999 elevation fill as 0 C themselves, and the vertical soil water step
    // takes the -777 base-flow fill as no base flow.
    SoilLine soilLine;
    soilLine.range = PixelRange{0, n};
    soilLine.water = run.job.waterModel;
    soilLine.soil = buffers.current.data();
    soilLine.mask = view.mask;
    soilLine.landCover = view.landCover;
    soilLine.texture = view.texture;
    soilLine.soilTextures = run.settings.soilTextures;
    soilLine.tmaxTenths = view.tmax;
    soilLine.snowDepthBefore = view.snowDepthBefore;
    soilLine.waterInput = view.waterIn;
    soilLine.npp = view.npp;
    soilLine.canopyWater = buffers.canopyWater.data();
    soilLine.baseflow = out[kBaseflowRow];
    soilLine.runoff = out[kRunoffRow];
    soilLine.capillaryRise = out[kCapillaryRiseRow];
    soilLine.percolation = out[kPercolationRow];
    soilLine.nep = out[kNepRow];
    soilLine.rh = out[kRhRow];
    std::fill(buffers.unmetDemand.begin(), buffers.unmetDemand.end(), 0.0f);
    std::fill(buffers.lateralToActive.begin(), buffers.lateralToActive.end(), 0.0f);
    soilLine.unmetDemand = buffers.unmetDemand.data();
    ComputeSoilTemperature(soilLine, workspace.memos.surfaceOffset);
    const bool conserving = run.job.waterModel == WaterModel::Conserving;
    TransmissivityMemo& memo = workspace.memos.transmissivity;
    if (!buffers.lateral.Prepare(run, workspace.soilRasters, line, soilSlots, current, memo,
                                 conserving))
        return;
    LateralNeighbourLines cells;
    buffers.lateral.Cells(line, soilSlots, current, cells);
    if (conserving) {
        const double* caps[3];
        buffers.lateral.Caps(line, caps);
        ComputeConservingLateralFlow(run.grid, line, cells, caps, memo, out[kBaseflowRow],
                                     out[kInflowRow], out[kOutflowRow],
                                     buffers.lateralToActive.data());
    } else {
        // The lateral flow marks the pixels it has handled left to right and reads those
        // marks for the pixels after them.
        ComputeLateralFlow(run.grid, line, view.mask, headSlots, flagSlots, soilSlots,
                           out[kBaseflowRow], out[kInflowRow], out[kOutflowRow], memo);
        DescribedOutflowToActive(run.grid, line, cells, memo, out[kBaseflowRow],
                                 buffers.lateralToActive.data());
    }
    // Vertical soil water, then carbon and nitrogen: the carbon step of a pixel reads what
    // the water step has just left in that pixel.
    ComputeVerticalSoilWater(soilLine);
    ComputeSoilCarbonNitrogen(soilLine, workspace.memos.soilCarbon);
}

}  // namespace

void RunSoilBand(RunContext& run, BandWorkspace& workspace, int day, const LineBand& band) {
    if (!run.Running()) return;
    PhaseRasterFiles& files = workspace.soilRasters;
    SoilBuffers& buffers = workspace.soil;
    if (!files.Open(run, day) || !SeekBand(run, files, buffers, band)) return;
    const SoilLineView view = ViewSoilLine(files);
    // The records unpack into the day fields' output rows; the static fields are not written.
    float* fieldRows[kSoilStateFields];
    for (int k = 0; k < kSoilStateFields; ++k)
        fieldRows[k] = view.stateOut[k] ? view.stateOut[k] : buffers.staticFieldsOut.data();

    for (int line = band.first; line < band.End() && run.Running(); ++line) {
        const int current = AdvanceWindows(run, files, view, buffers, band, line);
        if (run.error || !files.ReadLine(run, line)) break;
        ComputeSoilLine(run, workspace, view, line, current);
        const SoilState* before =
            buffers.soilWindow.data() +
            static_cast<std::size_t>(buffers.slotStore[current]) * run.grid.pixels;
        run.waterBalance.AddSoilLine(line, run.grid.pixels, view, before, buffers.current.data(),
                                     SoilBookRows{buffers.unmetDemand.data(),
                                                  buffers.lateralToActive.data()});
        run.carbonBalance.AddSoilLine(line, run.grid.pixels, view, before, buffers.current.data());
        UnpackSoilStateLine(run.grid.pixels, buffers.current.data(), fieldRows);
        files.WriteLine(run, line);
        run.LineDone();
    }
}

}  // namespace ostrel
