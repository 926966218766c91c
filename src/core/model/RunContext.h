// Everything one model run owns: the grid, the run-wide error flag, every row buffer and
// window (allocated once, one raster line each), and the open rasters. The phases of the run
// (initial state, canopy phase, soil phase, annual totals) work on one RunContext.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jobs/Job.h"
#include "model/LineWindow.h"
#include "model/PixelRecordPacking.h"
#include "model/PixelWorkers.h"
#include "processes/CanopyRecords.h"
#include "project/OutputCatalogue.h"
#include "project/PixelRecords.h"
#include "project/ProjectSettings.h"
#include "project/RasterRows.h"

namespace ostrel {

// Output slot of each SoilState field (index = field).
extern const int kSoilFieldSlot[kSoilStateFields];
// The six static fields (written once by the initial state), in the order of their rasters,
// and the 37 day fields.
extern const std::array<int, 6> kStaticSoilFields;
extern const std::array<int, kSoilStateDayFields> kDaySoilFields;

// Canopy-water rasters in record-field order 1..7, 9 (the last is the slot without a name).
extern const int kCanopyWaterSlot[kCanopyWaterRasterFields];

enum SnowRow : int { kSnowSwe, kSnowDepth, kSnowDensity, kSnowRows };
extern const int kSnowSlot[kSnowRows];

// Phase-1 carbon and evapotranspiration rasters, written as nppFactor x value.
enum CarbonRow : int { kGppRow, kNppRow, kRaRow, kRhRow, kEtRow, kUtRow, kCarbonRows };
extern const int kCarbonSlot[kCarbonRows];

// Phase-2 outputs in the order they are written.
enum SoilOutRow : int {
    kCapillaryRiseRow, kPercolationRow, kRunoffRow, kBaseflowRow, kNepRow, kInflowRow,
    kOutflowRow, kSoilOutRows
};
extern const int kSoilOutSlot[kSoilOutRows];

class RunContext {
public:
    RunContext(Job& job, const ProjectSettings& settings);

    Job& job;
    const ProjectSettings& s;
    RunGrid grid{};
    int n = 0;      // pixels
    int lines = 0;
    bool error = false;  // run-wide: set by the first failure, tested by every later step
    std::string step;    // what the run is doing, for failure reasons
    // Output files that received NaN or infinite values, with their count, in closing order.
    std::vector<std::pair<std::string, long long>> nonFiniteOutputs;
    ProgressReporter progress;

    bool Running() const { return !error && job.ShouldContinue(); }

    // Announces a phase of day `day`: the status text (a format with the day's number in the
    // run and the run's day count, "(day %d of %d)"), progress restarting at 0, and the step
    // name that failure reasons carry.
    void BeginDayPhase(const char* statusFormat, int day, const char* phaseName);
    // Records the reason (the first one is kept) and sets the error flag.
    void Fail(const std::string& reason);

    // The template of an output slot and its file of day d.
    std::string Template(int slot) const;
    std::string DayFile(int slot, int day) const;

    // File operations that set the error flag with a reason naming the file and the step.
    // Inputs must hold exactly lines x pixels elements of elementSize bytes.
    bool OpenInput(RasterRowReader& reader, const std::string& path, std::size_t elementSize,
                   const std::string& what);
    bool CreateOutput(RasterRowWriter& writer, const std::string& path, const std::string& what);
    bool Rewind(RasterRowReader& reader);
    bool CloseOutput(RasterRowWriter& writer);
    template <typename T>
    bool ReadLine(RasterRowReader& reader, T* row, int line) {
        if (error) return false;
        if (reader.ReadRow(row, static_cast<std::size_t>(n))) return true;
        FailRead(reader, line);
        return false;
    }
    template <typename T>
    bool WriteLine(RasterRowWriter& writer, const T* row, int line) {
        if (error) return false;
        if (writer.WriteRow(row, static_cast<std::size_t>(n))) return true;
        FailWrite(writer, line);
        return false;
    }

    // Allocates every buffer; false (with the reason) when memory runs out.
    bool Allocate();

    // ---- input rows
    std::vector<uint8_t> landCoverRow, maskRow, textureRow, laiBytes;
    std::array<std::vector<int16_t>, kClimateRows> climateRows;
    std::vector<float> initWaterTableRow, initSoilTempRow, soilDepthRow;
    std::array<std::vector<float>, kSoilCarbonPools> carbonRows;
    std::array<std::vector<float>, kBiomassPools> biomassRows;
    std::array<std::vector<float>, 4> compositionRows;  // sand, silt, clay, organic matter
    // ---- decoded rows and record rows
    std::vector<double> laiValues;
    std::vector<CanopyState> canopyState;
    std::vector<DailyClimate> dailyClimate;
    std::vector<CanopyWaterFluxes> canopyWater;
    std::vector<EnergyFluxes> energy;
    std::vector<SnowState> snow;
    std::vector<SoilState> currentSoil;
    // ---- field rows (read as day d-1, written as day d) and output rows
    std::array<std::vector<float>, kSoilStateFields> fieldRows;
    std::array<std::vector<float>, kSnowRows> snowRows;       // read (day d-1) and written (day d)
    std::array<std::vector<float>, kCanopyWaterRasterFields> canopyWaterRows;
    std::array<std::vector<float>, 3> energyRows;             // snowmelt, radiation, temperature
    std::array<std::vector<float>, kCarbonRows> carbonFluxRows;
    std::vector<float> waterInRow, scaledRow, nppReadRow, prevSnowDepthRow;
    std::array<std::vector<float>, kSoilOutRows> soilOutRows;
    // ---- three-line windows: slot s of a window starts at s x pixels
    std::array<std::vector<float>, kSoilStateFields> fieldWindows;
    std::vector<float> demWindow, headElevation;
    std::vector<int32_t> flowFlag;
    std::vector<SoilState> soilWindow;
    // ---- the threads of the pixel loops, and one set of canopy work areas per worker,
    // reused for every pixel of that worker's ranges
    PixelWorkers workers;
    std::vector<VegetationParameters> vegetation;
    std::vector<CanopyWorkAreas> work;

    // ---- rasters open for the whole run
    RasterRowReader texture, landCover, lai, mask, dem;
    std::array<RasterRowReader, 6> staticSoil;  // in kStaticSoilFields order
    // ---- rasters of one day
    std::array<RasterRowReader, kSoilStateDayFields> statePrev;  // kDaySoilFields order
    std::array<RasterRowWriter, kSoilStateDayFields> stateNext;
    std::array<RasterRowReader, kSnowRows> snowPrev;
    std::array<RasterRowWriter, kSnowRows> snowNext;
    std::array<RasterRowReader, kClimateRows> climate;
    std::array<RasterRowWriter, kCanopyWaterRasterFields> canopyWaterOut;
    std::array<RasterRowWriter, 3> energyOut;
    std::array<RasterRowWriter, kCarbonRows> carbonOut;
    RasterRowWriter waterInOut;
    std::array<RasterRowReader, 7> canopyWaterIn;  // phase 2: fields 1..7
    RasterRowReader waterInIn, nppIn;
    std::array<RasterRowWriter, kSoilOutRows> soilOut;

    // Closes every raster of the day; flush failures of written files set the error flag.
    void CloseDayFiles();

private:
    void FailRead(const RasterRowReader& reader, int line);
    void FailWrite(const RasterRowWriter& writer, int line);
};

// Phases of the run, one file each.
void BuildTextureSource(RunContext& run);
void BuildInitialState(RunContext& run);
void RunCanopyPhase(RunContext& run, int day);
void RunSoilPhase(RunContext& run, int day);
void BuildAnnualTotals(RunContext& run);

}  // namespace ostrel

namespace ostrel {
void OpenDayFiles(RunContext& run, int day);
void ReopenForSoilPhase(RunContext& run, int day);
void ApplyRetention(const RunContext& run, int day);
}  // namespace ostrel
