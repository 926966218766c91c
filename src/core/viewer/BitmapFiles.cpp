/*
 * Writes and reads the viewer's two bitmap file layouts with stdio. Both writers build the whole
 * header block in memory, check that the file size fits its 32-bit field, and pass header and
 * pixels to WriteWhole, which commits a temporary file through TargetFile. The readers hold the
 * stream in a File handle, which closes it on every return path.
 */
#include "viewer/BitmapFiles.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "project/PathRoutines.h"
#include "project/TargetFile.h"
#include "viewer/LittleEndian.h"

namespace ostrel {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Fills the 14-byte file header: signature, total file size at byte 2, two reserved 16-bit zeros,
// and at byte 10 the offset of the first pixel byte.
void PackFileHeader(uint8_t* out, uint32_t fileSize, uint32_t pixelOffset) {
    out[0] = 'B';
    out[1] = 'M';
    le::Put32(out + 2, fileSize);
    le::Put16(out + 6, 0);
    le::Put16(out + 8, 0);
    le::Put32(out + 10, pixelOffset);
}

bool IsSupportedDepth(uint16_t bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

// Writes the pieces in order into a temporary file beside `path`, and renames it into place
// only when every write and the close succeeded: a failure leaves an earlier file untouched.
bool WriteWhole(const std::string& path, std::initializer_list<std::pair<const void*, std::size_t>> parts) {
    // A non-zero result from CheckWriteTarget or from Commit counts as failure.
    if (CheckWriteTarget(path)) return false;
    TargetFile target(path);
    std::FILE* raw = std::fopen(target.TemporaryPath().c_str(), "wb");
    if (!raw) return false;
    bool ok = true;
    for (const auto& [data, size] : parts) {
        if (size > 0 && std::fwrite(data, 1, size, raw) != size) {
            ok = false;
            break;
        }
    }
    // The close result counts because buffered data is flushed here, and a failed flush must stop
    // the commit.
    if (std::fclose(raw) != 0) ok = false;
    return ok && !target.Commit();
}

}  // namespace

bool WriteFrameFile(const std::string& path, const BitmapInfo& info, const uint8_t* pixels) {
    const int64_t w = info.header.width;
    const int64_t h = info.header.height;
    // The product is taken in 64 bits and kept at most UINT32_MAX minus 1078, so the size in the
    // header cannot wrap; for 100 x 50 the pixels take 5000 bytes and the file 6078.
    if (!pixels || w <= 0 || h <= 0 || w * h > UINT32_MAX - kFramePixelOffset) return false;
    const auto image = static_cast<std::size_t>(w * h);
    // 14 + 1064 = 1078 bytes, so the pixels start exactly at kFramePixelOffset and follow as w x h
    // bytes with no row padding.
    uint8_t head[kFileHeaderBytes + kBitmapInfoBytes];
    PackFileHeader(head, static_cast<uint32_t>(image + kFramePixelOffset), kFramePixelOffset);
    PackInfoHeader(info.header, head + kFileHeaderBytes);
    PackPalette(info.palette, head + kFileHeaderBytes + kInfoHeaderBytes);
    return WriteWhole(path, {{head, sizeof head}, {pixels, image}});
}

bool ReadFramePixels(const std::string& path, uint8_t* bits, std::size_t count) {
    if (!bits) return false;
    File file(std::fopen(path.c_str(), "rb"));
    // No header is checked: the bytes from 1078 on are taken as pixels, and a file shorter than
    // 1078 + count fails on the short read.
    if (!file || std::fseek(file.get(), kFramePixelOffset, SEEK_SET) != 0) return false;
    return std::fread(bits, 1, count, file.get()) == count;
}

std::string FrameFilePath(const std::string& directory, const std::string& outputTemplate,
                          int day) {
    // The directory is prefixed as given, so it must end with a separator.
    return directory + FileNameOfPath(outputTemplate) + std::to_string(day) + ".bmp";
}

bool WriteBitmapFile(const std::string& path, const DeviceBitmap& bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.planes != 1 ||
        !IsSupportedDepth(bitmap.bitCount)) {
        return false;
    }
    const int bitCount = bitmap.planes * bitmap.bitCount;
    const std::size_t colors = bitCount <= 8 ? (std::size_t{1} << bitCount) : 0;
    const int64_t image = bitmap.ImageBytes();
    const std::size_t infoSize = kInfoHeaderBytes + 4 * colors;
    // The palette must match the depth and the buffer must hold RowBytes x height bytes. For an
    // 8-bit 10 x 3 image each row takes 12 bytes, 36 in all, so the file is 14 + 1064 + 36 = 1114
    // bytes with pixels at 1078.
    if (bitmap.palette.size() != colors || static_cast<int64_t>(bitmap.bits.size()) != image ||
        image > int64_t{UINT32_MAX} - static_cast<int64_t>(kFileHeaderBytes + infoSize)) {
        return false;
    }
    std::vector<uint8_t> head(kFileHeaderBytes + infoSize);
    PackFileHeader(head.data(), static_cast<uint32_t>(kFileHeaderBytes + infoSize + image),
                   static_cast<uint32_t>(kFileHeaderBytes + infoSize));
    BitmapInfoHeader info;
    info.width = bitmap.width;
    info.height = bitmap.height;
    info.planes = bitmap.planes;
    info.bitCount = static_cast<uint16_t>(bitCount);
    info.sizeImage = static_cast<uint32_t>(image);
    // clrUsed 0 declares a full table of 2^bitCount entries, which is what follows; the other
    // fields keep their defaults.
    info.clrUsed = 0;
    PackInfoHeader(info, head.data() + kFileHeaderBytes);
    uint8_t* p = head.data() + kFileHeaderBytes + kInfoHeaderBytes;
    for (const RgbQuad& q : bitmap.palette) {
        *p++ = q.blue;
        *p++ = q.green;
        *p++ = q.red;
        *p++ = q.reserved;
    }
    return WriteWhole(path, {{head.data(), head.size()},
                             {bitmap.bits.data(), static_cast<std::size_t>(image)}});
}

bool ReadBitmapFile(const std::string& path, DeviceBitmap& bitmap) {
    File file(std::fopen(path.c_str(), "rb"));
    // The file is measured first so that each size read from the headers can be checked against
    // it; ftell's -1 also fails the size test.
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long fileSize = std::ftell(file.get());
    uint8_t head[kFileHeaderBytes + kInfoHeaderBytes];
    if (fileSize < static_cast<long>(sizeof head) || std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        std::fread(head, 1, sizeof head, file.get()) != sizeof head || head[0] != 'B' ||
        head[1] != 'M') {
        return false;
    }
    const uint32_t pixelOffset = le::Get32(head + 10);
    const BitmapInfoHeader info = UnpackInfoHeader(head + kFileHeaderBytes);
    if (info.size != static_cast<int32_t>(kInfoHeaderBytes) || info.width <= 0 ||
        info.height <= 0 || info.planes != 1 || info.compression != 0 ||
        !IsSupportedDepth(info.bitCount)) {
        return false;
    }
    DeviceBitmap result;
    result.width = info.width;
    result.height = info.height;
    result.planes = info.planes;
    result.bitCount = info.bitCount;
    // clrUsed is not read: an indexed image is read with a full 2^bitCount table right after the
    // info header.
    const std::size_t colors = info.bitCount <= 8 ? (std::size_t{1} << info.bitCount) : 0;
    const int64_t image = result.ImageBytes();
    const int64_t paletteEnd = static_cast<int64_t>(sizeof head) + 4 * static_cast<int64_t>(colors);
    // The table must end before the pixels and the pixels within the file, both checked before
    // allocating; for a 24-bit 3 x 2 image paletteEnd is 54 and the pixels need 2 rows of 12
    // bytes.
    if (pixelOffset < paletteEnd || static_cast<int64_t>(pixelOffset) + image > fileSize) {
        return false;
    }
    try {
        std::vector<uint8_t> table(4 * colors);
        if (!table.empty() && std::fread(table.data(), 1, table.size(), file.get()) != table.size()) {
            return false;
        }
        result.palette.resize(colors);
        for (std::size_t i = 0; i < colors; ++i) {
            result.palette[i] = {table[4 * i], table[4 * i + 1], table[4 * i + 2], table[4 * i + 3]};
        }
        result.bits.resize(static_cast<std::size_t>(image));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (std::fseek(file.get(), static_cast<long>(pixelOffset), SEEK_SET) != 0 ||
        std::fread(result.bits.data(), 1, result.bits.size(), file.get()) != result.bits.size()) {
        return false;
    }
    // The result is built in a local and moved out only after every read succeeded, so on failure
    // the caller's bitmap keeps its contents.
    bitmap = std::move(result);
    return true;
}

}  // namespace ostrel
