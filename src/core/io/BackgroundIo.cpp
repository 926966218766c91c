#include "io/BackgroundIo.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace ostrel {

namespace {

// Reads up to `block.size` bytes at the block's offset, stopping early only at the end of the
// file; 0 or an errno.
int ReadWhole(IoBlock& block) {
    block.transferred = 0;
    while (block.transferred < block.size) {
        const ssize_t n = ::pread(block.fd, block.data.get() + block.transferred,
                                  block.size - block.transferred,
                                  block.offset + static_cast<off_t>(block.transferred));
        if (n > 0) {
            block.transferred += static_cast<std::size_t>(n);
        } else if (n == 0) {
            return 0;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Writes all of `block` at its offset; 0 or an errno.
int WriteWhole(const IoBlock& block) {
    std::size_t done = 0;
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

constexpr std::size_t kWakeBatch = 8;

int Transfer(IoBlock& block) { return block.read ? ReadWhole(block) : WriteWhole(block); }

class BackgroundIoThread {
public:
    BackgroundIoThread() : m_thread([this] { Loop(); }) {}
    ~BackgroundIoThread() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_one();  // whether it sleeps or not: it looks at m_stop before sleeping
        m_thread.join();
    }

    // Wake-ups are system calls: the thread is woken when it sleeps and a batch of blocks
    // has gathered (an owner that needs a block before that does it itself), owners only when
    // one of them waits.
    void Submit(IoBlock& block) {
        bool wake;
        {
            std::lock_guard lock(m_mutex);
            block.inFlight = true;
            block.error = 0;
            m_queue.push_back(&block);
            wake = m_sleeping && m_queue.size() >= kWakeBatch;
        }
        if (wake) m_work.notify_one();
    }

    // A block the thread has not started yet is taken back and done by the owner itself: on
    // a machine whose cores are all busy the background thread may not run for a while, and
    // the owner then reads or writes in line as it would without it.
    int Await(IoBlock& block) {
        std::unique_lock lock(m_mutex);
        if (!block.inFlight) return block.error;
        if (!block.running) {
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &block));
            lock.unlock();
            const int error = Transfer(block);
            lock.lock();
            block.error = error;
            block.inFlight = false;
            return error;
        }
        ++m_waiting;
        m_finished.wait(lock, [&] { return !block.inFlight; });
        --m_waiting;
        return block.error;
    }

private:
    // Takes the blocks in submission order; what is queued when the process ends is still
    // done.
    void Loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (!m_stop && m_queue.empty()) {
                m_sleeping = true;
                m_work.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                m_sleeping = false;
            }
            if (m_queue.empty()) return;
            IoBlock* block = m_queue.front();
            m_queue.pop_front();
            block->running = true;
            lock.unlock();
            const int error = Transfer(*block);
            lock.lock();
            block->error = error;
            block->running = false;
            block->inFlight = false;
            if (m_waiting > 0) m_finished.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_finished;
    std::deque<IoBlock*> m_queue;
    bool m_stop = false;
    bool m_sleeping = false;  // the thread waits for work
    int m_waiting = 0;        // owners waiting for a block
    std::thread m_thread;  // last: starts once everything above is in place
};

BackgroundIoThread& Background() {
    static BackgroundIoThread thread;
    return thread;
}

}  // namespace

void SubmitIo(IoBlock& block) {
    block.submitted = true;
    Background().Submit(block);
}

int AwaitIo(IoBlock& block) {
    if (!block.submitted) return 0;
    block.submitted = false;
    return Background().Await(block);
}

}  // namespace ostrel
