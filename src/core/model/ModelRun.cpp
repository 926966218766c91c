// The model run: set-up, texture source, initial state, the day loop with its two phases and
// the retention rule, annual totals, and one Finish at the very end.
#include "model/ModelRun.h"

#include <exception>
#include <new>

#include "jobs/JobSettingsCheck.h"
#include "model/InputRasterCheck.h"
#include "model/NonFiniteReport.h"
#include "model/RunContext.h"
#include "model/RunResume.h"
#include "model/RunSidecars.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"

namespace ostrel {

namespace {

// One phase of a day over `band`: the band is cut into smaller bands that the workers take
// one at a time, each on its own workspace.
template <typename Phase>
void RunPhase(RunContext& run, int day, const LineBand& band, Phase phase) {
    const int height = BandHeight(band, run.workers.Count(), run.bandLines);
    run.workers.RunTasks(BandCount(band, height), [&](int worker, int task) {
        phase(run, *run.workspaces[static_cast<std::size_t>(worker)], day, SubBand(band, height, task));
    });
}

void RunDay(RunContext& run, int day, const LineBand& band) {
    PrepareDayFiles(run, day);
    if (run.Running()) {
        run.BeginDayPhase("Running Ecophysiology and Photosynthesis (day %d of %d)", day,
                          "canopy phase");
        RunPhase(run, day, band, RunCanopyBand);
    }
    // The soil phase reads back what the canopy phase wrote: every worker's canopy files are
    // finished first.
    run.step = "day " + std::to_string(day) + ", finishing the canopy rasters";
    CloseCanopyFiles(run);
    if (run.Running()) {
        run.BeginDayPhase("Now Hydrological and Biogeochemical Part (day %d of %d)..", day,
                          "soil phase");
        RunPhase(run, day, band, RunSoilBand);
    }
    run.step = "day " + std::to_string(day) + ", closing the day's rasters";
    CloseSoilFiles(run);
    // Only a complete day applies the retention rule: a failed or cancelled one deletes
    // nothing, so the last complete state (the day before) stays on disk for a resumed run.
    if (!run.error && run.job.ShouldContinue()) ApplyRetention(run, day);
}

}  // namespace

void RunDays(RunContext& run, const LineBand& band) {
    run.texture.Close();  // the workers open their own handles
    run.passLines = band.count;
    const ProjectSettings& s = run.s;
    // The inputs every day reads, checked once so that a bad one fails the run before day 1.
    if (run.Running()) {
        run.step = "opening the inputs of the run";
        run.CheckInput(PathField(s.landCoverFile), 1, "land cover raster");
        run.CheckInput(PathField(s.laiFile), 1, "leaf area index raster");
        run.CheckInput(PathField(s.watershedFile), 1, "watershed mask raster");
        run.CheckInput(PathField(s.demFile), sizeof(float), "elevation raster");
        for (int field : kStaticSoilFields)
            run.CheckInput(run.Template(kSoilFieldSlot[field]), sizeof(float), "static soil raster");
    }
    int day = run.job.resumeDay ? run.job.resumeDay : s.startDay;
    for (; day <= s.endDay && run.Running(); ++day) RunDay(run, day, band);
    if (!run.error && !run.job.ShouldContinue())
        run.job.Fail("cancelled during day " + std::to_string(day - 1) +
                     "; the files of the days before it are complete");
}

int RunModelThread(Job& job) {
    bool ok = false;
    try {
        const ProjectSettings& s = job.settings;
        if (auto reason = CheckJobSettings(s, true)) {
            job.Fail("invalid project settings: " + *reason);
        } else if (auto refused = job.resumeDay ? CheckResumeState(s, job.resumeDay)
                                                : std::nullopt) {
            job.Fail(*refused);
        } else if (auto bad = FindNonFiniteInput(s, true)) {
            job.Fail(*bad);
        } else {
            RunContext run(job, s);
            if (run.Allocate()) {
                BuildTextureSource(run);
                // A resumed run reads the state of the day before from the earlier run.
                if (!job.resumeDay) BuildInitialState(run);
                RunDays(run, LineBand{0, s.lines});
                // A run that did not complete writes no total: a sum over part of the days
                // would replace the total of the last complete run.
                if (!run.error && job.ShouldContinue()) BuildAnnualTotals(run);
            }
            if (job.sidecars) {
                run.step = "writing the .hdr sidecars";
                if (auto failed = WriteRunSidecars(s)) run.Fail(*failed);
            }
            ok = !run.error && job.ShouldContinue();
            if (auto report = DescribeNonFiniteOutputs(run.nonFiniteOutputs)) job.Warn(*report);
        }  // every file is closed and every buffer freed here
    } catch (const std::bad_alloc&) {
        job.Fail("the model run ran out of memory");
        ok = false;
    } catch (const std::exception& e) {
        // Whatever goes wrong, the job still ends with its one Finish.
        job.Fail(std::string("the model run stopped: ") + e.what());
        ok = false;
    }
    job.Finish(ok);
    return ok ? 0 : 1;
}

}  // namespace ostrel
