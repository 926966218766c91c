// What one model run shares between its workers: the grid, the run-wide error flag, the
// progress of a phase, the worker pool with one workspace per worker (each with its own line
// buffers, memos and file handles), the tables of the day phases' rasters and the texture
// raster that the initial state reads. The phases of the run (model/RunPhases.h: initial
// state, canopy phase, soil phase, annual totals) work on one RunContext.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "jobs/Job.h"
#include "jobs/PeerMeetings.h"
#include "model/BandWorkspace.h"
#include "model/RunRecord.h"
#include "model/CarbonBalance.h"
#include "model/WaterBalance.h"
#include "bands/LineBand.h"
#include "bands/PixelWorkers.h"
#include "project/OutputCatalogue.h"
#include "project/PixelRecords.h"
#include "project/ProjectSettings.h"
#include "io/RasterRows.h"

namespace ostrel {

// Output slot of each SoilState field (index = field).
extern const std::array<int, kSoilStateFields> kSoilFieldSlot;
// The six static fields (written once by the initial state), in the order of their rasters,
// and the 37 day fields.
extern const std::array<int, kStaticSoilRasters> kStaticSoilFields;
extern const std::array<int, kSoilStateDayFields> kDaySoilFields;

// Canopy-water rasters in CanopyWaterFluxes order (the last is the slot without a name).
extern const int kCanopyWaterSlot[kCanopyWaterRasterFields];
extern const int kSnowSlot[kSnowRows];
extern const int kEnergySlot[kEnergyRows];
extern const int kCarbonSlot[kCarbonRows];
extern const int kSoilOutSlot[kSoilOutRows];

class RunContext {
public:
    RunContext(Job& job, const ProjectSettings& projectSettings);

    Job& job;
    const ProjectSettings& settings;  // the job's settings, which the run reads only
    // The grid of the settings, as the pixel records carry it.
    RunGrid grid{};
    std::atomic<bool> error{false};  // run-wide: set by the first failure, tested by every later step
    std::string step;  // what the run is doing, for failure reasons; set between phases only
    // Output files that received NaN or infinite values, with their count: one entry per
    // file, in the order the phases finished them (within a phase by path). Workers close
    // their own handles on their own threads, hence the lock; every worker has a handle on
    // each file of a phase, so a phase's entries are merged by path when it ends.
    std::mutex nonFiniteMutex;
    std::vector<std::pair<std::string, long long>> nonFiniteOutputs;
    // Merges the entries recorded since entry `first` by path (counts added) and sorts them by
    // path, so that the record does not depend on which worker closed a file first.
    void SettleNonFiniteOutputs(std::size_t first);

    bool Running() const { return !error.load(std::memory_order_relaxed) && job.ShouldContinue(); }

    // Announces phase `phase` (0 canopy, 1 soil) of day `day`: the status text (a format with
    // the day's number in the run and the run's day count, "(day %d of %d)"), progress over
    // the phase's share of the days, and the step name that failure reasons carry.
    void BeginDayPhase(const char* statusFormat, int day, int phase, const char* phaseName);
    // Progress of the current pass over the lines of this process's band (SetPassLines),
    // covering [first, first + share] of the job; any worker calls LineDone after a line.
    void SetPassLines(int lineCount) { m_passLines = lineCount; }
    void BeginPass(float first = 0.0f, float share = 1.0f);
    void LineDone();
    // Records the reason (the first one is kept) and sets the error flag; any thread.
    void Fail(const std::string& reason);

    // The template of an output slot and its file of day d.
    std::string Template(int slot) const;
    std::string DayFile(int slot, int day) const;

    // File operations that set the error flag with a reason naming the file and the step.
    // Inputs must hold exactly lines x pixels elements of elementSize bytes.
    bool OpenInput(RasterRowReader& reader, const std::string& path, std::size_t elementSize,
                   const std::string& what);
    // Checks that an input exists with the grid's size, without keeping it open.
    bool CheckInput(const std::string& path, std::size_t elementSize, const std::string& what);
    // An output of the grid's size (lines x pixels of `elementSize` bytes): a file of that
    // size left by the run before is kept and overwritten in place, any other is created or
    // truncated.
    bool CreateOutput(RasterRowWriter& writer, const std::string& path, const std::string& what,
                      std::size_t elementSize);
    // Creates an output (see CreateOutput) and closes it again: the workers fill it band by band.
    // In a distributed run the file is also given its full size (lines x pixels of
    // `elementSize` bytes), so that a rank can open its own band of it while the other
    // ranks are still writing theirs.
    bool CreateEmptyOutput(const std::string& path, const std::string& what,
                           std::size_t elementSize = sizeof(float));
    // An output that this process writes from line `band.first` on: created (see CreateOutput)
    // when the run is alone, else opened without truncation (rank 0 has created it) and positioned
    // at the band.
    bool OpenBandOutput(RasterRowWriter& writer, const std::string& path, const std::string& what,
                        const LineBand& band, std::size_t elementSize);
    bool OpenForUpdate(RasterRowWriter& writer, const std::string& path);
    bool Rewind(RasterRowReader& reader);
    bool CloseOutput(RasterRowWriter& writer);
    // Positions a raster of `elementSize`-byte values at the start of `line`; a reader reads
    // ahead up to the start of `endLine` when one is given (the end of the band).
    bool SeekLine(RasterRowReader& reader, int line, std::size_t elementSize, int endLine = -1);
    bool SeekLine(RasterRowWriter& writer, int line, std::size_t elementSize);
    template <typename T>
    bool ReadLine(RasterRowReader& reader, T* row, int line) {
        if (error) return false;
        if (reader.ReadRow(row, static_cast<std::size_t>(grid.pixels))) return true;
        FailRead(reader, line);
        return false;
    }
    template <typename T>
    bool WriteLine(RasterRowWriter& writer, const T* row, int line) {
        if (error) return false;
        if (writer.WriteRow(row, static_cast<std::size_t>(grid.pixels))) return true;
        FailWrite(writer, line);
        return false;
    }

    // The tables of the day phases' rasters (model/CanopyPhaseRasters.h,
    // model/SoilPhaseRasters.h).
    std::vector<PhaseRaster> canopyRasters;
    std::vector<PhaseRaster> soilRasters;

    // Allocates the workspaces; false (with the reason) when memory runs out.
    bool Allocate();

    // The run's soil texture raster: the project's, or the one derived from the texture
    // fractions.
    std::string texturePath;
    // Texture raster open for the initial state.
    RasterRowReader texture;

    // The threads of the day phases and one workspace per worker.
    PixelWorkers workers;
    std::vector<std::unique_ptr<BandWorkspace>> workspaces;
    // Height of the bands the phases hand out (0: chosen from the band and the worker count).
    int bandLines = 0;
    // The day's water balance, filled line by line by the phases.
    WaterBalance waterBalance;
    CarbonBalance carbonBalance;
    // True when the run is one rank of several: shared files are created by rank 0 and each
    // rank writes only its own band of them.
    bool distributed = false;
    // The run's record on the process that writes it (rank 0), null elsewhere: its inputs and
    // the times of its phases are added as the run goes.
    RunRecord* record = nullptr;
    void EnterPhase(const char* name) {
        if (record) record->phases.Enter(name);
    }

private:
    void FailRead(const RasterRowReader& reader, int line);
    void FailWrite(const RasterRowWriter& writer, int line);

    std::mutex m_failMutex;
    std::mutex m_progressMutex;
    std::atomic<long long> m_linesDone{0};
    int m_passLines = 0;
    ProgressReporter m_progress;
};

}  // namespace ostrel
