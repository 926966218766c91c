// Line-at-a-time access to headerless rasters. The model streams every raster one row per
// call and keeps files open across lines, rewinding instead of reopening. Every short read or
// write is reported, so a truncated input or a full disk fails the job instead of going by.
#pragma once

#include <bit>
#include <cstddef>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include "io/BackgroundIo.h"

namespace ostrel {

static_assert(std::endian::native == std::endian::little,
              "rasters and project files are little-endian; this build assumes a "
              "little-endian machine");

// Reads go through two buffers of the reader's own: while the caller takes its rows from
// one, the background thread reads the next block of the file into the other.
class RasterRowReader {
public:
    RasterRowReader() = default;
    ~RasterRowReader() { Close(); }
    RasterRowReader(const RasterRowReader&) = delete;
    RasterRowReader& operator=(const RasterRowReader&) = delete;
    RasterRowReader(RasterRowReader&& other) noexcept;
    RasterRowReader& operator=(RasterRowReader&& other) noexcept;

    bool Open(const std::string& path);
    // Reads `count` elements of `elementSize` bytes; false on a short read or a closed file.
    bool Read(void* destination, std::size_t elementSize, std::size_t count);
    template <typename T>
    bool ReadRow(T* destination, std::size_t count) {
        return Read(destination, sizeof(T), count);
    }
    // Back to the first byte; false when the file is not open.
    bool Rewind();
    // Skips `bytes` bytes from the current position.
    bool Skip(long long bytes);
    // Moves to byte `offset` from the start (a band's first line). With `readAheadEnd` >= 0
    // the reader reads ahead no further than that byte (the end of the band about to be
    // read), so that bands do not each read a block they never use; reading beyond it still
    // works, a block at a time as it is asked for.
    bool Seek(long long offset, long long readAheadEnd = -1);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    // Why the last operation failed: the system's text of its error, or "end of file" for a
    // read past the end. The reader and the writer report their failures only here (errno
    // is left as the system calls set it).
    std::string FailureReason() const;

private:
    bool ReadBytes(char* destination, std::size_t size);
    // Drops what is buffered and goes on at `offset`, reading ahead from there if asked.
    void StartAt(long long offset, bool readAhead = true);
    // Asks the background thread for the block after the current one, within the read-ahead
    // range.
    void ReadAhead();
    // Makes the block read ahead the current one; false at the end of the file or on a
    // failed read (the reason kept for FailureReason).
    bool Advance();
    void Drain();

    int m_fd = -1;
    int m_lastError = 0;  // the error of the last failed operation; 0 when it had none
    void SetFailure(int error);
    std::array<IoBlock, 2> m_blocks;
    int m_current = 0;
    std::size_t m_used = 0;    // bytes of the current block already taken
    long long m_position = 0;  // file offset of the next byte the caller gets
    long long m_nextOffset = 0;     // file offset of the block after the current one
    long long m_readAheadEnd = -1;  // no read-ahead at or past this byte (-1: to the end)
    bool m_endOfFile = false;       // the current block ended at the end of the file
    std::string m_path;
};

// Writes go through two buffers of the writer's own: while one fills, the other is written
// at its offset by the background writing thread. A failed write shows up at a later Write,
// Seek or Close of the same writer, which then fail; the first failure is kept and named by
// FailureReason.
class RasterRowWriter {
public:
    RasterRowWriter() = default;
    ~RasterRowWriter() { Close(); }
    RasterRowWriter(const RasterRowWriter&) = delete;
    RasterRowWriter& operator=(const RasterRowWriter&) = delete;
    RasterRowWriter(RasterRowWriter&& other) noexcept;
    RasterRowWriter& operator=(RasterRowWriter&& other) noexcept;

    // Creates or truncates the file.
    bool Create(const std::string& path);
    // Opens the file to be written whole with `size` bytes: an existing regular file of that
    // size is kept and overwritten in place, any other is created or truncated. Truncating a
    // file whose pages are still being written back makes the writer wait for the disk, which
    // a rerun over the previous run's outputs would pay for every file.
    bool Rewrite(const std::string& path, long long size);
    // Opens an existing file for writing without truncating it, so that several writers can
    // each fill their own byte range of it.
    bool OpenForUpdate(const std::string& path);
    // Moves to byte `offset` from the start; buffered data goes out first.
    bool Seek(long long offset);
    // Writes `count` elements; false on a failed write or a closed file.
    bool Write(const void* source, std::size_t elementSize, std::size_t count);
    // Float rows are also counted for values that are NaN or infinite, so that a run can
    // say which of its outputs hold such values instead of writing them silently.
    template <typename T>
    bool WriteRow(const T* source, std::size_t count) {
        if constexpr (std::is_same_v<T, float>) CountNonFinite(source, count);
        return Write(source, sizeof(T), count);
    }
    // NaN and infinite values among the floats written by WriteRow since Create or
    // OpenForUpdate.
    long long NonFiniteValues() const { return m_nonFinite; }
    // Writes out what is buffered, waits for it and closes; false when any write of the file
    // failed (a full disk shows up here at the latest). Closing a writer that is not open
    // returns true.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    // Why the last operation failed: the system's text of its error, or "end of file" for a
    // read past the end. The reader and the writer report their failures only here (errno
    // is left as the system calls set it).
    std::string FailureReason() const;

private:
    bool OpenFile(const std::string& path, int flags);
    void CountNonFinite(const float* values, std::size_t count);
    void Append(const char* bytes, std::size_t size);
    // Hands the filled buffer to the background thread and makes the other one current,
    // once the background thread is done with it.
    void Rotate();
    // Waits for both buffers; keeps the first error.
    void Drain();
    bool Failed();

    int m_fd = -1;
    int m_lastError = 0;  // the error of the last failed operation; 0 when it had none
    void SetFailure(int error);
    std::array<IoBlock, 2> m_blocks;
    int m_current = 0;
    long long m_position = 0;  // file offset of the next byte
    int m_error = 0;           // first failed write (errno), reported by every later call
    std::string m_path;
    long long m_nonFinite = 0;
};

}  // namespace ostrel
