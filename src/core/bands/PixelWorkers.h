// A fixed set of worker threads. Created once per run; Run() splits the pixels of a line into
// contiguous ranges, RunTasks() hands out numbered tasks (the bands of lines of a phase) to
// whichever worker is free. Both return when everything is done. With one worker everything
// runs inline on the calling thread and no thread is started. Neither allocates nor starts
// threads.
//
// Waiting never spins: idle workers sleep on a condition variable and the caller sleeps until
// the last worker is done, so a busy machine loses no core to polling.
//
// Range k of W workers over P pixels is [k P / W, (k+1) P / W): which pixel lands in which
// range never changes a result as long as the body only touches the pixels of its range.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "project/PixelRecords.h"

namespace ostrel {

// The worker count of a request: `requested` when positive, else the machine's hardware
// threads (1 when the standard library cannot tell).
int ResolveWorkerCount(int requested);

// Range `worker` of `workers` over [0, pixels).
PixelRange WorkerRange(int worker, int workers, int pixels);

class PixelWorkers {
public:
    // `workers` is clamped to at least 1; workers - 1 threads are started.
    explicit PixelWorkers(int workers);
    ~PixelWorkers();
    PixelWorkers(const PixelWorkers&) = delete;
    PixelWorkers& operator=(const PixelWorkers&) = delete;

    int Count() const { return m_count; }

    // Calls body(worker, begin, end) once for every non-empty range of [0, pixels) and waits
    // for all of them. An exception thrown by a body is rethrown here once every range has
    // ended (the lowest worker's first).
    template <typename F>
    void Run(int pixels, F&& body) {
        if (pixels <= 0) return;
        if (m_count == 1) {
            body(0, 0, pixels);
            return;
        }
        auto perWorker = [&](int worker, int task) {
            const PixelRange r = WorkerRange(task, m_count, pixels);
            if (r.begin < r.end) body(worker, r.begin, r.end);
        };
        // Task k is range k and runs on worker k: the first range stays on the calling thread.
        Dispatch(m_count, true, &perWorker, &Invoke<decltype(perWorker)>);
    }

    // Calls body(worker) once on every worker, each on its own thread (worker 0 on the calling
    // thread), and waits for all of them. Exceptions as in Run.
    template <typename F>
    void ForEachWorker(F&& body) {
        auto perWorker = [&](int worker, int) { body(worker); };
        if (m_count == 1) {
            perWorker(0, 0);
            return;
        }
        Dispatch(m_count, true, &perWorker, &Invoke<decltype(perWorker)>);
    }

    // Calls body(worker, task) once for every task 0 .. tasks - 1 and waits for all of them.
    // Tasks go out in increasing order to whichever worker asks next (the calling thread is
    // worker 0 and works too); a worker runs one task at a time. Exceptions as in Run.
    template <typename F>
    void RunTasks(int tasks, F&& body) {
        if (tasks <= 0) return;
        if (m_count == 1) {
            for (int t = 0; t < tasks; ++t) body(0, t);
            return;
        }
        Dispatch(tasks, false, &body, &Invoke<std::remove_reference_t<F>>);
    }

private:
    using Call = void (*)(void*, int, int);
    template <typename Body>
    static void Invoke(void* f, int worker, int task) {
        (*static_cast<Body*>(f))(worker, task);
    }
    template <typename Body>
    void Dispatch(int tasks, bool taskPerWorker, Body* body, Call call) {
        Dispatch(tasks, taskPerWorker, const_cast<void*>(static_cast<const void*>(body)), call);
    }
    void Dispatch(int tasks, bool taskPerWorker, void* body, Call call);
    void WorkerLoop(int worker);
    void Work(int worker);
    void StopAll();

    int m_count = 1;
    std::vector<std::thread> m_threads;
    std::vector<std::exception_ptr> m_errors;  // one per worker, reset by every dispatch
    // All fields below are guarded by m_mutex. A dispatch is announced by a new generation;
    // it ends when every started thread has counted itself done (`m_pending` reaches 0).
    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_done;
    std::uint64_t m_generation = 0;
    int m_pending = 0;
    bool m_stop = false;
    void* m_body = nullptr;
    Call m_call = nullptr;
    int m_tasks = 0;
    int m_nextTask = 0;
    bool m_taskPerWorker = false;  // task k belongs to worker k instead of the next free one
};

}  // namespace ostrel
