#include "bands/PixelWorkers.h"

#include <algorithm>

namespace ostrel {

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

// Runs the tasks of the current dispatch that fall to `worker`. The first exception of a
// worker is kept; the worker then takes no further task.
void PixelWorkers::Work(int worker) {
    try {
        if (m_taskPerWorker) {
            if (worker < m_tasks) m_call(m_body, worker, worker);
            return;
        }
        for (;;) {
            int task;
            {
                std::lock_guard lock(m_mutex);
                if (m_nextTask >= m_tasks) return;
                task = m_nextTask++;
            }
            m_call(m_body, worker, task);
        }
    } catch (...) {
        m_errors[static_cast<std::size_t>(worker)] = std::current_exception();
    }
}

void PixelWorkers::Dispatch(int tasks, bool taskPerWorker, void* body, Call call) {
    for (auto& e : m_errors) e = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_body = body;
        m_call = call;
        m_tasks = tasks;
        m_nextTask = 0;
        m_taskPerWorker = taskPerWorker;
        m_pending = m_count - 1;
        ++m_generation;
    }
    m_start.notify_all();
    Work(0);
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending == 0; });
    }
    // Every worker's writes of this dispatch happened before its decrement under the mutex.
    for (auto& e : m_errors)
        if (e) std::rethrow_exception(e);
}

void PixelWorkers::WorkerLoop(int worker) {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_start.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop) return;
            seen = m_generation;
        }
        // The dispatch's body stays in place until this thread has counted itself done.
        Work(worker);
        bool last;
        {
            std::lock_guard lock(m_mutex);
            last = --m_pending == 0;
        }
        if (last) m_done.notify_one();
    }
}

}  // namespace ostrel
