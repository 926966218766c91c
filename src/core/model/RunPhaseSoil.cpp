// Phase 2 of a day over one band of lines: per line, with the lines above and below at hand
// in three-line windows of the day d-1 state, soil temperature, lateral flow, vertical soil
// water and soil carbon and nitrogen; writes the band's lines of the soil state of day d and
// of the runoff and NEP rasters.
//
// A band needs nothing from the other bands of the same day: the windows hold only day d-1
// state, and the one thing the lateral flow carries from line to line, the "processed" marks
// of the line above, follows from that line's mask, elevations and water table alone (a pixel
// is processed unless it is no-data, masked out or already marked). So a band that starts
// below line 0 works the marks of the line above it out for itself.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "processes/LateralFlow.h"
#include "model/RunContext.h"
#include "processes/SoilCarbonNitrogen.h"
#include "processes/SoilTemperature.h"
#include "processes/VerticalSoilWater.h"
#include "project/SentinelValues.h"

namespace ostrel {

namespace {

// Reads line `line` of every field raster and of the DEM into window slot `slot`: the
// records, their no-data flags and their water-table elevations.
void ReadWindowLine(RunContext& run, PhaseRasterFiles& f, const SoilLineView& v, SoilBuffers& b,
                    int slot, int line) {
    const int n = run.grid.pixels;
    const std::size_t offset = static_cast<std::size_t>(b.slotStore[slot]) * n;
    for (int k = 0; k < kSoilStateFields; ++k) f.ReadEntry(run, kSoilFieldsBefore + k, line);
    f.ReadEntry(run, kSoilDem, line);
    if (run.error) return;
    SoilState* records = b.soilWindow.data() + offset;
    PackSoilStateLines(n, v.fieldsBefore, records);
    for (int i = 0; i < n; ++i) {
        const float dem = v.dem[i];
        b.flowFlag[offset + i] = dem >= kNoDataElevation ? kFlowDone : kFlowUnprocessed;
        b.headElevation[offset + i] = HeadElevation(dem, records[i].waterTable);
    }
    b.windowLine[slot] = line;
}

// The marks the lateral flow left on a line it has processed: every pixel that is not no-data
// and not masked out.
void MarkProcessed(SoilBuffers& b, int slot, const uint8_t* mask, int n) {
    const std::size_t offset = static_cast<std::size_t>(b.slotStore[slot]) * n;
    for (int i = 0; i < n; ++i) {
        int32_t& flag = b.flowFlag[offset + i];
        if (flag != kFlowDone && mask[i] != 0 && !(b.headElevation[offset + i] >= kNoDataElevation))
            flag = kFlowDone;
    }
}

// Moves the window down one line: slots 1 and 2 become slots 0 and 1, and the store of the
// line that leaves the window takes the next one.
void ShiftWindows(SoilBuffers& b) {
    b.slotStore = {b.slotStore[1], b.slotStore[2], b.slotStore[0]};
    b.windowLine = {b.windowLine[1], b.windowLine[2], -1};
}

// Brings the windows to `line` of `band` and returns the slot of the current line. Slot s
// holds line (line - current + s); lines outside the grid or more than one line outside the
// band stay out of the window.
int AdvanceWindows(RunContext& run, PhaseRasterFiles& f, const SoilLineView& v, SoilBuffers& b,
                   const LineBand& band, int line) {
    const int current = CurrentWindowSlot(line, run.grid.lines);
    int want[kWindowSlots];
    for (int s = 0; s < kWindowSlots; ++s) {
        want[s] = line - current + s;
        if (want[s] < 0 || want[s] >= run.grid.lines || want[s] < band.first - 1 ||
            want[s] > band.End())
            want[s] = -1;
    }
    if (want[0] >= 0 && b.windowLine[1] == want[0] && b.windowLine[2] == want[1]) ShiftWindows(b);
    for (int s = 0; s < kWindowSlots && !run.error; ++s) {
        if (want[s] < 0 || b.windowLine[s] == want[s]) continue;
        ReadWindowLine(run, f, v, b, s, want[s]);
        if (want[s] == band.first - 1) MarkProcessed(b, s, b.maskAbove.data(), run.grid.pixels);
    }
    return current;
}

// Puts every raster of the phase at the band (see PhaseRasterFiles::SeekBand), reads the mask
// of the line above the band and empties the windows.
bool SeekBand(RunContext& run, PhaseRasterFiles& f, SoilBuffers& b, const LineBand& band) {
    f.SeekBand(run, band);
    if (band.first > 0) f.ReadEntry(run, kSoilMask, band.first - 1, b.maskAbove.data());
    b.windowLine = {-1, -1, -1};
    b.slotStore = {0, 1, 2};
    return !run.error;
}

// The soil steps of one line over the windows: soil temperature, lateral flow, vertical soil
// water, then carbon and nitrogen, into the worker's current records and the line's flux rows.
void ComputeSoilLine(RunContext& run, BandWorkspace& ws, const SoilLineView& v, int line,
                     int current) {
    SoilBuffers& b = ws.soil;
    const int n = run.grid.pixels;
    const float* headSlots[kWindowSlots];
    int32_t* flagSlots[kWindowSlots];
    const SoilState* soilSlots[kWindowSlots];
    for (int w = 0; w < kWindowSlots; ++w) {
        const std::size_t offset = static_cast<std::size_t>(b.slotStore[w]) * n;
        headSlots[w] = b.headElevation.data() + offset;
        flagSlots[w] = b.flowFlag.data() + offset;
        soilSlots[w] = b.soilWindow.data() + offset;
    }
    std::copy_n(soilSlots[current], n, b.current.data());
    PackCanopyWaterLine(n, v.canopyWater, b.canopyWater.data());

    float* const* out = v.out;
    for (int k : {kBaseflowRow, kNepRow, kInflowRow, kOutflowRow, kRunoffRow})
        std::fill(out[k], out[k] + n, 0.0f);

    // The soil steps read the day's maximum temperature as written (int16 tenths); they
    // take its -9999 elevation fill as 0 C themselves, and the vertical soil water step
    // takes the -777 base-flow fill as no base flow.
    SoilLine soilLine;
    soilLine.range = PixelRange{0, n};
    soilLine.soil = b.current.data();
    soilLine.mask = v.mask;
    soilLine.landCover = v.landCover;
    soilLine.texture = v.texture;
    soilLine.soilTextures = run.settings.soilTextures;
    soilLine.tmaxTenths = v.tmax;
    soilLine.snowDepthBefore = v.snowDepthBefore;
    soilLine.waterInput = v.waterIn;
    soilLine.npp = v.npp;
    soilLine.canopyWater = b.canopyWater.data();
    soilLine.baseflow = out[kBaseflowRow];
    soilLine.runoff = out[kRunoffRow];
    soilLine.capillaryRise = out[kCapillaryRiseRow];
    soilLine.percolation = out[kPercolationRow];
    soilLine.nep = out[kNepRow];
    ComputeSoilTemperature(soilLine, ws.memos.surfaceOffset);
    // The lateral flow marks the pixels it has handled left to right and reads those
    // marks for the pixels after them.
    ComputeLateralFlow(run.grid, line, v.mask, headSlots, flagSlots, soilSlots, out[kBaseflowRow],
                       out[kInflowRow], out[kOutflowRow], ws.memos.transmissivity);
    // Vertical soil water, then carbon and nitrogen: the carbon step of a pixel reads what
    // the water step has just left in that pixel.
    ComputeVerticalSoilWater(soilLine);
    ComputeSoilCarbonNitrogen(soilLine, ws.memos.soilCarbon);
}

}  // namespace

void RunSoilBand(RunContext& run, BandWorkspace& ws, int day, const LineBand& band) {
    if (!run.Running()) return;
    PhaseRasterFiles& files = ws.soilRasters;
    SoilBuffers& b = ws.soil;
    if (!files.Open(run, day) || !SeekBand(run, files, b, band)) return;
    const SoilLineView view = ViewSoilLine(files);
    // The records unpack into the day fields' output rows; the static fields are not written.
    float* fieldRows[kSoilStateFields];
    for (int k = 0; k < kSoilStateFields; ++k)
        fieldRows[k] = view.stateOut[k] ? view.stateOut[k] : b.staticFieldsOut.data();

    for (int line = band.first; line < band.End() && run.Running(); ++line) {
        const int current = AdvanceWindows(run, files, view, b, band, line);
        if (run.error || !files.ReadLine(run, line)) break;
        ComputeSoilLine(run, ws, view, line, current);
        const SoilState* before =
            b.soilWindow.data() + static_cast<std::size_t>(b.slotStore[current]) * run.grid.pixels;
        run.waterBalance.AddSoilLine(line, run.grid.pixels, view, before, b.current.data());
        run.carbonBalance.AddSoilLine(line, run.grid.pixels, view, before, b.current.data());
        UnpackSoilStateLine(run.grid.pixels, b.current.data(), fieldRows);
        files.WriteLine(run, line);
        run.LineDone();
    }
}

}  // namespace ostrel
