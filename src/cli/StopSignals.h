// SIGINT (Ctrl-C) and SIGTERM (what a batch system or an MPI launcher sends) as a request to
// stop, for as long as an object of this class lives. The signals are blocked on the thread
// that made it, and on every thread started from it meanwhile, so they stay pending until
// Take or Wait consumes them. A thread that existed before and does not block them (one a
// library started) would otherwise receive them with their default action and kill the
// process; a handler installed for that time records the signal and wakes the waiting thread
// instead, so the outcome does not depend on which thread the kernel picks.
//
// Commands use it around the whole of their work so that a stop between steps waits until
// their temporary files are gone; a job run meanwhile still sees the signal as a stop
// (RunJobInTerminal waits on its own object). Objects nest, the inner one consuming what
// came while it lived.
#pragma once

#include <signal.h>

#include <chrono>

namespace ostrel::cli {

class StopSignals {
public:
    StopSignals();
    // Consumes a signal still pending and restores the earlier mask and handlers.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True when SIGINT or SIGTERM came since the last Take or Wait (it is consumed now).
    bool Take();
    // Waits up to `timeout` for SIGINT or SIGTERM on the thread that made the object; true
    // when one came. Wake() ends the wait early with false.
    bool Wait(std::chrono::milliseconds timeout);
    // Called from another thread (a worker that has finished) to end a Wait at once.
    void Wake();

private:
    sigset_t m_set;
    sigset_t m_previousMask;
    struct sigaction m_previousInt;
    struct sigaction m_previousTerm;
    pthread_t m_waiter;
    bool m_hadWaiter;
    pthread_t m_previousWaiter;
};

}  // namespace ostrel::cli
