#include "project/RasterRows.h"

#include <utility>

namespace ostrel {

namespace {
// Large stdio buffers: a run keeps well over a hundred rasters open and touches each once
// per line, so fewer, bigger system calls matter more than the buffer memory.
constexpr std::size_t kStreamBuffer = 1 << 16;
}  // namespace

RasterRowReader::RasterRowReader(RasterRowReader&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)) {}

RasterRowReader& RasterRowReader::operator=(RasterRowReader&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool RasterRowReader::Open(const std::string& path) {
    Close();
    path_ = path;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_) std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
    return file_ != nullptr;
}

bool RasterRowReader::Read(void* destination, std::size_t elementSize, std::size_t count) {
    if (!file_) return false;
    return std::fread(destination, elementSize, count, file_) == count;
}

bool RasterRowReader::Rewind() {
    return file_ && std::fseek(file_, 0, SEEK_SET) == 0;
}

bool RasterRowReader::Skip(long long bytes) {
    return file_ && fseeko(file_, static_cast<off_t>(bytes), SEEK_CUR) == 0;
}

void RasterRowReader::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

RasterRowWriter::RasterRowWriter(RasterRowWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)) {}

RasterRowWriter& RasterRowWriter::operator=(RasterRowWriter&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool RasterRowWriter::Create(const std::string& path) {
    Close();
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_) std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
    return file_ != nullptr;
}

bool RasterRowWriter::Write(const void* source, std::size_t elementSize, std::size_t count) {
    if (!file_) return false;
    return std::fwrite(source, elementSize, count, file_) == count;
}

bool RasterRowWriter::Close() {
    if (!file_) return true;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

}  // namespace ostrel
