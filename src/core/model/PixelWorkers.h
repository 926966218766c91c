// A fixed set of worker threads that splits the pixels of a line into contiguous ranges.
// Created once per run; Run() hands every worker its range, works on the first range itself
// and returns when all ranges are done. With one worker everything runs inline on the
// calling thread and no thread is started. Run() neither allocates nor starts threads.
//
// Range k of W workers over P pixels is [k P / W, (k+1) P / W): which pixel lands in which
// range never changes a result as long as the body only touches the pixels of its range.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace ostrel {

// The worker count of a request: `requested` when positive, else the machine's hardware
// threads (1 when the standard library cannot tell).
int ResolveWorkerCount(int requested);

struct PixelRange {
    int begin;
    int end;
};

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
        using Body = std::remove_reference_t<F>;
        if (pixels <= 0) return;
        if (m_count == 1) {
            body(0, 0, pixels);
            return;
        }
        Dispatch(pixels, const_cast<void*>(static_cast<const void*>(&body)),
                 [](void* f, int worker, int begin, int end) {
                     (*static_cast<Body*>(f))(worker, begin, end);
                 });
    }

private:
    using Call = void (*)(void*, int, int, int);
    void Dispatch(int pixels, void* body, Call call);
    void WorkerLoop(int worker);
    void RunRange(int worker);
    void StopAll();

    int m_count = 1;
    std::vector<std::thread> m_threads;
    std::vector<std::exception_ptr> m_errors;  // one per worker, reset by every Run
    // A Run is announced by a new generation and ends when `m_pending` (the started threads
    // still working) reaches 0. Both sides first poll for a short while, since a line's work
    // is often shorter than a sleep and wake-up; then they sleep on the condition variables.
    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_done;
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<int> m_pending{0};
    bool m_stop = false;  // guarded by m_mutex
    // The current Run's body, published by the generation store.
    void* m_body = nullptr;
    Call m_call = nullptr;
    int m_pixels = 0;
};

}  // namespace ostrel
