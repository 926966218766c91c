/*
 * Runs a job's worker on its own thread while the calling thread draws its progress, and turns
 * SIGINT or SIGTERM into a stop request. The worker's notifications land in a TerminalSink under a
 * mutex. The terminal thread wakes every 200 ms (live) or 250 ms (plain), or early on Wake,
 * snapshots the sink and formats a line with ProgressLine. The StopSignals object lives until the
 * worker is joined. Afterwards the status, warnings and failure reason are printed and an exit
 * code is chosen.
 */
#include "TerminalJobRunner.h"

#include "StopSignals.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

namespace ostrel::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the worker's last notifications for the terminal thread to draw.
class TerminalSink : public JobSink {
public:
    void OnProgress(int position, const std::string&) override {
        std::lock_guard lock(mutex_);
        position_ = position;
    }
    void OnStatusText(const std::string& text) override {
        std::lock_guard lock(mutex_);
        status_ = text;
        // A new status text starts a new phase: the bar restarts at 0, and the changed phase count
        // makes the plain style print a line at once.
        position_ = 0;
        ++phase_;
    }
    void OnFinish(bool, const std::string&, const std::string& status) override {
        std::lock_guard lock(mutex_);
        finishStatus_ = status;
    }
    struct Snapshot {
        std::string status;
        int position = 0;
        long phase = 0;
        std::string finishStatus;
    };
    Snapshot Take() const {
        std::lock_guard lock(mutex_);
        return {status_, position_, phase_, finishStatus_};
    }

private:
    mutable std::mutex mutex_;
    std::string status_;
    int position_ = 0;
    long phase_ = 0;
    std::string finishStatus_;
};

std::string ProgressLine(const TerminalSink::Snapshot& s, double elapsed, double overall) {
    std::ostringstream line;
    line << (s.status.empty() ? std::string("Starting..") : s.status) << "  " << s.position
         << "%  elapsed " << FormatDuration(elapsed);
    // Example: 60 s elapsed at an overall 0.25 gives 60 × 0.75 / 0.25 = 180 s, "left ~3:00". There
    // is no estimate in the first second, or when the fraction is 0 or unknown.
    if (overall > 0.0 && overall <= 1.0 && elapsed >= 1.0)
        line << "  left ~" << FormatDuration(elapsed * (1.0 - overall) / overall);
    return line.str();
}

}  // namespace

double OverallFractionFromDayText(const std::string& status, double barFraction) {
    // Called on every progress report, so a plain scan rather than a regular expression.
    for (std::size_t at = status.find("day "); at != std::string::npos;
         at = status.find("day ", at + 1)) {
        int n = 0, count = 0, consumed = 0;
        // For example, "day 3 of 10" with a bar at 0.5 gives (2 + 0.5) / 10 = 0.25.
        if (std::sscanf(status.c_str() + at, "day %d of %d%n", &n, &count, &consumed) == 2 &&
            consumed > 0) {
            if (count <= 0 || n < 1) return -1.0;
            return std::min(1.0, ((n - 1.0) + barFraction) / count);
        }
    }
    return -1.0;
}

double OverallFractionOfDayBar(const std::string& status, double barFraction) {
    return OverallFractionFromDayText(status, 0.0) < 0.0 ? -1.0 : std::min(1.0, barFraction);
}

std::string FormatDuration(double seconds) {
    // Rounded to whole seconds, with negatives as 0: 3723 s gives "1:02:03" and 65 s gives "1:05".
    long total = seconds > 0.0 ? static_cast<long>(std::llround(seconds)) : 0;
    const long h = total / 3600, m = (total / 60) % 60, sec = total % 60;
    char text[32];
    if (h > 0)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", h, m, sec);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", m, sec);
    return text;
}

int RunJobInTerminal(Job& job, JobWorker worker, const TerminalRunOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    std::ostream& err = options.err ? *options.err : std::cerr;
    const bool live = options.style == ProgressStyle::Live ||
                      (options.style == ProgressStyle::Automatic && !options.out &&
                       isatty(STDOUT_FILENO));
    auto overallOf = options.overallFraction ? options.overallFraction
                                             : OverallFractionFromDayText;

    TerminalSink sink;
    job.SetSink(&sink);
    bool interrupted = false;
    const auto start = Clock::now();
    {
        StopSignals interrupts;
        job.Begin();
        // A worker that throws or forgets to finish still ends the job as a failure, so the
        // terminal never waits forever and nothing is reported as a success.
        std::thread thread([&job, worker, &interrupts] {
            try {
                worker(job);
            } catch (const std::exception& e) {
                job.Fail(std::string("internal error: ") + e.what());
            } catch (...) {
                job.Fail("internal error");
            }
            if (!job.Finished()) {
                job.Fail("the job ended without reporting its outcome");
                job.Finish(false);
            }
            // Sent only after the job is finished, so the terminal thread's Wait returns at once
            // and the loop ends without waiting out its timeout.
            interrupts.Wake();
        });
        long printedPhase = 0;
        auto lastPlain = start;
        std::size_t lastWidth = 0;
        while (!job.Finished()) {
            // Only the first signal asks the job to stop; later ones are still consumed by Wait
            // but change nothing.
            if (interrupts.Wait(std::chrono::milliseconds(live ? 200 : 250)) && !interrupted) {
                interrupted = true;
                job.RequestStop();
                if (live) out << "\n";
                out << "Stopping at the next step (Ctrl-C)..." << std::endl;
                // The notice ended the line, so no padding is owed to the old progress line.
                lastWidth = 0;
            }
            // No progress line is drawn for a job that finished meanwhile.
            if (job.Finished()) break;
            const auto snap = sink.Take();
            const auto now = Clock::now();
            const double elapsed = std::chrono::duration<double>(now - start).count();
            const std::string line =
                ProgressLine(snap, elapsed, overallOf(snap.status, snap.position / 100.0));
            if (live) {
                out << '\r' << line;
                // Spaces overwrite what is left of a longer previous line: 40 characters followed
                // by 35 leaves 5 to blank.
                if (line.size() < lastWidth) out << std::string(lastWidth - line.size(), ' ');
                out << std::flush;
                lastWidth = line.size();
            } else if (snap.phase != printedPhase || now - lastPlain >= options.plainInterval) {
                out << line << '\n' << std::flush;
                printedPhase = snap.phase;
                lastPlain = now;
            }
        }
        // The worker holds references to job and interrupts, so it is joined before the
        // StopSignals object restores the earlier handlers and mask.
        thread.join();
        if (live && lastWidth > 0) out << '\n';
    }
    // The sink is local to this function, so the job must stop pointing at it.
    job.SetSink(nullptr);

    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const bool ok = job.succeeded.load() == 1;
    out << job.StatusText() << " (" << FormatDuration(elapsed) << ")" << std::endl;
    // Warnings again at the end, where they are not scrolled away by the progress lines.
    for (const std::string& warning : job.Warnings()) err << "warning: " << warning << std::endl;
    if (ok) return 0;
    std::string reason = job.FailureReason();
    if (reason.empty()) reason = interrupted ? "stopped by the user" : "the job failed";
    err << "error: " << reason << std::endl;
    // A stopped job exits with 130; one that succeeded despite the signal already returned 0
    // above.
    return interrupted ? 130 : 1;
}

}  // namespace ostrel::cli
