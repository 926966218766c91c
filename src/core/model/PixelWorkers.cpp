#include "model/PixelWorkers.h"

#include <algorithm>
#include <chrono>

namespace ostrel {

namespace {

// How long a waiting side polls before it sleeps: about the time a sleeping thread takes to
// be woken, so that short lines do not pay a wake-up each.
constexpr auto kPollTime = std::chrono::microseconds(200);

// Polls `ready` (yielding the core between polls) until it holds or the poll time is over.
template <typename Ready>
bool PollFor(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + kPollTime;
    for (int k = 0;; ++k) {
        if (ready()) return true;
        if ((k & 15) == 15 && std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
}

}  // namespace

int ResolveWorkerCount(int requested) {
    if (requested > 0) return requested;
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

PixelRange WorkerRange(int worker, int workers, int pixels) {
    const auto bound = [&](int k) {
        return static_cast<int>(static_cast<long long>(k) * pixels / workers);
    };
    return {bound(worker), bound(worker + 1)};
}

PixelWorkers::PixelWorkers(int workers) : m_count(std::max(1, workers)) {
    m_errors.resize(static_cast<std::size_t>(m_count));
    m_threads.reserve(static_cast<std::size_t>(m_count - 1));
    try {
        for (int k = 1; k < m_count; ++k) m_threads.emplace_back(&PixelWorkers::WorkerLoop, this, k);
    } catch (...) {
        StopAll();  // the threads already started must not outlive a failed construction
        throw;
    }
}

PixelWorkers::~PixelWorkers() { StopAll(); }

void PixelWorkers::StopAll() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_start.notify_all();
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
}

void PixelWorkers::RunRange(int worker) {
    const PixelRange r = WorkerRange(worker, m_count, m_pixels);
    if (r.begin >= r.end) return;
    try {
        m_call(m_body, worker, r.begin, r.end);
    } catch (...) {
        m_errors[static_cast<std::size_t>(worker)] = std::current_exception();
    }
}

void PixelWorkers::Dispatch(int pixels, void* body, Call call) {
    m_body = body;
    m_call = call;
    m_pixels = pixels;
    for (auto& e : m_errors) e = nullptr;
    m_pending.store(m_count - 1, std::memory_order_relaxed);
    {
        // Under the mutex, so that a thread about to sleep either sees the new generation
        // or is already waiting when the notification comes.
        std::lock_guard lock(m_mutex);
        m_generation.fetch_add(1, std::memory_order_release);
    }
    m_start.notify_all();
    RunRange(0);
    const auto finished = [this] { return m_pending.load(std::memory_order_acquire) == 0; };
    if (!PollFor(finished)) {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, finished);
    }
    // The acquire load of m_pending == 0 makes every thread's writes of this Run visible here.
    for (auto& e : m_errors)
        if (e) std::rethrow_exception(e);
}

void PixelWorkers::WorkerLoop(int worker) {
    std::uint64_t seen = 0;
    for (;;) {
        const auto started = [&] { return m_generation.load(std::memory_order_acquire) != seen; };
        if (!PollFor(started)) {
            std::unique_lock lock(m_mutex);
            m_start.wait(lock, [&] { return m_stop || started(); });
            if (m_stop) return;
        }
        seen = m_generation.load(std::memory_order_acquire);
        // Run() neither changes the body nor starts another generation before this thread
        // has counted itself done below.
        RunRange(worker);
        if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Taking the mutex orders this notification after the caller's check in wait().
            { std::lock_guard lock(m_mutex); }
            m_done.notify_one();
        }
    }
}

}  // namespace ostrel
