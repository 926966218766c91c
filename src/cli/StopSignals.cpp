#include "StopSignals.h"

#include <pthread.h>
#include <time.h>

#include <atomic>

namespace ostrel::cli {

namespace {

// Ends a Wait early: sent to the waiting thread, which blocks it like the stop signals.
constexpr int kWakeSignal = SIGUSR2;

// The last stop signal a handler saw (0: none), and the thread to wake for it. Only
// lock-free atomics and pthread_kill are touched from the handler.
std::atomic<int> g_caughtSignal{0};
std::atomic<bool> g_haveWaiter{false};
pthread_t g_waiter;

void RecordStopSignal(int signal) {
    g_caughtSignal.store(signal);
    if (g_haveWaiter.load()) pthread_kill(g_waiter, kWakeSignal);
}

bool ConsumePending(const sigset_t& set) {
    timespec zero{0, 0};
    bool came = false;
    for (int signal; (signal = sigtimedwait(&set, nullptr, &zero)) > 0;)
        if (signal == SIGINT || signal == SIGTERM) came = true;
    return g_caughtSignal.exchange(0) != 0 || came;
}

}  // namespace

StopSignals::StopSignals() {
    static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
    sigemptyset(&m_set);
    sigaddset(&m_set, SIGINT);
    sigaddset(&m_set, SIGTERM);
    sigaddset(&m_set, kWakeSignal);
    pthread_sigmask(SIG_BLOCK, &m_set, &m_previousMask);

    m_waiter = pthread_self();
    m_hadWaiter = g_haveWaiter.load();
    m_previousWaiter = g_waiter;
    g_haveWaiter.store(false);
    g_waiter = m_waiter;
    g_haveWaiter.store(true);

    struct sigaction action {};
    action.sa_handler = RecordStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &m_previousInt);
    sigaction(SIGTERM, &action, &m_previousTerm);
}

StopSignals::~StopSignals() {
    ConsumePending(m_set);
    sigaction(SIGINT, &m_previousInt, nullptr);
    sigaction(SIGTERM, &m_previousTerm, nullptr);
    g_haveWaiter.store(false);
    g_waiter = m_previousWaiter;
    g_haveWaiter.store(m_hadWaiter);
    pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

bool StopSignals::Take() { return ConsumePending(m_set); }

bool StopSignals::Wait(std::chrono::milliseconds timeout) {
    if (g_caughtSignal.exchange(0) != 0) return true;
    timespec ts{static_cast<time_t>(timeout.count() / 1000),
                static_cast<long>((timeout.count() % 1000) * 1000000)};
    const int signal = sigtimedwait(&m_set, nullptr, &ts);
    if (signal == SIGINT || signal == SIGTERM) return true;
    // Woken by the handler (a signal taken on another thread) or by Wake().
    return g_caughtSignal.exchange(0) != 0;
}

void StopSignals::Wake() { pthread_kill(m_waiter, kWakeSignal); }

}  // namespace ostrel::cli
