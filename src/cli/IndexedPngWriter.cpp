/*
 * Streams an 8-bit palette PNG through libpng into the temporary file of a TargetFile. Open writes
 * the header and the palette, WriteRow is then called once per row from the top, and Finish ends
 * the image, closes the file and commits it. Any failure closes libpng and the file, discards the
 * temporary file and returns the reason. Each small helper below sets libpng's jump point around a
 * single library call.
 */
#include "IndexedPngWriter.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace ostrel::cli {

// libpng reports an error by a long jump back into the call that made it: every call into
// the library below sits in a function that sets the jump point and holds no object with a
// destructor, so nothing is skipped on the way back.
struct IndexedPngWriter::Png {
    png_structp write = nullptr;
    png_infop info = nullptr;
    // Sized to the 256 bytes that OnPngError writes at most; Open hands its address to libpng as
    // the error pointer.
    char message[256] = {};
};

namespace {

void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<char*>(png_get_error_ptr(png));
    // The message is cut to 255 characters and ended with a zero. Control then jumps back to the
    // setjmp in StartImage, WriteOneRow or EndImage, which return false.
    std::snprintf(state, 256, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// PNG's pixels per metre for 100 dots per inch.
constexpr png_uint_32 kPixelsPerMetre = 3937;

bool StartImage(png_structp png, png_infop info, std::FILE* file, png_uint_32 width,
                png_uint_32 height, const png_color* palette) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // All 256 palette entries are written, whatever number of them the indices use.
    png_set_PLTE(png, info, palette, 256);
    png_set_pHYs(png, info, kPixelsPerMetre, kPixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    return true;
}

bool WriteOneRow(png_structp png, const uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, row);
    return true;
}

bool EndImage(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

}  // namespace

IndexedPngWriter::IndexedPngWriter() = default;

IndexedPngWriter::~IndexedPngWriter() { Close(); }

// Each handle is reset after its release, so a second call, as from the destructor after Failure,
// does nothing.
void IndexedPngWriter::Close() {
    if (m_png) {
        png_destroy_write_struct(&m_png->write, &m_png->info);
        m_png.reset();
    }
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

std::optional<std::string> IndexedPngWriter::Failure(const std::string& what) {
    // The reason is built before Close, and Discard drops the temporary file, so no partial PNG is
    // renamed into place.
    std::string reason = "cannot write '" + m_path + "': " + what;
    Close();
    if (m_target) m_target->Discard();
    return reason;
}

std::optional<std::string> IndexedPngWriter::Open(const std::string& path, int32_t width,
                                                  int32_t height,
                                                  const std::array<PngColor, 256>& palette) {
    m_path = path;
    m_height = height;
    m_rows = 0;
    if (width <= 0 || height <= 0)
        return Failure("no image of " + std::to_string(width) + " x " + std::to_string(height));
    if (auto refused = CheckWriteTarget(path)) return refused;
    m_target = std::make_unique<TargetFile>(path);
    m_file = std::fopen(m_target->TemporaryPath().c_str(), "wb");
    if (!m_file) return Failure(std::strerror(errno));
    m_png = std::make_unique<Png>();
    m_png->write =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, m_png->message, OnPngError, OnPngWarning);
    // When the write struct could not be made, info stays null, so one check covers both
    // allocations.
    if (m_png->write) m_png->info = png_create_info_struct(m_png->write);
    if (!m_png->info) return Failure("no memory for the PNG writer");
    png_color colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = {palette[i].red, palette[i].green, palette[i].blue};
    if (!StartImage(m_png->write, m_png->info, m_file, static_cast<png_uint_32>(width),
                    static_cast<png_uint_32>(height), colors))
        return Failure(m_png->message);
    return std::nullopt;
}

std::optional<std::string> IndexedPngWriter::WriteRow(const uint8_t* indices) {
    if (!m_png) return Failure("the file is not open");
    if (m_rows >= m_height)
        return Failure("more rows than the " + std::to_string(m_height) + " of the image");
    if (!WriteOneRow(m_png->write, indices)) return Failure(m_png->message);
    ++m_rows;
    return std::nullopt;
}

std::optional<std::string> IndexedPngWriter::Finish() {
    if (!m_png) return Failure("the file is not open");
    // A frame cut short must not pass for a whole one.
    if (m_rows != m_height)
        return Failure("only " + std::to_string(m_rows) + " of its " + std::to_string(m_height) +
                       " rows were given");
    if (!EndImage(m_png->write, m_png->info)) return Failure(m_png->message);
    // libpng is released before the file is closed, because it writes through that FILE.
    png_destroy_write_struct(&m_png->write, &m_png->info);
    m_png.reset();
    // A full disk may show only when the buffered bytes go out at the close.
    const bool flushed = std::fflush(m_file) == 0 && !std::ferror(m_file);
    // errno is kept right after the flush because fclose may change it: a failed flush reports its
    // own error, and a failed close reports fclose's.
    const int flushError = errno;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!flushed || !closed) return Failure(std::strerror(flushed ? errno : flushError));
    return m_target->Commit();
}

}  // namespace ostrel::cli
