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
void ReadWindowLine(RunContext& run, SoilFiles& f, SoilBuffers& b, int slot, int line) {
    const int n = run.n;
    const std::size_t offset = static_cast<std::size_t>(b.slotStore[slot]) * n;
    const float* rows[kSoilStateFields];
    for (int k = 0; k < kSoilStateFields; ++k) {
        run.ReadLine(f.fields[k], b.readFields[k].data(), line);
        rows[k] = b.readFields[k].data();
    }
    run.ReadLine(f.dem, b.dem.data(), line);
    if (run.error) return;
    SoilState* records = b.soilWindow.data() + offset;
    PackSoilStateLines(n, rows, records);
    for (int i = 0; i < n; ++i) {
        const float dem = b.dem[i];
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
int AdvanceWindows(RunContext& run, SoilFiles& f, SoilBuffers& b, const LineBand& band, int line) {
    const int current = CurrentWindowSlot(line, run.lines);
    int want[kWindowSlots];
    for (int s = 0; s < kWindowSlots; ++s) {
        want[s] = line - current + s;
        if (want[s] < 0 || want[s] >= run.lines || want[s] < band.first - 1 || want[s] > band.End())
            want[s] = -1;
    }
    if (want[0] >= 0 && b.windowLine[1] == want[0] && b.windowLine[2] == want[1]) ShiftWindows(b);
    for (int s = 0; s < kWindowSlots && !run.error; ++s) {
        if (want[s] < 0 || b.windowLine[s] == want[s]) continue;
        ReadWindowLine(run, f, b, s, want[s]);
        if (want[s] == band.first - 1) MarkProcessed(b, s, b.maskAbove.data(), run.n);
    }
    return current;
}

// Puts every raster of the phase at the band's first line (the windows' readers one line
// above it) and reads the mask of the line above the band. Readers read ahead to the band's
// end (the windows' readers to the line below it).
bool SeekBand(RunContext& run, SoilFiles& f, SoilBuffers& b, const LineBand& band) {
    const int first = band.first, end = band.End();
    const int windowFirst = first > 0 ? first - 1 : 0;
    const int windowEnd = end < run.lines ? end + 1 : end;
    for (auto& r : f.fields) run.SeekLine(r, windowFirst, sizeof(float), windowEnd);
    run.SeekLine(f.dem, windowFirst, sizeof(float), windowEnd);
    run.SeekLine(f.mask, windowFirst, 1, windowEnd);
    if (first > 0) run.ReadLine(f.mask, b.maskAbove.data(), first - 1);
    for (RasterRowReader* r : {&f.waterIn, &f.prevSnowDepth, &f.npp})
        run.SeekLine(*r, first, sizeof(float), end);
    run.SeekLine(f.tmax, first, sizeof(int16_t), end);
    for (auto& r : f.canopyWater) run.SeekLine(r, first, sizeof(float), end);
    run.SeekLine(f.texture, first, 1, end);
    run.SeekLine(f.landCover, first, 1, end);
    for (auto& w : f.stateNext) run.SeekLine(w, first, sizeof(float));
    for (auto& w : f.out) run.SeekLine(w, first, sizeof(float));
    b.windowLine = {-1, -1, -1};
    b.slotStore = {0, 1, 2};
    return !run.error;
}

}  // namespace

void RunSoilBand(RunContext& run, BandWorkspace& ws, int day, const LineBand& band) {
    if (!run.Running()) return;
    const ProjectSettings& s = run.s;
    SoilFiles& f = ws.soilFiles;
    SoilBuffers& b = ws.soil;
    if (!OpenSoilFiles(run, f, day) || !SeekBand(run, f, b, band)) return;

    const int n = run.n;
    const float* headSlots[kWindowSlots];
    int32_t* flagSlots[kWindowSlots];
    const SoilState* soilSlots[kWindowSlots];
    const float* canopyRows[kCanopyWaterRasterFields] = {};
    for (int k = 0; k < kCanopyWaterReadBack; ++k) canopyRows[k] = b.canopyWaterRows[k].data();
    float* fieldRows[kSoilStateFields];
    for (int k = 0; k < kSoilStateFields; ++k) fieldRows[k] = b.writeFields[k].data();
    auto& out = b.out;

    for (int line = band.first; line < band.End() && run.Running(); ++line) {
        const int current = AdvanceWindows(run, f, b, band, line);
        if (run.error) break;
        for (int w = 0; w < kWindowSlots; ++w) {
            const std::size_t offset = static_cast<std::size_t>(b.slotStore[w]) * n;
            headSlots[w] = b.headElevation.data() + offset;
            flagSlots[w] = b.flowFlag.data() + offset;
            soilSlots[w] = b.soilWindow.data() + offset;
        }
        std::copy_n(soilSlots[current], n, b.current.data());

        run.ReadLine(f.waterIn, b.waterIn.data(), line);
        run.ReadLine(f.prevSnowDepth, b.prevSnowDepth.data(), line);
        run.ReadLine(f.npp, b.npp.data(), line);
        run.ReadLine(f.tmax, b.tmax.data(), line);
        for (int k = 0; k < kCanopyWaterReadBack; ++k)
            run.ReadLine(f.canopyWater[k], b.canopyWaterRows[k].data(), line);
        run.ReadLine(f.mask, b.mask.data(), line);
        run.ReadLine(f.texture, b.texture.data(), line);
        run.ReadLine(f.landCover, b.landCover.data(), line);
        if (run.error) break;
        PackCanopyWaterLine(n, canopyRows, b.canopyWater.data());

        for (int k : {kBaseflowRow, kNepRow, kInflowRow, kOutflowRow, kRunoffRow})
            std::fill(out[k].begin(), out[k].end(), 0.0f);

        // The soil steps read the day's maximum temperature as written (int16 tenths); they
        // take its -9999 elevation fill as 0 C themselves, and the vertical soil water step
        // takes the -777 base-flow fill as no base flow.
        const int16_t* tmax = b.tmax.data();
        const PixelRange whole{0, n};
        ComputeSoilTemperature(whole, b.current.data(), b.prevSnowDepth.data(),
                               b.landCover.data(), b.mask.data(), tmax, ws.memos.surfaceOffset);
        // The lateral flow marks the pixels it has handled left to right and reads those
        // marks for the pixels after them.
        ComputeLateralFlow(run.grid, line, b.mask.data(), headSlots, flagSlots, soilSlots,
                           out[kBaseflowRow].data(), out[kInflowRow].data(),
                           out[kOutflowRow].data(), ws.memos.transmissivity);
        // Vertical soil water, then carbon and nitrogen: the carbon step of a pixel reads what
        // the water step has just left in that pixel.
        ComputeVerticalSoilWater(whole, out[kBaseflowRow].data(), b.waterIn.data(),
                                 out[kRunoffRow].data(), b.texture.data(), s.soilTextures,
                                 b.current.data(), out[kCapillaryRiseRow].data(),
                                 out[kPercolationRow].data(), b.canopyWater.data(),
                                 b.landCover.data(), b.mask.data());
        ComputeSoilCarbonNitrogen(whole, b.current.data(), b.texture.data(), b.waterIn.data(),
                                  b.npp.data(), b.landCover.data(), tmax, b.mask.data(),
                                  out[kNepRow].data(), s.soilTextures, ws.memos.soilCarbon);

        UnpackSoilStateLine(n, b.current.data(), fieldRows);
        for (int k = 0; k < kSoilStateDayFields; ++k)
            run.WriteLine(f.stateNext[k], fieldRows[kDaySoilFields[k]], line);
        for (int k = 0; k < kSoilOutRows; ++k) run.WriteLine(f.out[k], out[k].data(), line);
        run.LineDone();
    }
}

}  // namespace ostrel
