// The worker pool: every pixel handed out exactly once, in contiguous ranges in worker order;
// every task exactly once; many consecutive runs of one pool; exceptions come back to the
// caller; waiting (idle workers, a caller waiting for a slow task) burns no processor time.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bands/PixelWorkers.h"

namespace ostrel {
namespace {

TEST(PixelWorkers, HandsOutEveryPixelOnceInContiguousRangesInWorkerOrder) {
    for (int workers : {1, 2, 3, 4}) {
        PixelWorkers pool(workers);
        EXPECT_EQ(pool.Count(), workers);
        for (int pixels : {0, 1, 2, 3, 5, 7, 250, 1001}) {
            std::vector<int> owner(pixels, -1);
            std::vector<int> hits(pixels, 0);
            std::vector<std::thread::id> ids(workers);
            pool.Run(pixels, [&](int worker, int begin, int end) {
                ids[worker] = std::this_thread::get_id();
                for (int i = begin; i < end; ++i) {
                    owner[i] = worker;
                    ++hits[i];
                }
            });
            for (int i = 0; i < pixels; ++i) {
                ASSERT_EQ(hits[i], 1) << workers << " workers, " << pixels << " pixels, pixel " << i;
                if (i > 0) {
                    EXPECT_LE(owner[i - 1], owner[i]);
                }
                const PixelRange r = WorkerRange(owner[i], workers, pixels);
                EXPECT_TRUE(r.begin <= i && i < r.end);
            }
            // Ranges are as even as they can be.
            for (int w = 0; w < workers; ++w) {
                const PixelRange r = WorkerRange(w, workers, pixels);
                EXPECT_LE(r.end - r.begin, pixels / workers + 1);
                EXPECT_GE(r.end - r.begin, pixels / workers);
            }
            // The first range runs on the calling thread; one worker starts no thread at all.
            if (pixels >= workers) {
                EXPECT_EQ(ids[0], std::this_thread::get_id());
            }
        }
    }
}

TEST(PixelWorkers, ManyConsecutiveRunsOfOnePoolSeeEachOthersWrites) {
    // Every pass reads the mirrored pixel, which mostly belongs to another worker, and adds
    // to it: a pass that started before the previous one had finished everywhere, or a Run
    // that returned early, would read an older, smaller value that never catches up.
    PixelWorkers pool(3);
    const int pixels = 37;
    std::vector<long long> a(pixels, 0), b(pixels, 0);
    const int rounds = 2000;
    for (int round = 0; round < rounds; ++round) {
        pool.Run(pixels, [&](int, int begin, int end) {
            for (int i = begin; i < end; ++i) b[i] = a[pixels - 1 - i] + 1;
        });
        pool.Run(pixels, [&](int, int begin, int end) {
            for (int i = begin; i < end; ++i) a[i] = b[pixels - 1 - i];
        });
    }
    for (int i = 0; i < pixels; ++i) EXPECT_EQ(a[i], rounds) << i;
}

TEST(PixelWorkers, AnExceptionOfARangeReachesTheCallerAfterAllRangesEnded) {
    PixelWorkers pool(3);
    std::vector<int> done(30, 0);
    EXPECT_THROW(pool.Run(30,
                          [&](int worker, int begin, int end) {
                              for (int i = begin; i < end; ++i) done[i] = 1;
                              if (worker == 2) throw std::runtime_error("range failed");
                          }),
                 std::runtime_error);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(done[i], 1) << i;
    // The pool stays usable.
    int sum = 0;
    std::vector<int> parts(3, 0);
    pool.Run(30, [&](int worker, int begin, int end) { parts[worker] = end - begin; });
    for (int p : parts) sum += p;
    EXPECT_EQ(sum, 30);
}

TEST(PixelWorkers, EveryTaskRunsOnceAndEveryWorkerCanTakeSeveral) {
    for (int workers : {1, 2, 3}) {
        PixelWorkers pool(workers);
        for (int tasks : {0, 1, 2, 7, 40}) {
            std::vector<int> hits(tasks, 0);
            std::vector<int> perWorker(workers, 0);
            pool.RunTasks(tasks, [&](int worker, int task) {
                ++hits[task];
                ++perWorker[worker];
            });
            for (int t = 0; t < tasks; ++t) EXPECT_EQ(hits[t], 1) << workers << "/" << tasks << ": " << t;
            int sum = 0;
            for (int w : perWorker) sum += w;
            EXPECT_EQ(sum, tasks);
        }
    }
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(PixelWorkers, WaitingDoesNotSpin) {
    // Three workers: while one task sleeps for 300 ms the caller and the idle workers wait,
    // and afterwards the pool sits idle for 300 ms. A pool that polls would burn about a
    // core per waiting thread in that time; a sleeping one burns next to nothing.
    PixelWorkers pool(3);
    pool.RunTasks(3, [](int, int) {});  // threads started and parked
    const double before = ProcessCpuSeconds();
    pool.RunTasks(1, [](int, int) { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double used = ProcessCpuSeconds() - before;
    EXPECT_LT(used, 0.1) << "processor seconds spent waiting";
}

}  // namespace
}  // namespace ostrel
