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

PixelWorkers::PixelWorkers(int workers) : count_(std::max(1, workers)) {
    errors_.resize(static_cast<std::size_t>(count_));
    threads_.reserve(static_cast<std::size_t>(count_ - 1));
    try {
        for (int k = 1; k < count_; ++k) threads_.emplace_back(&PixelWorkers::WorkerLoop, this, k);
    } catch (...) {
        StopAll();  // the threads already started must not outlive a failed construction
        throw;
    }
}

PixelWorkers::~PixelWorkers() { StopAll(); }

void PixelWorkers::StopAll() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void PixelWorkers::RunRange(int worker) {
    const PixelRange r = WorkerRange(worker, count_, pixels_);
    if (r.begin >= r.end) return;
    try {
        call_(body_, worker, r.begin, r.end);
    } catch (...) {
        errors_[static_cast<std::size_t>(worker)] = std::current_exception();
    }
}

void PixelWorkers::Dispatch(int pixels, void* body, Call call) {
    body_ = body;
    call_ = call;
    pixels_ = pixels;
    for (auto& e : errors_) e = nullptr;
    pending_.store(count_ - 1, std::memory_order_relaxed);
    {
        // Under the mutex, so that a thread about to sleep either sees the new generation
        // or is already waiting when the notification comes.
        std::lock_guard lock(mutex_);
        generation_.fetch_add(1, std::memory_order_release);
    }
    start_.notify_all();
    RunRange(0);
    const auto finished = [this] { return pending_.load(std::memory_order_acquire) == 0; };
    if (!PollFor(finished)) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, finished);
    }
    // The acquire load of pending_ == 0 makes every thread's writes of this Run visible here.
    for (auto& e : errors_)
        if (e) std::rethrow_exception(e);
}

void PixelWorkers::WorkerLoop(int worker) {
    std::uint64_t seen = 0;
    for (;;) {
        const auto started = [&] { return generation_.load(std::memory_order_acquire) != seen; };
        if (!PollFor(started)) {
            std::unique_lock lock(mutex_);
            start_.wait(lock, [&] { return stop_ || started(); });
            if (stop_) return;
        }
        seen = generation_.load(std::memory_order_acquire);
        // Run() neither changes the body nor starts another generation before this thread
        // has counted itself done below.
        RunRange(worker);
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Taking the mutex orders this notification after the caller's check in wait().
            { std::lock_guard lock(mutex_); }
            done_.notify_one();
        }
    }
}

}  // namespace ostrel
