#include "project/RasterRows.h"

#include <cerrno>
#include <cmath>
#include <utility>

#include "project/FileFaults.h"

namespace ostrel {

namespace {
// Large stdio buffers: a run keeps well over a hundred rasters open and touches each once
// per line, so fewer, bigger system calls matter more than the buffer memory. The buffer is
// our own: given no buffer, the C library ignores the requested size and uses the file
// system's block size (4 kB, one system call per 4 kB).
constexpr std::size_t kStreamBuffer = 1 << 16;

std::FILE* OpenBuffered(const std::string& path, const char* mode, std::unique_ptr<char[]>& buffer) {
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file) return nullptr;
    if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(kStreamBuffer);
    std::setvbuf(file, buffer.get(), _IOFBF, kStreamBuffer);
    return file;
}
}  // namespace

RasterRowReader::RasterRowReader(RasterRowReader&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr)),
      m_buffer(std::move(other.m_buffer)),
      m_path(std::move(other.m_path)) {}

RasterRowReader& RasterRowReader::operator=(RasterRowReader&& other) noexcept {
    if (this != &other) {
        Close();
        m_file = std::exchange(other.m_file, nullptr);
        m_buffer = std::move(other.m_buffer);
        m_path = std::move(other.m_path);
    }
    return *this;
}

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
        std::fread(destination, elementSize, count / 2, m_file);
        return false;
    }
    return std::fread(destination, elementSize, count, m_file) == count;
}

bool RasterRowReader::Rewind() {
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

RasterRowWriter::RasterRowWriter(RasterRowWriter&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr)),
      m_buffer(std::move(other.m_buffer)),
      m_path(std::move(other.m_path)),
      m_nonFinite(other.m_nonFinite) {}

RasterRowWriter& RasterRowWriter::operator=(RasterRowWriter&& other) noexcept {
    if (this != &other) {
        Close();
        m_file = std::exchange(other.m_file, nullptr);
        m_buffer = std::move(other.m_buffer);
        m_path = std::move(other.m_path);
        m_nonFinite = other.m_nonFinite;
    }
    return *this;
}

void RasterRowWriter::CountNonFinite(const float* values, std::size_t count) {
    long long found = 0;
    for (std::size_t i = 0; i < count; ++i) found += !std::isfinite(values[i]);
    m_nonFinite += found;
}

bool RasterRowWriter::Create(const std::string& path) {
    Close();
    m_path = path;
    m_nonFinite = 0;
    if (FileFaultInjected(FileOperation::Create, path)) {
        errno = ENOSPC;
        return false;
    }
    m_file = OpenBuffered(path, "wb", m_buffer);
    return m_file != nullptr;
}

bool RasterRowWriter::OpenForUpdate(const std::string& path) {
    Close();
    m_path = path;
    m_file = OpenBuffered(path, "r+b", m_buffer);
    return m_file != nullptr;
}

bool RasterRowWriter::Seek(long long offset) {
    return m_file && fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool RasterRowWriter::Write(const void* source, std::size_t elementSize, std::size_t count) {
    if (!m_file) return false;
    if (count == 0) return true;  // an empty band has no buffer to write from
    if (FileFaultInjected(FileOperation::Write, m_path)) {
        std::fwrite(source, elementSize, count / 2, m_file);
        errno = ENOSPC;
        return false;
    }
    return std::fwrite(source, elementSize, count, m_file) == count;
}

bool RasterRowWriter::Close() {
    if (!m_file) return true;
    const bool ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok;
}

}  // namespace ostrel
