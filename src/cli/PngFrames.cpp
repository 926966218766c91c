/*
 * Writes each day's frame as an indexed PNG from one shared map. Worker threads claim frame
 * indices from an atomic counter, and each streams classified rows straight into its own PNG
 * writer. Meanwhile the calling thread waits on a condition variable and reports progress.
 * Failures are stored by frame index, so the earliest day's reason is the one reported. A failure
 * or a stop makes every worker stop claiming frames. The palette is copied once from the map and
 * is only read by the threads.
 */
#include "PngFrames.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "IndexedPngWriter.h"
#include "jobs/JobClosing.h"
#include "viewer/Map.h"

namespace ostrel::cli {

namespace {

constexpr const char* kStopped = "stopped by the user";

// The row callback returns false to end RecolorRows early, both on a stop and on a row the PNG
// writer refused. The checks after it pick the reason in this order: stop, write failure, then
// classification failure.
std::optional<std::string> WriteFrame(Job& job, CMap& map, const PngFrame& frame,
                                      const std::array<PngColor, 256>& palette) {
    const MapSize size = map.GetDisplaySize();
    IndexedPngWriter png;
    if (auto refused = png.Open(frame.png, size.width, size.height, palette)) return refused;
    std::optional<std::string> rowFailure;
    const bool classified = map.RecolorRows(frame.source, [&](int32_t, const uint8_t* classes) {
        if (!job.ShouldContinue()) return false;
        rowFailure = png.WriteRow(classes);
        return !rowFailure;
    });
    if (!job.ShouldContinue()) return kStopped;
    if (rowFailure) return rowFailure;
    if (!classified) return "cannot classify " + frame.source + ": " + map.GetErrorReason();
    // Finish is reached only when every row went in, and its result is the frame's outcome.
    return png.Finish();
}

bool WriteFrames(Job& job, PngFramesParameters& p) {
    if (!p.map || !p.map->GetBitmapInfo()) {
        job.Fail("no map to take the colour classes from");
        return false;
    }
    CMap& map = *p.map;
    if (!map.PrepareRecolor()) {
        job.Fail("cannot load the colour classes: " + map.GetErrorReason());
        return false;
    }
    std::array<PngColor, 256> palette;
    // All 256 entries are copied because the frames are 8-bit indexed.
    for (int i = 0; i < 256; ++i) {
        const RgbQuad& q = map.GetBitmapInfo()->palette[i];
        palette[i] = {q.red, q.green, q.blue};
    }
    const auto count = static_cast<int64_t>(p.frames.size());
    std::vector<std::optional<std::string>> failures(p.frames.size());
    std::atomic<int64_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable changed;
    int64_t done = 0;
    int written = 0;
    const auto work = [&] {
        for (;;) {
            // Workers check before claiming, so after a failure or a stop no new day is started. A
            // day already claimed still meets the stop check inside WriteFrame.
            if (failed.load() || !job.ShouldContinue()) break;
            const int64_t i = next.fetch_add(1);
            if (i >= count) break;
            std::optional<std::string> failure = WriteFrame(job, map, p.frames[i], palette);
            // done, written and failures are guarded by the mutex the reporting thread reads them
            // under. The notify wakes that thread before its timeout.
            std::lock_guard lock(mutex);
            ++done;
            if (failure) {
                failures[i] = std::move(failure);
                failed = true;
            } else {
                ++written;
            }
            changed.notify_all();
        }
        // A last notify as each worker leaves lets the reporter see the end at once.
        std::lock_guard lock(mutex);
        changed.notify_all();
    };
    // The thread count is clamped to the number of frames, for example 8 threads with 3 frames
    // start 3 workers.
    const int threads = static_cast<int>(std::clamp<int64_t>(p.threads, 1, count));
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (int k = 0; k < threads; ++k) workers.emplace_back(work);

    // This thread reports the progress, a day at a time, until the workers are through.
    ProgressReporter progress(job);
    int64_t reported = -1;
    for (;;) {
        std::unique_lock lock(mutex);
        // The wait ends at least every 200 ms, so a stop is noticed even while no frame finishes.
        changed.wait_for(lock, std::chrono::milliseconds(200));
        const int64_t now = done;
        const bool over = now >= count || failed.load() || !job.ShouldContinue();
        lock.unlock();
        if (now != reported) {
            char status[96];
            // The status names the day being composed: with 2 of 10 done it reads day 3 of 10, and
            // min keeps it at 10 of 10 once all are done.
            std::snprintf(status, sizeof status, "Composing Animation Frame (day %lld of %lld)..",
                          static_cast<long long>(std::min(now + 1, count)),
                          static_cast<long long>(count));
            job.SetStatusText(status);
            if (now > 0) progress.Step(now - 1, count);
            reported = now;
        }
        if (over) break;
    }
    // The workers are joined before written and failures are read, so no thread is still writing
    // them.
    for (std::thread& t : workers) t.join();
    p.written = written;
    // A stop by the user takes precedence over any day's failure.
    if (!job.ShouldContinue()) {
        job.Fail(kStopped);
        return false;
    }
    // failures is indexed like the frames, which are in ascending days, so the first entry set is
    // the earliest failing day, not the first to fail in time.
    for (const auto& failure : failures) {
        if (failure) {
            job.Fail(*failure);
            return false;
        }
    }
    return true;
}

}  // namespace

int RunPngFramesThread(Job& job) {
    const JobFailureTexts texts{"not enough memory for the animation frames",
                                "the animation frames stopped"};
    return RunJobToItsEnd(job, texts, [&] {
        auto* parameters = job.ParametersAs<PngFramesParameters>();
        // When the job carries no parameters of this type, it fails with a reason instead of
        // running.
        if (!parameters) {
            job.Fail("the job carries no frame parameters");
            return false;
        }
        return WriteFrames(job, *parameters);
    });
}

}  // namespace ostrel::cli
