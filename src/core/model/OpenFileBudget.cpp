/*
 * Compares the process's soft limit on open files with what the requested workers need. When the
 * limit falls short, it raises the limit toward that need, within the hard limit. Only if the
 * limit is still short does it lower the worker count and write a note for the job's warnings.
 */
#include "model/OpenFileBudget.h"

#include <sys/resource.h>

#include <algorithm>

namespace ostrel {

namespace {

// The workers that fit under a limit of `limit` open files, at least 1.
int WorkersWithinOpenFileLimit(int workers, long long limit) {
    // A limit below kOpenFilesBesidesWorkers makes `fit` zero or negative; the max with 1 still
    // leaves one worker.
    const long long fit = (limit - kOpenFilesBesidesWorkers) / kOpenFilesPerWorker;
    return static_cast<int>(std::max(1LL, std::min<long long>(workers, fit)));
}

}  // namespace

OpenFileBudget FitWorkersToOpenFiles(int workers) {
    OpenFileBudget budget;
    budget.workers = std::max(1, workers);
    const rlim_t need = static_cast<rlim_t>(kOpenFilesBesidesWorkers) +
                        static_cast<rlim_t>(kOpenFilesPerWorker) * budget.workers;
    rlimit limit{};
    // If getrlimit fails, or the soft limit is unlimited, the requested workers are kept
    // unchanged.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= need)
        return budget;
    rlimit raised = limit;
    // Under an unlimited hard limit the soft limit rises to exactly the need; otherwise it stops
    // at the hard limit.
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? need : std::min(need, limit.rlim_max);
    // If setrlimit fails, `limit` keeps the old soft limit, and the fit below is worked out from
    // it.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    if (limit.rlim_cur >= need) return budget;
    const int fit =
        WorkersWithinOpenFileLimit(budget.workers, static_cast<long long>(limit.rlim_cur));
    // With one worker the clamp keeps `fit` at 1, so no note is written even when the limit is too
    // low.
    if (fit < budget.workers)
        budget.note = std::to_string(budget.workers) + " threads need about " +
                      std::to_string(need) + " open files, but the limit is " +
                      std::to_string(limit.rlim_cur) + " (hard limit " +
                      (limit.rlim_max == RLIM_INFINITY ? std::string("unlimited")
                                                       : std::to_string(limit.rlim_max)) +
                      "); the run uses " + std::to_string(fit) +
                      " thread(s) (raise it with ulimit -n)";
    budget.workers = fit;
    return budget;
}

}  // namespace ostrel
