/*
 * Carries out a job's lifecycle: StartJobThread calls Begin and runs the worker, the worker
 * reports through SetProgress, SetStatusText, Warn and Fail, and Finish ends the job once. The
 * status text, failure reason and warnings share one mutex, so other threads always read whole
 * strings. Calls to the sink are made after that mutex is released.
 */
#include "jobs/Job.h"

#include <cstring>

namespace ostrel {

// Zeroes the settings record byte by byte, so any field the front end leaves unset reads as zero.
Job::Job() { std::memset(&settings, 0, sizeof settings); }

void Job::Begin() {
    keepRunning.store(1);
    running.store(1);
    succeeded.store(0);
}

void Job::SetProgress(float fraction, bool showInCaption) {
    // Truncates toward zero: 0.257 gives 25, and 1.0 gives 100.
    const int position = static_cast<int>(fraction * 100.0f);
    m_progressPosition.store(position);
    if (m_sink)
        m_sink->OnProgress(position,
                          showInCaption ? "Progress: " + std::to_string(position) + "%" : "");
}

void Job::SetStatusText(const std::string& text) {
    {
        std::lock_guard lock(m_textMutex);
        m_statusText = text;
    }
    // The sink is called outside the lock, so a sink that reads StatusText does not deadlock on
    // the non-recursive mutex.
    if (m_sink) m_sink->OnStatusText(text);
}

void Job::Finish(bool ok) {
    // The exchange lets only the first caller through, even when several threads call at once.
    if (m_finished.exchange(true)) return;
    running.store(0);
    SetProgress(1.0f, false);
    const std::string status = ok ? "Successful Completion!" : "Failure To Complete!";
    succeeded.store(ok ? 1 : 0);
    {
        std::lock_guard lock(m_textMutex);
        m_statusText = status;
    }
    if (m_sink) m_sink->OnFinish(ok, DoneCaption(jobKind), status);
}

void Job::Fail(const std::string& reason) {
    std::lock_guard lock(m_textMutex);
    if (m_failureReason.empty()) m_failureReason = reason;
}

void Job::ReplaceFailureReason(const std::string& reason) {
    std::lock_guard lock(m_textMutex);
    m_failureReason = reason;
}

void Job::Warn(const std::string& text) {
    {
        std::lock_guard lock(m_textMutex);
        m_warnings.push_back(text);
    }
    SetStatusText("Warning: " + text);
}

std::vector<std::string> Job::Warnings() const {
    std::lock_guard lock(m_textMutex);
    return m_warnings;
}

std::string Job::FailureReason() const {
    std::lock_guard lock(m_textMutex);
    return m_failureReason;
}

std::string Job::StatusText() const {
    std::lock_guard lock(m_textMutex);
    return m_statusText;
}

const char* Job::DoneCaption(int32_t kind) {
    switch (kind) {
        case kJobCurvePoints: return "Done computing curve points!";
        case kJobAnimationFrames: return "Done preparing animation frames!";
        case kJobScaling: return "Done scaling!";
        default: return "Done!";
    }
}

void ProgressReporter::Step(long long index, long long count) {
    if (count <= 0) return;
    // With first 0.5 and share 0.25, index 1 of 4 reports 0.5 + 0.25 × 2/4 = 0.625.
    Report(m_first + m_share * (static_cast<float>(index + 1) / static_cast<float>(count)));
}

void ProgressReporter::Report(float fraction) {
    // A fraction that falls or grows by less than 0.01 is dropped without updating m_last.
    if (fraction - m_last >= 0.01f) {
        m_job.SetProgress(fraction, true);
        m_last = fraction;
    }
}

std::thread StartJobThread(Job& job, JobWorker worker) {
    job.Begin();
    // The lambda holds the job by reference, so the job must outlive the thread until it is
    // joined.
    return std::thread([&job, worker] { worker(job); });
}

}  // namespace ostrel
