/*
 * Holds the LineBalance helpers that do not depend on the number of terms: formatting figures,
 * moving a band's slots through a part file as raw bytes, and reading and replacing the csv text.
 */
#include "model/LineBalance.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "project/TargetFile.h"

namespace ostrel::balance_detail {

std::string FormatFigure(double value) {
    char number[64];
    // The ternary turns -0.0 into 0.0. The check below also catches small negatives that print as
    // -0.000000000, such as -1e-12.
    std::snprintf(number, sizeof number, "%.9f", value == 0.0 ? 0.0 : value);
    if (std::string(number).find_first_not_of("-0.") == std::string::npos)
        std::snprintf(number, sizeof number, "%.9f", 0.0);
    return number;
}

std::optional<std::string> WritePart(const std::string& path, const void* slots, std::size_t bytes) {
    // The slots go out as their in-memory bytes, so TakePart must be given the same byte count.
    return WriteTargetFile(path, std::string_view(static_cast<const char*>(slots), bytes));
}

std::optional<std::string> TakePart(const std::string& path, void* slots, std::size_t bytes,
                                    const LineBand& band, const char* what) {
    std::ifstream in(path, std::ios::binary);
    std::string part(bytes, '\0');
    // A missing or short part fails with one-based line numbers. The file is left in place and the
    // slots stay unchanged.
    if (!in || !in.read(part.data(), static_cast<std::streamsize>(bytes)))
        return std::string("cannot read the ") + what + " of lines " +
               std::to_string(band.first + 1) + ".." + std::to_string(band.End()) + " from " + path;
    in.close();
    // The part is removed only after a full read, before its bytes are copied into the slots.
    std::remove(path.c_str());
    std::memcpy(slots, part.data(), bytes);
    return std::nullopt;
}

std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable or missing file gives nothing, which WriteBalanceFile treats as having no
    // earlier rows to keep.
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::string> ReplaceFile(const std::string& path, const std::string& text) {
    return WriteTargetFile(path, text);
}

}  // namespace ostrel::balance_detail
