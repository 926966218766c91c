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

void OpenRunInputs(RunContext& run) {
    if (!run.Running()) return;
    run.step = "opening the inputs of the run";
    const ProjectSettings& s = run.s;
    run.OpenInput(run.landCover, PathField(s.landCoverFile), 1, "land cover raster");
    run.OpenInput(run.lai, PathField(s.laiFile), 1, "leaf area index raster");
    run.OpenInput(run.mask, PathField(s.watershedFile), 1, "watershed mask raster");
    run.OpenInput(run.dem, PathField(s.demFile), sizeof(float), "elevation raster");
    for (std::size_t k = 0; k < run.staticSoil.size(); ++k)
        run.OpenInput(run.staticSoil[k], run.Template(kSoilFieldSlot[kStaticSoilFields[k]]),
                      sizeof(float), "static soil raster");
}

void RunDay(RunContext& run, int day) {
    OpenDayFiles(run, day);
    RunCanopyPhase(run, day);
    ReopenForSoilPhase(run, day);
    RunSoilPhase(run, day);
    run.step = "day " + std::to_string(day) + ", closing the day's rasters";
    run.CloseDayFiles();
    // Only a complete day applies the retention rule: a failed or cancelled one deletes
    // nothing, so the last complete state (the day before) stays on disk for a resumed run.
    if (!run.error && run.job.ShouldContinue()) ApplyRetention(run, day);
}

}  // namespace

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
                OpenRunInputs(run);
                int day = job.resumeDay ? job.resumeDay : s.startDay;
                for (; day <= s.endDay && run.Running(); ++day) RunDay(run, day);
                if (!run.error && !job.ShouldContinue())
                    job.Fail("cancelled during day " + std::to_string(day - 1) +
                             "; the files of the days before it are complete");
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
