// An 8-bit palette PNG written a row at a time, so that a frame never has to exist whole in
// memory. The file goes through a temporary file beside the target (TargetFile): only a PNG
// with every row, written and closed without error, is renamed into place. The bytes are
// those the command line's other PNG files have for such an image (no filter, the default
// compression level, 100 dots per inch).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "project/TargetFile.h"

namespace ostrel::cli {

struct PngColor {
    uint8_t red = 0, green = 0, blue = 0;
};

class IndexedPngWriter {
public:
    IndexedPngWriter();
    ~IndexedPngWriter();  // an unfinished file's temporary file is removed
    IndexedPngWriter(const IndexedPngWriter&) = delete;
    IndexedPngWriter& operator=(const IndexedPngWriter&) = delete;

    // Checks `path` as a write target and starts the file: width x height, 256 colours.
    // Nothing on success, otherwise the reason naming the file.
    std::optional<std::string> Open(const std::string& path, int32_t width, int32_t height,
                                    const std::array<PngColor, 256>& palette);
    // The next row from the top: `width` colour indices.
    std::optional<std::string> WriteRow(const uint8_t* indices);
    // Ends the image and renames it into place; refused unless every row was written.
    std::optional<std::string> Finish();

private:
    struct Png;
    std::optional<std::string> Failure(const std::string& what);
    void Close();

    std::unique_ptr<Png> m_png;
    std::unique_ptr<TargetFile> m_target;
    std::FILE* m_file = nullptr;
    std::string m_path;
    int32_t m_height = 0;
    int32_t m_rows = 0;
};

}  // namespace ostrel::cli
