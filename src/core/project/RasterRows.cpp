/*
 * Reads and writes raster rows. RasterRowReader wraps a stdio stream with a 64 kB buffer that it
 * owns and keeps across reopenings, and offers sequential reads, a rewind and byte seeks.
 * RasterRowWriter writes through a raw descriptor instead: Append copies bytes into one of two 64
 * kB blocks, Rotate hands a full block to SubmitWrite and switches to the other block after
 * AwaitWrite. The first error those writes report is kept in m_error and surfaces through Failed,
 * Write, Seek and Close. Open, Create, Read and Write first ask FileFaultInjected, which can make
 * them fail with a set errno.
 */
#include "project/RasterRows.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "project/FileFaults.h"

namespace ostrel {

namespace {
// Large stdio buffers: a run keeps well over a hundred rasters open and touches each once
// per line, so fewer, bigger system calls matter more than the buffer memory. The buffer is
// our own: given no buffer, the C library ignores the requested size and uses the file
// system's block size (4 kB, one system call per 4 kB).
constexpr std::size_t kStreamBuffer = 1 << 16;

// The buffer is allocated only on the first open and reused afterwards; make_unique_for_overwrite
// skips zeroing it. setvbuf is called before any I/O on the stream, as the C library requires.
std::FILE* OpenBuffered(const std::string& path, const char* mode, std::unique_ptr<char[]>& buffer) {
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file) return nullptr;
    if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(kStreamBuffer);
    std::setvbuf(file, buffer.get(), _IOFBF, kStreamBuffer);
    return file;
}
}  // namespace

// Takes the stream pointer and leaves null in other, so only one object ever closes the stream.
RasterRowReader::RasterRowReader(RasterRowReader&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr)),
      m_buffer(std::move(other.m_buffer)),
      m_path(std::move(other.m_path)) {}

// Closes this reader's own stream first so it is not lost. The self-check keeps Close from closing
// the stream that is about to be taken.
RasterRowReader& RasterRowReader::operator=(RasterRowReader&& other) noexcept {
    if (this != &other) {
        Close();
        m_file = std::exchange(other.m_file, nullptr);
        m_buffer = std::move(other.m_buffer);
        m_path = std::move(other.m_path);
    }
    return *this;
}

// m_path is stored even when opening fails, because Read's fault check looks it up by this path.
// An injected failure sets ENOENT, as a missing file would.
bool RasterRowReader::Open(const std::string& path) {
    Close();
    m_path = path;
    if (FileFaultInjected(FileOperation::Open, path)) {
        errno = ENOENT;
        return false;
    }
    m_file = OpenBuffered(path, "rb", m_buffer);
    return m_file != nullptr;
}

bool RasterRowReader::Read(void* destination, std::size_t elementSize, std::size_t count) {
    if (!m_file) return false;
    if (count == 0) return true;  // an empty band has no buffer to read into
    if (FileFaultInjected(FileOperation::Read, m_path)) {
        // An injected read fault transfers half the elements (count 7 reads 3) and moves the
        // stream forward before reporting failure.
        std::fread(destination, elementSize, count / 2, m_file);
        return false;
    }
    return std::fread(destination, elementSize, count, m_file) == count;
}

bool RasterRowReader::Rewind() {
    // Rewind and the two seeks leave the next Read at the new position. fseeko takes an off_t, so
    // offsets can exceed the range of a long.
    return m_file && std::fseek(m_file, 0, SEEK_SET) == 0;
}

bool RasterRowReader::Skip(long long bytes) {
    return m_file && fseeko(m_file, static_cast<off_t>(bytes), SEEK_CUR) == 0;
}

bool RasterRowReader::Seek(long long offset) {
    return m_file && fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

void RasterRowReader::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

// Builds through the move assignment, which waits for other's writes before taking its blocks.
RasterRowWriter::RasterRowWriter(RasterRowWriter&& other) noexcept { *this = std::move(other); }

RasterRowWriter& RasterRowWriter::operator=(RasterRowWriter&& other) noexcept {
    if (this != &other) {
        Close();
        // The background thread holds the addresses of submitted blocks: none may move
        // while in flight.
        other.Drain();
        m_fd = std::exchange(other.m_fd, -1);
        m_blocks = std::move(other.m_blocks);
        // The block index and logical position are copied unchanged, so writing resumes exactly
        // where other stopped.
        m_current = other.m_current;
        m_position = other.m_position;
        m_error = std::exchange(other.m_error, 0);
        m_path = std::move(other.m_path);
        m_nonFinite = other.m_nonFinite;
    }
    return *this;
}

// Counts NaN and infinite values and adds them to a total kept across calls. Create resets the
// total; OpenForUpdate does not.
void RasterRowWriter::CountNonFinite(const float* values, std::size_t count) {
    long long found = 0;
    for (std::size_t i = 0; i < count; ++i) found += !std::isfinite(values[i]);
    m_nonFinite += found;
}

bool RasterRowWriter::OpenFile(const std::string& path, int flags) {
    // O_CLOEXEC keeps the descriptor out of child processes; the 0666 mode is reduced by the
    // process umask.
    m_fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (m_fd < 0) return false;
    // Block buffers are allocated once and reused on later opens. Both blocks start empty and
    // point at the new descriptor, and block 0 begins at file offset 0.
    for (WriteBlock& block : m_blocks) {
        if (!block.data) block.data = std::make_unique_for_overwrite<char[]>(kStreamBuffer);
        block.fd = m_fd;
        block.size = 0;
    }
    m_current = 0;
    m_position = 0;
    m_blocks[0].offset = 0;
    m_error = 0;
    return true;
}

bool RasterRowWriter::Create(const std::string& path) {
    // Close first flushes and closes any earlier file. An injected create fault returns ENOSPC
    // without touching the path.
    Close();
    m_path = path;
    m_nonFinite = 0;
    if (FileFaultInjected(FileOperation::Create, path)) {
        errno = ENOSPC;
        return false;
    }
    return OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
}

bool RasterRowWriter::OpenForUpdate(const std::string& path) {
    Close();
    m_path = path;
    // No O_CREAT and no O_TRUNC: the file must already exist, and bytes outside the ranges written
    // after Seek keep their old contents.
    return OpenFile(path, O_WRONLY);
}

bool RasterRowWriter::Failed() {
    if (m_error == 0) return false;
    // Each call puts the stored background error back into errno, so a caller's perror or strerror
    // reports it rather than a later unrelated errno.
    errno = m_error;
    return true;
}

// Submits the current block if it holds bytes and flips m_current between 0 and 1. It then waits
// for that block's previous write before reusing its buffer. The emptied block starts at the
// logical position: after 65,536 bytes written from 0, block 1 starts at offset 65536.
void RasterRowWriter::Rotate() {
    WriteBlock& filled = m_blocks[static_cast<std::size_t>(m_current)];
    if (filled.size > 0) SubmitWrite(filled);
    m_current ^= 1;
    WriteBlock& next = m_blocks[static_cast<std::size_t>(m_current)];
    if (const int error = AwaitWrite(next); error != 0 && m_error == 0) m_error = error;
    next.size = 0;
    next.offset = static_cast<off_t>(m_position);
}

void RasterRowWriter::Drain() {
    for (WriteBlock& block : m_blocks)
        if (const int error = AwaitWrite(block); error != 0 && m_error == 0) m_error = error;
}

void RasterRowWriter::Append(const char* bytes, std::size_t size) {
    while (size > 0) {
        WriteBlock& block = m_blocks[static_cast<std::size_t>(m_current)];
        // A large append is split across blocks: 70,000 bytes into an empty block copies 65,536,
        // rotates, then copies 4,464 into the other block.
        const std::size_t n = std::min(size, kStreamBuffer - block.size);
        std::memcpy(block.data.get() + block.size, bytes, n);
        block.size += n;
        m_position += static_cast<long long>(n);
        bytes += n;
        size -= n;
        if (block.size == kStreamBuffer) Rotate();
    }
}

bool RasterRowWriter::Seek(long long offset) {
    if (m_fd < 0) return false;
    // Rotate first so the bytes buffered so far go to their old offset; the now-empty current
    // block then starts at the new offset.
    Rotate();
    m_position = offset;
    m_blocks[static_cast<std::size_t>(m_current)].offset = static_cast<off_t>(offset);
    return !Failed();
}

bool RasterRowWriter::Write(const void* source, std::size_t elementSize, std::size_t count) {
    if (m_fd < 0) return false;
    if (count == 0) return true;  // an empty band has no buffer to write from
    const char* bytes = static_cast<const char*>(source);
    if (FileFaultInjected(FileOperation::Write, m_path)) {
        // An injected write fault buffers half of the bytes before reporting ENOSPC.
        Append(bytes, elementSize * (count / 2));
        errno = ENOSPC;
        return false;
    }
    // Once a background write has failed, no further bytes are buffered.
    if (Failed()) return false;
    Append(bytes, elementSize * count);
    return !Failed();
}

bool RasterRowWriter::Close() {
    if (m_fd < 0) return true;
    // Rotate submits the last, partly filled block and Drain waits for it. A write error takes
    // precedence over the close error, and m_error is cleared so the writer can be opened again.
    Rotate();
    Drain();
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    for (WriteBlock& block : m_blocks) block.fd = -1;
    const int error = m_error != 0 ? m_error : (closed ? 0 : errno);
    m_error = 0;
    if (error == 0) return true;
    errno = error;
    return false;
}

}  // namespace ostrel
