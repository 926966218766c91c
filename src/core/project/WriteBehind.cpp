/*
 * One background thread for the whole process, made on the first SubmitWrite, takes queued block
 * pointers in order under one mutex. It writes each block with pwrite outside the lock, then sets
 * the block's error, clears inFlight and wakes the waiters. AwaitWrite waits for that flag and
 * uses the block's submitted flag, so a wait with no submit returns 0 at once.
 */
#include "project/WriteBehind.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace ostrel {

namespace {

// Writes all of `block` at its offset; 0 or an errno.
int WriteWhole(const WriteBlock& block) {
    std::size_t done = 0;
    // pwrite may write only part of a block, so the loop goes on from where it stopped; EINTR
    // retries, and a write of zero bytes counts as ENOSPC.
    while (done < block.size) {
        const ssize_t n = ::pwrite(block.fd, block.data.get() + done, block.size - done,
                                   block.offset + static_cast<off_t>(done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return n < 0 ? errno : ENOSPC;
        }
    }
    return 0;
}

class WriteBehindThread {
public:
    // The thread starts in the initializer list; m_thread is declared last, so the mutex,
    // condition variables and queue are built first.
    WriteBehindThread() : m_thread([this] { Loop(); }) {}
    // With m_stop set, Loop still drains the queue and returns only once it is empty, so join
    // waits for every queued block.
    ~WriteBehindThread() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_one();
        m_thread.join();
    }

    void Submit(WriteBlock& block) {
        {
            std::lock_guard lock(m_mutex);
            // inFlight is set under the lock before the block is queued, so an Await right after
            // Submit waits instead of returning early.
            block.inFlight = true;
            block.error = 0;
            m_queue.push_back(&block);
        }
        m_work.notify_one();
    }

    int Await(WriteBlock& block) {
        std::unique_lock lock(m_mutex);
        // Several writers may wait on different blocks, which is why Loop wakes them with
        // notify_all and each checks its own flag.
        m_written.wait(lock, [&] { return !block.inFlight; });
        return block.error;
    }

private:
    // Takes the blocks in submission order; what is queued when the process ends is still
    // written.
    void Loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty()) return;
            WriteBlock* block = m_queue.front();
            m_queue.pop_front();
            // The lock is released during the write so other writers can submit and await
            // meanwhile.
            lock.unlock();
            const int error = WriteWhole(*block);
            lock.lock();
            block->error = error;
            block->inFlight = false;
            m_written.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_written;
    std::deque<WriteBlock*> m_queue;
    bool m_stop = false;
    std::thread m_thread;  // last: starts once everything above is in place
};

WriteBehindThread& Background() {
    // A function-local static is built on first use and destroyed at exit, and its destructor
    // joins the thread.
    static WriteBehindThread thread;
    return thread;
}

}  // namespace

void SubmitWrite(WriteBlock& block) {
    block.submitted = true;
    Background().Submit(block);
}

int AwaitWrite(WriteBlock& block) {
    if (!block.submitted) return 0;
    block.submitted = false;
    return Background().Await(block);
}

}  // namespace ostrel
