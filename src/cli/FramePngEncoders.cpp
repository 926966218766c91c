/*
 * Runs a fixed pool of encoder threads that take frames from a bounded queue, write them as
 * indexed PNGs and keep their buffers for reuse. One mutex and one condition variable guard the
 * queue, the spare buffers, the busy count, the first failure and the closing flag. Every change
 * is followed by notify_all, so producers, encoders and Finish all wake to recheck their
 * conditions. Encode blocks while the queue is full, Finish waits for an empty queue with no
 * encoder busy, and the destructor lets the queue drain before joining.
 */
#include "FramePngEncoders.h"

#include <algorithm>
#include <utility>

#include "PngFile.h"

namespace ostrel::cli {

namespace {

std::optional<std::string> WriteFramePng(const std::string& path, int width, int height,
                                         const QList<QRgb>& colors,
                                         const std::vector<uint8_t>& bits) {
    QImage png(width, height, QImage::Format_Indexed8);
    if (png.isNull())
        return "no memory for a frame of " + std::to_string(width) + " x " +
               std::to_string(height) + " pixels";
    png.setColorTable(colors);
    // Frame rows are stored bottom-up.
    for (int y = 0; y < height; ++y)
        std::copy_n(bits.data() + static_cast<std::size_t>(height - 1 - y) * width, width,
                    png.scanLine(y));
    return SavePng(png, path);
}

}  // namespace

FramePngEncoders::FramePngEncoders(int threads) {
    threads = std::max(1, threads);
    // The queue limit equals the thread count, so at most that many frames wait besides those
    // being encoded.
    m_limit = static_cast<std::size_t>(threads);
    for (int k = 0; k < threads; ++k) m_threads.emplace_back([this] { EncoderLoop(); });
}

FramePngEncoders::~FramePngEncoders() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads) t.join();
}

std::vector<uint8_t> FramePngEncoders::TakeBuffer(std::size_t bytes) {
    std::vector<uint8_t> bits;
    {
        std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            bits = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    // resize keeps a recycled buffer's capacity, so frames of the same size need no new
    // allocation.
    bits.resize(bytes);
    return bits;
}

std::optional<std::string> FramePngEncoders::Encode(std::string path, int width, int height,
                                                    QList<QRgb> colors,
                                                    std::vector<uint8_t> bits) {
    std::unique_lock lock(m_mutex);
    // Also wakes on a failure, so a producer never stays blocked once frames have started to be
    // dropped.
    m_changed.wait(lock, [&] { return m_waiting.size() < m_limit || m_failure; });
    if (m_failure) return m_failure;
    m_waiting.push_back({std::move(path), width, height, std::move(colors), std::move(bits)});
    lock.unlock();
    m_changed.notify_all();
    return std::nullopt;
}

std::optional<std::string> FramePngEncoders::Finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_waiting.empty() && m_busy == 0; });
    return m_failure;
}

int FramePngEncoders::Written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

void FramePngEncoders::EncoderLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return !m_waiting.empty() || m_closing; });
        // Reached only when the wait ends with an empty queue, so a closing pool still encodes
        // every queued frame first.
        if (m_waiting.empty()) return;  // closing, nothing left
        Frame frame = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_busy;
        lock.unlock();
        m_changed.notify_all();  // room for the next frame
        // After a failure the frames still waiting are dropped: the command fails anyway.
        std::optional<std::string> failed;
        bool skipped = false;
        {
            std::lock_guard check(m_mutex);
            skipped = m_failure.has_value();
        }
        if (!skipped)
            failed = WriteFramePng(frame.path, frame.width, frame.height, frame.colors,
                                   frame.bits);
        lock.lock();
        --m_busy;
        if (failed && !m_failure) m_failure = failed;
        if (!failed && !skipped) ++m_written;
        // At most limit + 1 buffers are kept for reuse; any further buffer is freed with the
        // frame.
        if (m_spare.size() < m_limit + 1) m_spare.push_back(std::move(frame.bits));
        m_changed.notify_all();
    }
}

}  // namespace ostrel::cli
