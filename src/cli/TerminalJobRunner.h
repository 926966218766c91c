// Runs a job from the terminal: the worker on its own thread, a live progress line on a
// terminal (plain periodic lines when stdout is a pipe or a file), Ctrl-C as the user's stop,
// the failure reason on stderr. Every ostrel-cli command that runs a job goes through here.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

#include "jobs/Job.h"

namespace ostrel::cli {

enum class ProgressStyle {
    Automatic,  // live line when stdout is a terminal, plain lines otherwise
    Live,
    Plain,
};

struct TerminalRunOptions {
    std::ostream* out = nullptr;  // progress lines; standard output when null
    std::ostream* err = nullptr;  // failure reason; standard error when null
    ProgressStyle style = ProgressStyle::Automatic;
    // How often the plain style prints a progress line (it also prints every new phase).
    std::chrono::milliseconds plainInterval{10000};
    // The whole job's fraction done (0..1) from the last status text and the bar fraction,
    // used for the estimated time left; a negative value means unknown. When empty,
    // OverallFractionFromDayText is used.
    std::function<double(const std::string& status, double barFraction)> overallFraction;
};

// Reads "(day N of M)" in a status text: ((N - 1) + barFraction) / M; -1 when the text names
// no day. Suits every worker whose bar restarts with each day it announces.
double OverallFractionFromDayText(const std::string& status, double barFraction);

// For workers whose bar covers all their days (the climate interpolation, the model run):
// the bar itself while the status text names a day, -1 otherwise (a pass before the days).
double OverallFractionOfDayBar(const std::string& status, double barFraction);

// Starts `worker` on `job` (job.Begin() is called here), shows its progress until it has
// called Finish, joins it and returns the exit status: 0 after "Successful Completion!", 130
// when the user stopped it with Ctrl-C (or SIGTERM), 1 after any other failure. SIGINT and
// SIGTERM are caught only while the job runs. The job's failure reason (or "stopped by the user") goes to stderr.
int RunJobInTerminal(Job& job, JobWorker worker, const TerminalRunOptions& options = {});

// "1:05", "1:02:03": a duration in whole seconds for progress lines.
std::string FormatDuration(double seconds);

}  // namespace ostrel::cli
