#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "StopSignals.h"
#include "TerminalJobRunner.h"

namespace ostrel::cli {
namespace {

int SucceedingWorker(Job& job) {
    ProgressReporter progress(job);
    for (int day = 1; day <= 2; ++day) {
        job.SetStatusText("Working (day " + std::to_string(day) + " of 2)..");
        progress.Restart();
        for (int i = 0; i < 10; ++i) progress.Step(i, 10);
    }
    job.Finish(true);
    return 0;
}

int FailingWorker(Job& job) {
    job.Fail("cannot open dem.bin");
    job.Finish(false);
    return 1;
}

int ForgetfulWorker(Job&) { return 0; }

// Succeeds with a warning: it shows as a status line while the job runs and again at the end.
int WarningWorker(Job& job) {
    job.Warn("station file s.txt, line 3: day 2: the maximum temperature 500 is far outside nature");
    job.Finish(true);
    return 0;
}

int ThrowingWorker(Job&) { throw std::runtime_error("boom"); }

// Sends itself `g_signal` (as a terminal's Ctrl-C or an MPI launcher's stop would) and waits
// for the stop request it should turn into.
std::atomic<int> g_signal{SIGINT};
int SignalledWorker(Job& job) {
    job.SetStatusText("Working (day 1 of 1)..");
    kill(getpid(), g_signal.load());
    for (int i = 0; i < 1000 && job.ShouldContinue(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    job.Finish(false);
    return 1;
}

TEST(TerminalJobRunner, ExitStatusAndMessages) {
    const struct {
        JobWorker worker;
        int status;
        const char* err;
    } cases[] = {
        {SucceedingWorker, 0, ""},
        {FailingWorker, 1, "error: cannot open dem.bin\n"},
        {ForgetfulWorker, 1, "error: the job ended without reporting its outcome\n"},
        {ThrowingWorker, 1, "error: internal error: boom\n"},
        {WarningWorker, 0,
         "warning: station file s.txt, line 3: day 2: the maximum temperature 500 is far "
         "outside nature\n"},
    };
    for (const auto& c : cases) {
        Job job;
        std::ostringstream out, err;
        TerminalRunOptions options;
        options.out = &out;
        options.err = &err;
        options.style = ProgressStyle::Plain;
        EXPECT_EQ(RunJobInTerminal(job, c.worker, options), c.status);
        EXPECT_EQ(err.str(), c.err);
        EXPECT_NE(out.str().find(c.status == 0 ? "Successful Completion!" : "Failure To Complete!"),
                  std::string::npos)
            << out.str();
        EXPECT_TRUE(job.Finished());
    }
}

// A thread that existed before the job and does not block the signals (as a library's own
// thread would) must not turn the stop into the signal's default action, a kill.
TEST(TerminalJobRunner, InterruptAndTerminateStopTheJobWithStatus130) {
    std::atomic<bool> foreignDone{false};
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    std::thread foreign([&foreignDone, stopSignals] {
        pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
        while (!foreignDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (int signal : {SIGINT, SIGTERM}) {
        g_signal = signal;
        Job job;
        std::ostringstream out, err;
        TerminalRunOptions options;
        options.out = &out;
        options.err = &err;
        options.style = ProgressStyle::Plain;
        EXPECT_EQ(RunJobInTerminal(job, SignalledWorker, options), 130) << signal;
        EXPECT_FALSE(job.ShouldContinue()) << signal;
        EXPECT_EQ(err.str(), "error: stopped by the user\n") << signal;
    }
    foreignDone = true;
    foreign.join();
}

// A command holds the signals while it works outside a job; one taken by another thread
// still reaches it, and the default action is back once the command is done.
TEST(StopSignals, SignalTakenByAnotherThreadIsHeldForTheCommand) {
    {
        StopSignals signals;
        EXPECT_FALSE(signals.Take());
        std::thread foreign([] {
            sigset_t unblock;
            sigemptyset(&unblock);
            sigaddset(&unblock, SIGTERM);
            pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
            kill(getpid(), SIGTERM);
        });
        foreign.join();
        EXPECT_TRUE(signals.Take());
        EXPECT_FALSE(signals.Take());
    }
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(TerminalJobRunner, OverallFractionAndDurations) {
    EXPECT_DOUBLE_EQ(OverallFractionFromDayText("Running Climate Calculation (day 3 of 4)..", 0.5),
                     0.625);
    EXPECT_LT(OverallFractionFromDayText("Creating initial Soil Data input file..", 0.5), 0);
    EXPECT_DOUBLE_EQ(OverallFractionOfDayBar("Running Climate Calculation (day 3 of 4)..", 0.6),
                     0.6);
    EXPECT_LT(OverallFractionOfDayBar("Creating initial Soil Data input file..", 0.5), 0);
    EXPECT_EQ(FormatDuration(65), "1:05");
    EXPECT_EQ(FormatDuration(3723), "1:02:03");
}

}  // namespace
}  // namespace ostrel::cli
