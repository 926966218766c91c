#include "io/RasterRows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "io/FileFaults.h"

namespace ostrel {

namespace {
// Blocks of 64 kB: a run keeps well over a hundred rasters open and touches each once per
// line, so fewer, bigger system calls matter more than the buffer memory (two blocks per
// open raster).
constexpr std::size_t kStreamBuffer = 1 << 16;

}  // namespace

RasterRowReader::RasterRowReader(RasterRowReader&& other) noexcept { *this = std::move(other); }

RasterRowReader& RasterRowReader::operator=(RasterRowReader&& other) noexcept {
    if (this != &other) {
        Close();
        // The background thread holds the addresses of submitted blocks: none may move
        // while in flight.
        other.Drain();
        m_fd = std::exchange(other.m_fd, -1);
        m_blocks = std::move(other.m_blocks);
        m_current = other.m_current;
        m_used = other.m_used;
        m_position = other.m_position;
        m_readAheadEnd = other.m_readAheadEnd;
        m_path = std::move(other.m_path);
        // What `other` had read ahead was awaited above: ask again.
        if (m_fd >= 0) StartAt(m_position);
    }
    return *this;
}

bool RasterRowReader::Open(const std::string& path) {
    Close();
    m_lastError = 0;
    m_path = path;
    if (FileFaultInjected(FileOperation::Open, path)) {
        SetFailure(ENOENT);
        return false;
    }
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        SetFailure(errno);
        return false;
    }
    for (IoBlock& block : m_blocks) {
        if (!block.data) block.data = std::make_unique_for_overwrite<char[]>(kStreamBuffer);
        block.fd = m_fd;
        block.read = true;
    }
    // Nothing is read before the first Read or Seek: a band's reader moves to its band first.
    m_readAheadEnd = -1;
    StartAt(0, false);
    return true;
}

void RasterRowReader::Drain() {
    for (IoBlock& block : m_blocks) AwaitIo(block);
}

void RasterRowReader::ReadAhead() {
    long long size = static_cast<long long>(kStreamBuffer);
    if (m_readAheadEnd >= 0 && m_readAheadEnd - m_nextOffset < size)
        size = m_readAheadEnd - m_nextOffset;
    if (size <= 0) return;
    IoBlock& ahead = m_blocks[static_cast<std::size_t>(m_current ^ 1)];
    ahead.offset = static_cast<off_t>(m_nextOffset);
    ahead.size = static_cast<std::size_t>(size);
    SubmitIo(ahead);
}

void RasterRowReader::StartAt(long long offset, bool readAhead) {
    Drain();  // a block read ahead elsewhere in the file is of no use any more
    m_blocks[static_cast<std::size_t>(m_current)].transferred = 0;
    m_used = 0;
    m_position = offset;
    m_nextOffset = offset;
    m_endOfFile = false;
    if (readAhead) ReadAhead();
}

bool RasterRowReader::Advance() {
    if (m_endOfFile) {
        SetFailure(0);
        return false;
    }
    IoBlock& ahead = m_blocks[static_cast<std::size_t>(m_current ^ 1)];
    if (!ahead.submitted) {  // past the read-ahead range: read the next block now
        ahead.offset = static_cast<off_t>(m_nextOffset);
        ahead.size = kStreamBuffer;
        SubmitIo(ahead);
    }
    if (const int error = AwaitIo(ahead); error != 0) {
        SetFailure(error);
        return false;
    }
    m_current ^= 1;
    m_used = 0;
    const IoBlock& current = m_blocks[static_cast<std::size_t>(m_current)];
    m_nextOffset =
        static_cast<long long>(current.offset) + static_cast<long long>(current.transferred);
    m_endOfFile = current.transferred < current.size;
    if (current.transferred == 0) {
        SetFailure(0);
        return false;
    }
    if (!m_endOfFile) ReadAhead();
    return true;
}

bool RasterRowReader::ReadBytes(char* destination, std::size_t size) {
    while (size > 0) {
        const IoBlock& current = m_blocks[static_cast<std::size_t>(m_current)];
        const std::size_t available = current.transferred - m_used;
        if (available == 0) {
            if (!Advance()) return false;
            continue;
        }
        const std::size_t n = std::min(size, available);
        std::memcpy(destination, current.data.get() + m_used, n);
        m_used += n;
        m_position += static_cast<long long>(n);
        destination += n;
        size -= n;
    }
    return true;
}

bool RasterRowReader::Read(void* destination, std::size_t elementSize, std::size_t count) {
    m_lastError = 0;
    if (m_fd < 0) return false;
    if (count == 0) return true;  // an empty band has no buffer to read into
    char* bytes = static_cast<char*>(destination);
    if (FileFaultInjected(FileOperation::Read, m_path)) {
        ReadBytes(bytes, elementSize * (count / 2));
        return false;
    }
    return ReadBytes(bytes, elementSize * count);
}

bool RasterRowReader::Rewind() { return Seek(0); }

bool RasterRowReader::Skip(long long bytes) {
    if (m_fd < 0) return false;
    const IoBlock& current = m_blocks[static_cast<std::size_t>(m_current)];
    if (bytes >= 0 && static_cast<std::size_t>(bytes) <= current.transferred - m_used) {
        m_used += static_cast<std::size_t>(bytes);
        m_position += bytes;
        return true;
    }
    return Seek(m_position + bytes, m_readAheadEnd);
}

bool RasterRowReader::Seek(long long offset, long long readAheadEnd) {
    if (m_fd < 0 || offset < 0) return false;
    m_readAheadEnd = readAheadEnd;
    StartAt(offset);
    return true;
}

void RasterRowReader::Close() {
    if (m_fd < 0) return;
    Drain();
    ::close(m_fd);
    m_fd = -1;
    for (IoBlock& block : m_blocks) block.fd = -1;
}

RasterRowWriter::RasterRowWriter(RasterRowWriter&& other) noexcept { *this = std::move(other); }

RasterRowWriter& RasterRowWriter::operator=(RasterRowWriter&& other) noexcept {
    if (this != &other) {
        Close();
        // The background thread holds the addresses of submitted blocks: none may move
        // while in flight.
        other.Drain();
        m_fd = std::exchange(other.m_fd, -1);
        m_blocks = std::move(other.m_blocks);
        m_current = other.m_current;
        m_position = other.m_position;
        m_error = std::exchange(other.m_error, 0);
        m_path = std::move(other.m_path);
        m_nonFinite = other.m_nonFinite;
    }
    return *this;
}

namespace {

// A float is NaN or infinite exactly when all its exponent bits are set. Testing the bits
// (instead of std::isfinite) lets the compiler take several values per instruction.
[[gnu::always_inline]] inline std::uint32_t CountAllExponentBitsSet(const float* values,
                                                                    std::size_t count) {
    constexpr std::uint32_t kExponent = 0x7f800000u;
    std::uint32_t found = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, values + i, sizeof bits);
        found += (bits & kExponent) == kExponent;
    }
    return found;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same count compiled for AVX2: eight values per instruction instead of four. Chosen at
// the first call rather than by the loader (an ifunc), whose resolver runs before sanitizer
// runtimes are ready.
__attribute__((target("avx2"))) std::uint32_t CountAllExponentBitsSetAvx2(const float* values,
                                                                          std::size_t count) {
    return CountAllExponentBitsSet(values, count);
}
#endif

}  // namespace

void RasterRowWriter::CountNonFinite(const float* values, std::size_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");  // the processor does not change
    if (avx2) {
        m_nonFinite += CountAllExponentBitsSetAvx2(values, count);
        return;
    }
#endif
    m_nonFinite += CountAllExponentBitsSet(values, count);
}

bool RasterRowWriter::OpenFile(const std::string& path, int flags) {
    m_fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        SetFailure(errno);
        return false;
    }
    for (IoBlock& block : m_blocks) {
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
    Close();
    m_lastError = 0;
    m_path = path;
    m_nonFinite = 0;
    if (FileFaultInjected(FileOperation::Create, path)) {
        SetFailure(ENOSPC);
        return false;
    }
    return OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
}

bool RasterRowWriter::Rewrite(const std::string& path, long long size) {
    Close();
    m_lastError = 0;
    m_path = path;
    m_nonFinite = 0;
    if (FileFaultInjected(FileOperation::Create, path)) {
        SetFailure(ENOSPC);
        return false;
    }
    if (!OpenFile(path, O_WRONLY | O_CREAT)) return false;
    struct stat status {};
    const bool sized = ::fstat(m_fd, &status) == 0 &&
                       (!S_ISREG(status.st_mode) || status.st_size == size ||
                        ::ftruncate(m_fd, 0) == 0);
    if (sized) return true;
    const int error = errno;
    Close();
    SetFailure(error);
    return false;
}

bool RasterRowWriter::OpenForUpdate(const std::string& path) {
    Close();
    m_lastError = 0;
    m_path = path;
    // A writer reused for the next day counts that day's values only.
    m_nonFinite = 0;
    return OpenFile(path, O_WRONLY);
}

bool RasterRowWriter::Failed() {
    if (m_error == 0) return false;
    SetFailure(m_error);
    return true;
}

void RasterRowWriter::Rotate() {
    IoBlock& filled = m_blocks[static_cast<std::size_t>(m_current)];
    if (filled.size > 0) SubmitIo(filled);
    m_current ^= 1;
    IoBlock& next = m_blocks[static_cast<std::size_t>(m_current)];
    if (const int error = AwaitIo(next); error != 0 && m_error == 0) m_error = error;
    next.size = 0;
    next.offset = static_cast<off_t>(m_position);
}

void RasterRowWriter::Drain() {
    for (IoBlock& block : m_blocks)
        if (const int error = AwaitIo(block); error != 0 && m_error == 0) m_error = error;
}

void RasterRowWriter::Append(const char* bytes, std::size_t size) {
    while (size > 0) {
        IoBlock& block = m_blocks[static_cast<std::size_t>(m_current)];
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
    m_lastError = 0;
    if (m_fd < 0) return false;
    Rotate();
    m_position = offset;
    m_blocks[static_cast<std::size_t>(m_current)].offset = static_cast<off_t>(offset);
    return !Failed();
}

bool RasterRowWriter::Write(const void* source, std::size_t elementSize, std::size_t count) {
    m_lastError = 0;
    if (m_fd < 0) return false;
    if (count == 0) return true;  // an empty band has no buffer to write from
    const char* bytes = static_cast<const char*>(source);
    if (FileFaultInjected(FileOperation::Write, m_path)) {
        Append(bytes, elementSize * (count / 2));
        SetFailure(ENOSPC);
        return false;
    }
    if (Failed()) return false;
    Append(bytes, elementSize * count);
    return !Failed();
}

bool RasterRowWriter::Close() {
    m_lastError = 0;
    if (m_fd < 0) return true;
    Rotate();
    Drain();
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    for (IoBlock& block : m_blocks) block.fd = -1;
    const int error = m_error != 0 ? m_error : (closed ? 0 : errno);
    m_error = 0;
    if (error == 0) return true;
    SetFailure(error);
    return false;
}

void RasterRowReader::SetFailure(int error) { m_lastError = error; }

void RasterRowWriter::SetFailure(int error) { m_lastError = error; }

namespace {

// A failure without a system error is a read past the end of the file.
std::string ReasonOf(int error) { return error != 0 ? std::strerror(error) : "end of file"; }

}  // namespace

std::string RasterRowReader::FailureReason() const { return ReasonOf(m_lastError); }

std::string RasterRowWriter::FailureReason() const { return ReasonOf(m_lastError); }

}  // namespace ostrel
