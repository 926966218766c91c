/*
 * Holds the shared state of a model run and the tables that map record fields and row positions to
 * output slots. The RunContext methods open, check, seek and close rasters, and each reports a
 * failure through Fail, which passes only the first reason to the job. Most methods return false
 * at once when error is already set, so a chain of calls stops at the first failure without
 * stacking messages. Progress and non-finite counts are each guarded by their own mutex so that
 * workers can report concurrently. Allocate builds one workspace per worker.
 */
#include "model/RunContext.h"
#include "model/RunPhases.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <system_error>

#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"

namespace ostrel {

namespace {

// The position of a SoilState field in the record (its index in the field rows).
#define OSTREL_FIELD(member) static_cast<int>(offsetof(SoilState, member) / sizeof(float))

// Maps each record field index, which is derived from offsetof and therefore follows the record
// layout, to its output slot.
constexpr std::array<int, kSoilStateFields> SoilFieldSlots() {
    std::array<int, kSoilStateFields> slot{};
    slot[OSTREL_FIELD(k0DecayM)] = kSlotK0DecayM;
    slot[OSTREL_FIELD(soilB)] = kSlotSoilB;
    slot[OSTREL_FIELD(satSuction)] = kSlotSatSuction;
    slot[OSTREL_FIELD(ksHoriz)] = kSlotSatKh;
    slot[OSTREL_FIELD(ksVert)] = kSlotSatKv;
    slot[OSTREL_FIELD(satDeficit)] = kSlotSatDeficit;
    slot[OSTREL_FIELD(unsatStorage)] = kSlotUnsatStorage;
    slot[OSTREL_FIELD(waterTable)] = kSlotWaterTable;
    slot[OSTREL_FIELD(surfaceTemp)] = kSlotSurfaceTemp;
    slot[OSTREL_FIELD(pondWater)] = kSlotPondWater;
    slot[OSTREL_FIELD(maxDepthZ)] = kSlotMaxDepthZ;
    // Assumes that the soilCarbon values lie as consecutive floats in the record, so that field
    // index + k is element k.
    for (int k = 0; k < 9; ++k) slot[OSTREL_FIELD(soilCarbon) + k] = kSlotSoilCarbonFirst + k;
    for (int k = 0; k < 4; ++k) slot[OSTREL_FIELD(biomass) + k] = kSlotBiomassFirst + k;
    slot[OSTREL_FIELD(nitrogen)] = kSlotNitrogen;
    for (int k = 0; k < 12; ++k) slot[OSTREL_FIELD(cnRatio) + k] = kSlotCnRatioFirst + k;
    for (int k = 0; k < 6; ++k) slot[OSTREL_FIELD(soilTemp) + k] = kSlotSoilTempFirst + k;
    return slot;
}

// File order of the static rasters: Soil_K0DecayM, Soil_SatSuction, Soil_SatKv, Soil_SatKh,
// Soil_MaxDepthZ, Soil_B. The canopy phase rewinds the first four of them.
constexpr std::array<int, kStaticSoilRasters> kStaticFields = {
    OSTREL_FIELD(k0DecayM), OSTREL_FIELD(satSuction), OSTREL_FIELD(ksVert),
    OSTREL_FIELD(ksHoriz),  OSTREL_FIELD(maxDepthZ),  OSTREL_FIELD(soilB)};
#undef OSTREL_FIELD

// Every other field, in field order.
constexpr std::array<int, kSoilStateDayFields> DayFields() {
    // Collects the field indices that are not in kStaticFields, in ascending order; its size is
    // set by kSoilStateDayFields.
    std::array<int, kSoilStateDayFields> day{};
    int next = 0;
    for (int field = 0; field < kSoilStateFields; ++field) {
        bool isStatic = false;
        // A linear search over the six static fields for each record field.
        for (int s : kStaticFields) isStatic = isStatic || s == field;
        if (!isStatic) day[next++] = field;
    }
    return day;
}

}  // namespace

const std::array<int, kSoilStateFields> kSoilFieldSlot = SoilFieldSlots();
const std::array<int, kStaticSoilRasters> kStaticSoilFields = kStaticFields;
const std::array<int, kSoilStateDayFields> kDaySoilFields = DayFields();
// Pins the layout: fields 0..4 are static, day field 5 is record field 11, and the last day entry
// is field 42.
static_assert(DayFields()[0] == 5 && DayFields()[5] == 11 && DayFields()[36] == 42);

// Indexed like the rows passed to PackCanopyWaterLine: entry j is the output slot of rows[j].
const int kCanopyWaterSlot[kCanopyWaterRasterFields] = {
    kSlotCanopyEvap, kSlotTranspUnsat, kSlotTranspSat, kSlotCanopyIntercepted,
    kSlotLitterEvap, kSlotMossTransp,  kSlotSoilEvap,  kSlotConductance};

const int kSnowSlot[kSnowRows] = {kSlotSnowSwe, kSlotSnowDepth, kSlotSnowDensity};

const int kEnergySlot[kEnergyRows] = {kSlotNetRadiation, kSlotSensibleHeat, kSlotLatentHeat};

const int kCarbonSlot[kCarbonRows] = {kSlotGpp, kSlotNpp, kSlotRa, kSlotEt, kSlotUt};

const int kSoilOutSlot[kSoilOutRows] = {kSlotCapillaryRise, kSlotPercolation, kSlotRunoffTotal,
                                        kSlotBaseflow,      kSlotNep,         kSlotInflow,
                                        kSlotOutflow,       kSlotRh};

// A non-positive job thread count makes the worker pool use the hardware thread count. The grid
// copies the project's size, days and corners.
RunContext::RunContext(Job& j, const ProjectSettings& projectSettings)
    : job(j), settings(projectSettings), workers(ResolveWorkerCount(j.threads)), m_progress(j) {
    grid.startDay = settings.startDay;
    grid.endDay = settings.endDay;
    grid.lines = settings.lines;
    grid.pixels = settings.pixels;
    grid.horzResolution = settings.horzResolution;
    grid.vertResolution = settings.vertResolution;
    grid.nppFactor = settings.nppFactor;
    grid.ulLatitude = settings.ulLatitude;
    grid.ulLongitude = settings.ulLongitude;
    grid.lrLatitude = settings.lrLatitude;
    grid.lrLongitude = settings.lrLongitude;
    m_passLines = settings.lines;
    bandLines = j.bandLines;
    canopyRasters = CanopyPhaseRasterTable();
    soilRasters = SoilPhaseRasterTable();
}

void RunContext::Fail(const std::string& reason) {
    std::lock_guard lock(m_failMutex);
    // The lock and the error check make concurrent failures report once: only the first reason
    // reaches the job, prefixed by the current step when one is set.
    if (!error) job.Fail(step.empty() ? reason : step + ": " + reason);
    error = true;
}

void RunContext::BeginPass(float first, float share) {
    m_linesDone = 0;
    m_progress.Restart(first, share);
}

void RunContext::LineDone() {
    // Counted under the lock that reports it: two workers finishing lines at once must report
    // in the order they counted, or the later count's report hides the earlier one's.
    std::lock_guard lock(m_progressMutex);
    const long long done = ++m_linesDone;
    // Step receives the count before this line, for example 0 for the first finished line.
    m_progress.Step(done - 1, m_passLines);
}

std::string RunContext::Template(int slot) const { return PathField(settings.outputPaths[slot]); }

std::string RunContext::DayFile(int slot, int day) const {
    return BuildNumberedPath(Template(slot), day);
}

bool RunContext::OpenInput(RasterRowReader& reader, const std::string& path,
                           std::size_t elementSize, const std::string& what) {
    if (error) return false;
    if (path.empty()) {
        Fail("no file is set for the " + what);
        return false;
    }
    if (!reader.Open(path)) {
        Fail("cannot open the " + what + " '" + path + "' for reading (" + reader.FailureReason() +
             ")");
        return false;
    }
    // A raster of another grid would be read with shifted lines; refuse it before any use.
    std::error_code ec;
    // The error_code overload reports a failure through ec instead of throwing.
    const auto size = std::filesystem::file_size(path, ec);
    // Example: 100 lines x 200 pixels of 2-byte values expect 40000 bytes.
    const auto expected = static_cast<std::uintmax_t>(grid.lines) *
                          static_cast<std::uintmax_t>(grid.pixels) * elementSize;
    if (ec) {
        // A directory opens for reading on Linux; its size names the fault.
        Fail("the " + what + " '" + path + "' is not a raster file (" + ec.message() + ")");
        // The reader is closed on each refusal, so a failed open never leaves a file open.
        reader.Close();
        return false;
    }
    if (size != expected) {
        Fail("the " + what + " '" + path + "' holds " + std::to_string(size) +
             " bytes; a raster of " + std::to_string(grid.lines) + " lines x " +
             std::to_string(grid.pixels) + " pixels of " + std::to_string(elementSize) +
             "-byte values holds " + std::to_string(expected));
        reader.Close();
        return false;
    }
    return true;
}

bool RunContext::CheckInput(const std::string& path, std::size_t elementSize,
                            const std::string& what) {
    RasterRowReader reader;
    return OpenInput(reader, path, elementSize, what);
}

bool RunContext::CreateEmptyOutput(const std::string& path, const std::string& what,
                                   std::size_t elementSize) {
    RasterRowWriter writer;
    if (!CreateOutput(writer, path, what, elementSize) || !CloseOutput(writer)) return false;
    // In a distributed run the file is given its full grid size, so each rank can open it for
    // update and seek into its own band.
    if (!distributed) return true;
    std::error_code ec;
    std::filesystem::resize_file(path,
                                 static_cast<std::uintmax_t>(grid.lines) *
                                     static_cast<std::uintmax_t>(grid.pixels) * elementSize,
                                 ec);
    if (!ec) return true;
    Fail("cannot give " + what + " '" + path + "' its size (" + ec.message() + ")");
    return false;
}

bool RunContext::OpenBandOutput(RasterRowWriter& writer, const std::string& path,
                                const std::string& what, const LineBand& band,
                                std::size_t elementSize) {
    // In a distributed run the file already exists; it is opened for update and positioned at the
    // band's first line.
    if (!distributed) return CreateOutput(writer, path, what, elementSize);
    return OpenForUpdate(writer, path) && SeekLine(writer, band.first, elementSize);
}

bool MeetPeers(RunContext& run, PeerMeetings& meetings) {
    // A run that is not distributed needs no meeting; only its own error decides the result.
    if (!meetings.Distributed()) return !run.error;
    if (meetings.Distributed() && !run.error && !run.job.ShouldContinue())
        run.job.Fail("stopped by the user" + (run.step.empty() ? std::string() : " (" + run.step + ")"));
    // A failed meeting sets error directly, without Fail, so no reason is added here.
    if (meetings.Meet(!run.error)) return true;
    run.error = true;
    return false;
}

bool RunContext::OpenForUpdate(RasterRowWriter& writer, const std::string& path) {
    if (error) return false;
    if (writer.OpenForUpdate(path)) return true;
    Fail("cannot open '" + path + "' for writing (" + writer.FailureReason() + ")");
    return false;
}

bool RunContext::SeekLine(RasterRowReader& reader, int line, std::size_t elementSize, int endLine) {
    if (error) return false;
    const long long lineBytes =
        static_cast<long long>(grid.pixels) * static_cast<long long>(elementSize);
    // A negative endLine passes -1 as the end bound.
    if (reader.Seek(line * lineBytes, endLine >= 0 ? endLine * lineBytes : -1)) return true;
    // Messages count lines from 1, while the line argument counts from 0.
    Fail("cannot move to line " + std::to_string(line + 1) + " of '" + reader.Path() + "'");
    return false;
}

bool RunContext::SeekLine(RasterRowWriter& writer, int line, std::size_t elementSize) {
    if (error) return false;
    if (writer.Seek(static_cast<long long>(line) * grid.pixels *
                    static_cast<long long>(elementSize)))
        return true;
    Fail("cannot move to line " + std::to_string(line + 1) + " of '" + writer.Path() + "' (" +
         writer.FailureReason() + ")");
    return false;
}

bool RunContext::CreateOutput(RasterRowWriter& writer, const std::string& path,
                              const std::string& what, std::size_t elementSize) {
    if (error) return false;
    if (path.empty()) {
        Fail("no output file is set for " + what + " (set the output directory of the project)");
        return false;
    }
    // The full raster size of lines x pixels x element size.
    const long long size =
        static_cast<long long>(grid.lines) * grid.pixels * static_cast<long long>(elementSize);
    if (!writer.Rewrite(path, size)) {
        Fail("cannot create " + what + " '" + path + "' (" + writer.FailureReason() + ")");
        return false;
    }
    return true;
}

bool RunContext::Rewind(RasterRowReader& reader) {
    if (error) return false;
    if (reader.Rewind()) return true;
    Fail("cannot rewind '" + reader.Path() + "'");
    return false;
}

// Merges the entries from index first onward by path, summing their counts and ordering them by
// path. Example: (a,2),(b,1),(a,3) become (a,5),(b,1). Entries before first are left as they are.
void RunContext::SettleNonFiniteOutputs(std::size_t first) {
    std::lock_guard lock(nonFiniteMutex);
    if (first >= nonFiniteOutputs.size()) return;
    std::map<std::string, long long> byPath;
    for (std::size_t i = first; i < nonFiniteOutputs.size(); ++i)
        byPath[nonFiniteOutputs[i].first] += nonFiniteOutputs[i].second;
    nonFiniteOutputs.resize(first);
    nonFiniteOutputs.insert(nonFiniteOutputs.end(), byPath.begin(), byPath.end());
}

bool RunContext::CloseOutput(RasterRowWriter& writer) {
    // A writer that is not open counts as closed, with nothing recorded.
    if (!writer.IsOpen()) return true;
    const std::string path = writer.Path();
    // The non-finite count is recorded before Close, whether or not the close succeeds.
    if (writer.NonFiniteValues() > 0) {
        std::lock_guard lock(nonFiniteMutex);
        nonFiniteOutputs.push_back({path, writer.NonFiniteValues()});
    }
    if (writer.Close()) return true;
    Fail("cannot finish writing '" + path + "' (" + writer.FailureReason() + ")");
    return false;
}

void RunContext::FailRead(const RasterRowReader& reader, int line) {
    // A closed reader and a short file get different messages.
    if (!reader.IsOpen())
        Fail("line " + std::to_string(line + 1) + " was to be read from a raster that is not open");
    else
        Fail("cannot read line " + std::to_string(line + 1) + " of '" + reader.Path() +
             "' (the file is shorter than the grid)");
}

void RunContext::FailWrite(const RasterRowWriter& writer, int line) {
    Fail("cannot write line " + std::to_string(line + 1) + " of '" + writer.Path() + "' (" +
         writer.FailureReason() + ")");
}

bool RunContext::Allocate() {
    try {
        // Cleared first, so calling Allocate again does not add a second set of workspaces.
        workspaces.clear();
        waterBalance.Allocate(settings);
        carbonBalance.Allocate(grid.lines);
        for (int k = 0; k < workers.Count(); ++k) {
            // One workspace per worker, so each worker index works on buffers of its own.
            workspaces.push_back(std::make_unique<BandWorkspace>());
            workspaces.back()->Allocate(grid.pixels, canopyRasters, soilRasters);
        }
    } catch (const std::bad_alloc&) {
        Fail("not enough memory for the line buffers of " + std::to_string(grid.pixels) +
             " pixels");
        return false;
    }
    return true;
}

void RunContext::BeginDayPhase(const char* statusFormat, int day, int phase,
                               const char* phaseName) {
    char text[128];
    // Example: days 1..10 give 10 days, so share is 1/20 = 0.05; day 3, phase 1 starts at (2 x 2 +
    // 1) x 0.05 = 0.25.
    const int days = settings.endDay - settings.startDay + 1;
    // statusFormat receives the 1-based day of the run and the total day count; snprintf cuts the
    // text at 127 characters.
    std::snprintf(text, sizeof text, statusFormat, day - settings.startDay + 1, days);
    job.SetStatusText(text);
    constexpr int kPhasesPerDay = 2;
    const float share = 1.0f / static_cast<float>(days * kPhasesPerDay);
    const float first =
        static_cast<float>((day - settings.startDay) * kPhasesPerDay + phase) * share;
    BeginPass(first, share);
    job.SetProgress(first, false);  // the bar shows where the phase starts at once
    step = "day " + std::to_string(day) + ", " + phaseName;
    EnterPhase(phaseName);
}

}  // namespace ostrel
