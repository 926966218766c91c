// PNG frames encoded beside the job that classifies them: compressing a frame costs more than
// classifying it, so the job thread hands each classified frame over and goes on with the next
// day while encoder threads write the PNGs before it. At most as many frames as there are
// encoders wait at once, so memory stays a few frames whatever the number of days.
#pragma once

#include <QImage>
#include <QList>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::cli {

class FramePngEncoders {
public:
    // `threads` encoders (at least one).
    explicit FramePngEncoders(int threads);
    ~FramePngEncoders();  // finishes every frame handed over
    FramePngEncoders(const FramePngEncoders&) = delete;
    FramePngEncoders& operator=(const FramePngEncoders&) = delete;

    // A frame's pixel buffer of `bytes` bytes to fill and hand over: a recycled one when an
    // encoded frame has left one behind.
    std::vector<uint8_t> TakeBuffer(std::size_t bytes);

    // Hands over a frame of width x height class bytes, rows bottom-up, to be written as an
    // 8-bit PNG with these colours at `path`; waits while every encoder is busy and a frame
    // already waits for each. Returns the first failure of any frame handed over before.
    std::optional<std::string> Encode(std::string path, int width, int height,
                                      QList<QRgb> colors, std::vector<uint8_t> bits);

    // Waits until every frame handed over is written; the first failure, if any.
    std::optional<std::string> Finish();

    // PNGs written so far.
    int Written() const;

private:
    struct Frame {
        std::string path;
        int width = 0, height = 0;
        QList<QRgb> colors;
        std::vector<uint8_t> bits;
    };
    void EncoderLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Frame> m_waiting;
    std::vector<std::vector<uint8_t>> m_spare;
    std::optional<std::string> m_failure;
    std::size_t m_limit = 1;
    int m_busy = 0;
    int m_written = 0;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};

}  // namespace ostrel::cli
