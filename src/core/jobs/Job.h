// The job object: one long computation on a worker thread. It carries the job's kind, its own
// copy of the project record, the flags through which the worker and the user interface
// coordinate, and the three notifications the worker sends. Front ends (the desktop progress
// dialog, the terminal) plug in as a JobSink; the object itself has no user interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "project/ProjectSettings.h"
#include "project/WaterModel.h"

namespace ostrel {
class RunPeers;
}

namespace ostrel {

enum JobKind : int32_t {
    kJobModelRun = 0,
    kJobClimate = 1,
    kJobCurvePoints = 2,
    kJobAnimationFrames = 3,
    kJobScaling = 4,
};

// Receives the worker's notifications. Called on the worker thread; a front end that owns
// windows marshals them to its user-interface thread and returns when they are applied.
class JobSink {
public:
    virtual ~JobSink() = default;
    // position = fraction x 100 truncated; caption is "Progress: N%" when the worker asked
    // for it, empty otherwise (the caption is then left as it is).
    virtual void OnProgress(int position, const std::string& caption) = 0;
    virtual void OnStatusText(const std::string& text) = 0;
    // Called once: the kind's "Done" caption and "Successful Completion!" or
    // "Failure To Complete!".
    virtual void OnFinish(bool ok, const std::string& caption, const std::string& status) = 0;
};

// Inputs and results of a kind that needs more than the settings copy (time series,
// animation frames, scaling). Each such kind derives its own record; its worker fails the job
// when the record it finds is not its own.
class JobParameters {
public:
    virtual ~JobParameters() = default;
};

class Job {
public:
    Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    int32_t jobKind = kJobModelRun;
    ProjectSettings settings;  // the job's own byte copy of the project record
    std::atomic<int32_t> keepRunning{0};
    std::atomic<int32_t> running{0};
    std::atomic<int32_t> succeeded{0};
    // Threads that share the bands of lines of the model run and of the climate
    // interpolation; 0 = one per hardware thread. The files a run writes are the same for
    // every count.
    int threads = 0;
    // Lines per band that the model run's workers take one at a time; 0 = chosen by the run
    // from the grid and the thread count. The files are the same for every height.
    int bandLines = 0;
    // The other ranks of a distributed run (not owned); null when the job runs alone.
    RunPeers* peers = nullptr;
    // Model run and climate interpolation: write an ESRI .hdr (and .prj) beside every raster
    // left on disk, so that GIS tools open the outputs directly.
    bool sidecars = false;
    // Model run: the water rules the run follows.
    WaterModel waterModel = kDefaultWaterModel;
    // Model run: 0 runs from startDay; a day D continues from the state of day D - 1 that an
    // earlier run left on disk.
    int resumeDay = 0;
    // Model run, for its record (run.json): the project file the settings came from and the
    // settings as a JSON document, where the front end knows them (empty otherwise).
    std::string projectFile;
    std::string settingsJson;

    // The kind's parameters and results; empty for the model run and the climate job.
    std::unique_ptr<JobParameters> parameters;

    template <typename T>
    T* ParametersAs() {
        return dynamic_cast<T*>(parameters.get());
    }

    void SetSink(JobSink* sink) { m_sink = sink; }

    // Sets the flags a starting job has: keepRunning = running = 1, succeeded = 0.
    void Begin();

    // Worker notifications.
    void SetProgress(float fraction, bool showInCaption);
    void SetStatusText(const std::string& text);
    // Ends the job; only the first call has an effect.
    void Finish(bool ok);

    // Asks the worker to stop at its next poll (the user's Cancel, Ctrl-C).
    void RequestStop() { keepRunning.store(0); }
    bool ShouldContinue() const { return keepRunning.load() != 0; }

    // Records why the job failed; the first reason is kept (which file, which step).
    void Fail(const std::string& reason);
    std::string FailureReason() const;
    // Replaces the recorded reason: a distributed job reports the reason of the rank that
    // failed first, on every rank.
    void ReplaceFailureReason(const std::string& reason);

    // Something the user should know that does not stop the job (a station value far outside
    // nature): kept for the job's summary and shown at once as the status text.
    void Warn(const std::string& text);
    std::vector<std::string> Warnings() const;

    // What the front end last saw, for tests and for terminal summaries.
    int ProgressPosition() const { return m_progressPosition.load(); }
    std::string StatusText() const;
    bool Finished() const { return m_finished.load(); }

    // The caption Finish shows for a kind.
    static const char* DoneCaption(int32_t kind);

private:
    JobSink* m_sink = nullptr;
    std::atomic<int> m_progressPosition{0};
    std::atomic<bool> m_finished{false};
    mutable std::mutex m_textMutex;
    std::string m_statusText;
    std::string m_failureReason;
    std::vector<std::string> m_warnings;
};

// The workers' progress rule: report only when the fraction has grown by at least 0.01
// (as a float32) since the last report. Restart() begins a new pass at 0; a pass that is one
// of several (a day of a run) takes its share of the whole, so that the percentage shown
// agrees with the "day N of M" beside it.
class ProgressReporter {
public:
    explicit ProgressReporter(Job& job) : m_job(job) {}
    // A new pass covering [first, first + share] of the whole job's progress.
    void Restart(float first = 0.0f, float share = 1.0f) {
        m_first = first;
        m_share = share;
        m_last = first;
    }
    // Reports first + share x (index + 1) / count when it passes the rule.
    void Step(long long index, long long count);
    void Report(float fraction);

private:
    Job& m_job;
    float m_first = 0.0f;
    float m_share = 1.0f;
    float m_last = 0.0f;
};

using JobWorker = int (*)(Job&);

// Starts `worker` on its own thread after Begin(); the caller joins the returned thread.
std::thread StartJobThread(Job& job, JobWorker worker);

}  // namespace ostrel
