// The model run: set-up, texture source, initial state, the day loop with its two phases and
// the retention rule, annual totals, and one Finish at the very end.
#include "model/ModelRun.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <new>

#include "jobs/JobSettingsCheck.h"
#include "jobs/PeerMeetings.h"
#include "bands/InputRasterCheck.h"
#include "model/NonFiniteReport.h"
#include "model/OpenFileBudget.h"
#include "bands/PixelWorkers.h"
#include "model/RunPhases.h"
#include "model/RunDayRecord.h"
#include "model/RunInputsCheck.h"
#include "bands/RunLock.h"
#include "model/RunResume.h"
#include "model/RunRecord.h"
#include "model/RunBalances.h"
#include "bands/RunSidecars.h"
#include "model/AllocationWarnings.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "jobs/JobClosing.h"

namespace ostrel {

namespace {

// Smallest band a phase hands out when it chooses the heights itself: a soil band reads the
// lines above and below it as well, which a band of 8 lines or more keeps a small share.
constexpr int kMinPhaseBand = 8;

// One phase of a day over `band`: the band is cut into smaller bands that the workers take
// one at a time, each on its own workspace.
template <typename Phase>
void RunPhase(RunContext& run, int day, const LineBand& band, Phase phase) {
    const std::vector<LineBand> bands =
        PhaseBands(band, run.workers.Count(), run.bandLines, kMinPhaseBand);
    run.workers.RunTasks(static_cast<int>(bands.size()), [&](int worker, int task) {
        phase(run, *run.workspaces[static_cast<std::size_t>(worker)], day,
              bands[static_cast<std::size_t>(task)]);
    });
}

// Every worker closes its own handles of the phase's files, on its own thread.
template <typename Close>
void CloseWorkerFiles(RunContext& run, Close close) {
    const std::size_t first = run.nonFiniteOutputs.size();
    run.workers.ForEachWorker(
        [&](int worker) { close(run, *run.workspaces[static_cast<std::size_t>(worker)]); });
    run.SettleNonFiniteOutputs(first);
}

// The two phases of a day over `band`, with the files of the day already prepared.
void RunDayPhases(RunContext& run, int day, const LineBand& band) {
    if (run.Running()) {
        run.BeginDayPhase("Running Ecophysiology and Photosynthesis (day %d of %d)", day, 0,
                          "canopy phase");
        RunPhase(run, day, band, RunCanopyBand);
    }
    // The soil phase reads back what the canopy phase wrote: every worker's canopy files are
    // finished first.
    run.step = "day " + std::to_string(day) + ", finishing the canopy rasters";
    CloseWorkerFiles(run, [](RunContext& r, BandWorkspace& ws) {
        ws.canopyRasters.Close(r);
    });
    if (run.Running()) {
        run.BeginDayPhase("Now Hydrological and Biogeochemical Part (day %d of %d)..", day, 1,
                          "soil phase");
        RunPhase(run, day, band, RunSoilBand);
    }
    run.step = "day " + std::to_string(day) + ", closing the day's rasters";
    CloseWorkerFiles(run, [](RunContext& r, BandWorkspace& ws) {
        ws.soilRasters.Close(r);
    });
}

// Ends a day whose rasters are all written, in an order that a stop at any point leaves
// resumable: the day's balance row first, then the record that calls the day complete (a run
// stopped before it is resumed at this day and writes the row again), and only then the
// retention rule, which deletes the day before's state that a resume at this day would need.
// A failed or cancelled day records and deletes nothing.
void CloseDayRecords(RunContext& run, int day, const PeerMeetings& meetings) {
    run.EnterPhase("day records");
    CloseDayBalance(run, day, meetings);
    RecordDayComplete(run, day);
    if (!run.error && run.job.ShouldContinue()) ApplyRetention(run, day);
}

void RunDay(RunContext& run, int day, const LineBand& band, const PeerMeetings& meetings) {
    PrepareDayFiles(run, day);
    RunDayPhases(run, day, band);
    CloseDayRecords(run, day, meetings);
}

// A day of one rank of a distributed run. Rank 0 creates the day's files before the first
// meeting; the soil phase of the next day reads the lines above and below each band from the
// state files of this day, complete after the second meeting, after which rank 0 alone
// applies the retention rule (every rank is done with the files it deletes).
void RunDistributedDay(RunContext& run, int day, const LineBand& band, PeerMeetings& meetings) {
    if (meetings.Leader()) PrepareDayFiles(run, day);
    if (!MeetPeers(run, meetings)) return;
    // Every rank has written its band of the initial state once the first day begins.
    if (meetings.Leader() && day == run.settings.startDay) RecordDayComplete(run, day - 1);
    RunDayPhases(run, day, band);
    ShareBandBalance(run, band, meetings);
    if (!MeetPeers(run, meetings)) {
        DiscardBandBalance(run, meetings);
        return;
    }
    if (meetings.Leader()) CloseDayRecords(run, day, meetings);
}

// A resumed run starts from the state an earlier run left, which it reads as inputs: the
// static soil rasters and the state rasters of the day before the resumed one.
std::vector<NamedRaster> ResumedStateRasters(const ProjectSettings& s, int resumeDay) {
    std::vector<NamedRaster> named;
    if (resumeDay <= 0) return named;
    for (int field : kStaticSoilFields)
        named.push_back({"static soil raster", PathField(s.outputPaths[kSoilFieldSlot[field]])});
    auto state = [&](int slot) {
        named.push_back({"state raster of day " + std::to_string(resumeDay - 1),
                         BuildNumberedPath(PathField(s.outputPaths[slot]), resumeDay - 1)});
    };
    for (int field : kDaySoilFields) state(kSoilFieldSlot[field]);
    for (int slot : kSnowSlot) state(slot);
    return named;
}

// The record's figures that the run knows when it starts.
void StartRunRecord(RunRecord& record, const Job& job, int ranks, std::vector<FileDigest> digests) {
    const ProjectSettings& s = job.settings;
    record.host = HostName();
    record.threads = job.threads;
    record.ranks = ranks;
    record.projectFile = job.projectFile;
    Sha256 settingsDigest;  // the settings file is the record byte for byte
    settingsDigest.Update(&s, kSettingsFileSize);
    record.settingsSha256 = settingsDigest.HexDigest();
    record.settingsJson = job.settingsJson;
    record.firstDay = s.startDay;
    record.lastDay = s.endDay;
    record.resumeDay = job.resumeDay;
    record.waterModel = WaterModelName(job.waterModel);
    for (FileDigest& digest : digests)
        if (std::none_of(record.inputs.begin(), record.inputs.end(),
                         [&](const FileDigest& f) { return f.path == digest.path; }))
            record.inputs.push_back(std::move(digest));
}

// The record's figures that the run knows once it has ended.
void CloseRunRecord(RunRecord& record, const Job& job, bool ok) {
    record.phases.Stop();
    record.end = std::chrono::system_clock::now();
    record.status = ok ? "succeeded" : job.ShouldContinue() ? "failed" : "cancelled";
    if (!ok) record.failure = job.FailureReason();
    record.warnings = job.Warnings();
    std::ifstream water(WaterBalancePath(job.settings));
    if (auto days = water ? ReadWaterBalanceCsv(water) : std::nullopt)
        for (const WaterBalanceDay& d : *days) record.water.Add(d.day, d.mean[kWbResidual]);
    std::ifstream carbon(CarbonBalancePath(job.settings));
    if (auto days = carbon ? ReadCarbonBalanceCsv(carbon) : std::nullopt)
        for (const CarbonBalanceDay& d : *days) record.carbon.Add(d.day, d.mean[kCbResidual]);
}

}  // namespace

void RunDays(RunContext& run, const LineBand& band, PeerMeetings& meetings) {
    run.texture.Close();  // the workers open their own handles
    run.SetPassLines(band.count);
    const ProjectSettings& s = run.settings;
    // The inputs every day reads, checked once so that a bad one fails the run before day 1.
    if (run.Running() && meetings.Leader()) {
        run.EnterPhase("input check");
        run.step = "opening the inputs of the run";
        run.CheckInput(PathField(s.landCoverFile), 1, "land cover raster");
        run.CheckInput(PathField(s.laiFile), 1, "leaf area index raster");
        run.CheckInput(PathField(s.watershedFile), 1, "watershed mask raster");
        run.CheckInput(PathField(s.demFile), sizeof(float), "elevation raster");
        // The integer rasters have no finiteness check to read them: they are read here, once,
        // for the run's record (the others already are, by that check).
        if (run.Running()) {
            std::vector<InputToRecord> integerRasters = {
                {"land cover raster", PathField(s.landCoverFile)},
                {"leaf area index raster", PathField(s.laiFile)},
                {"watershed mask raster", PathField(s.watershedFile)}};
            if (!s.usePedotransfer)
                integerRasters.push_back({"soil texture raster", PathField(s.soilTextureFile)});
            RecordInputs(run, integerRasters);
        }
        WarnUnbalancedAllocation(run);
        for (int field : kStaticSoilFields)
            run.CheckInput(run.Template(kSoilFieldSlot[field]), sizeof(float), "static soil raster");
        CheckClimateOfAllDays(run, run.job.resumeDay ? run.job.resumeDay : s.startDay);
        // A run stopped after it recorded the day before the resumed one may not have applied
        // that day's retention rule yet; it is applied again (deleting what is gone already
        // is harmless), so that the tree ends as an uninterrupted run leaves it.
        if (run.Running() && run.job.resumeDay > s.startDay)
            ApplyRetention(run, run.job.resumeDay - 1);
    }
    int day = run.job.resumeDay ? run.job.resumeDay : s.startDay;
    if (meetings.Distributed()) {
        // Every rank takes part in every day's meetings until one of them fails.
        for (; day <= s.endDay && !run.error; ++day) RunDistributedDay(run, day, band, meetings);
        return;
    }
    if (!run.job.resumeDay) RecordDayComplete(run, s.startDay - 1);
    for (; day <= s.endDay && run.Running(); ++day) RunDay(run, day, band, meetings);
    if (!run.error && !run.job.ShouldContinue())
        run.job.Fail("cancelled during day " + std::to_string(day - 1) +
                     "; the files of the days before it are complete");
}

int RunModelThread(Job& job) {
    // In a distributed run every rank either meets the others at each meeting of the run or
    // leaves (one failed meeting): whatever happens on a rank, no other rank is left waiting.
    PeerMeetings meetings(job);
    RunLock lock;  // rank 0's, released on every way out of this function
    const JobFailureTexts texts{"the model run ran out of memory", "the model run stopped"};
    // Rank 0 keeps the run's record; it is written once the inputs have passed their checks
    // (a run refused before that changes no output, so the record of the outputs stays).
    RunRecord record;
    bool recordBegun = false;
    return RunJobToItsEnd(job, texts, [&] {
        bool ok = false;
        const ProjectSettings& s = job.settings;
        const bool leader = meetings.Leader();
        record.phases.Enter("input check");
        std::vector<FileDigest> digests;
        if (auto reason = CheckJobSettings(s, true)) {
            job.Fail("invalid project settings: " + *reason);
        } else if (auto busy = leader ? lock.Acquire(s) : std::nullopt) {
            job.Fail(*busy);
        } else if (auto refused = job.resumeDay ? CheckResumeState(s, job.resumeDay)
                                                : std::nullopt) {
            job.Fail(*refused);
        } else if (auto other = job.resumeDay
                                    ? CheckResumeWaterModel(s, job.resumeDay, job.waterModel)
                                    : std::nullopt) {
            job.Fail(*other);
        } else if (auto bad = FindNonFiniteInput(s, true, ResumedStateRasters(s, job.resumeDay),
                                                 leader ? &digests : nullptr,
                                                 ResolveWorkerCount(job.threads))) {
            job.Fail(*bad);
        } else {
            const OpenFileBudget budget = FitWorkersToOpenFiles(ResolveWorkerCount(job.threads));
            job.threads = budget.workers;
            if (budget.note) job.Warn(*budget.note);
            RunContext run(job, s);
            run.distributed = meetings.Distributed();
            if (leader) {
                StartRunRecord(record, job, meetings.Size(), std::move(digests));
                run.record = &record;
                if (auto failed = BeginRunRecord(s, record))
                    run.Fail("cannot write the run record: " + *failed);
                recordBegun = !run.error;
            }
            run.EnterPhase("set-up");
            const LineBand band = RankBand(s.lines, meetings.Rank(), meetings.Size());
            if (run.Allocate()) {
                if (meetings.Leader()) BeginDayRecord(run);
                // A resumed run reads the state of the day before from the earlier run.
                const bool initialState = !job.resumeDay;
                if (run.distributed) {
                    if (meetings.Leader()) CreateSetUpFiles(run, initialState);
                    MeetPeers(run, meetings);
                }
                BuildTextureSource(run, band);
                if (initialState) BuildInitialState(run, band);
                RunDays(run, band, meetings);
                // A run that did not complete writes no total: a sum over part of the days
                // would replace the total of the last complete run.
                if (!run.error && job.ShouldContinue()) {
                    run.EnterPhase("annual totals");
                    BuildAnnualTotals(run, band, meetings);
                }
            }
            // Rank 0 alone writes the sidecars of a distributed run, before the last meeting
            // so that a failure is every rank's.
            if (job.sidecars && meetings.Leader()) {
                run.EnterPhase("sidecars");
                run.step = "writing the .hdr sidecars";
                if (auto failed = WriteRunSidecars(s)) run.Fail(*failed);
            }
            if (run.distributed && MeetPeers(run, meetings)) meetings.Close();
            ok = !run.error && job.ShouldContinue();
            if (auto report = DescribeNonFiniteOutputs(run.nonFiniteOutputs)) job.Warn(*report);
            record.daysRun = static_cast<int>(run.waterBalance.Days().size());
        }  // every file is closed and every buffer freed here
        // The outcome is written last: until then the record says "running".
        if (recordBegun) {
            CloseRunRecord(record, job, ok);
            if (auto failed = WriteRunRecord(s, record)) {
                job.Fail("cannot write the run record: " + *failed);
                ok = false;
            }
        }
        return ok;
    }, &meetings);
}

}  // namespace ostrel
