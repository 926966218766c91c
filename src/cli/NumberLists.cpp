/*
 * Checks every character of each separated item before converting it, so a text is either read
 * whole or refused. The image-size parser builds on this: it asks for exactly two 'x'-separated
 * values, checks both against the side limits, and gives a message that names the option.
 */
#include "NumberLists.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ostrel::cli {

std::optional<std::vector<int>> ParseIntegerList(const std::string& text, char separator,
                                                 std::size_t count) {
    std::vector<int> values;
    std::size_t at = 0;
    while (true) {
        // find returns npos after the last separator, and min turns that into the text's end, so
        // the last item runs to the end and the check after push_back ends the loop.
        const std::size_t end = std::min(text.find(separator, at), text.size());
        const std::string item = text.substr(at, end - at);
        // A single leading sign is skipped for the digit check. An empty item or a lone sign has
        // no digits left and is refused, so "5,,6" and "+" both fail.
        std::size_t digitsFrom = item.empty() || (item[0] != '-' && item[0] != '+') ? 0 : 1;
        if (item.size() <= digitsFrom) return std::nullopt;
        for (std::size_t i = digitsFrom; i < item.size(); ++i)
            if (item[i] < '0' || item[i] > '9') return std::nullopt;
        errno = 0;
        const long value = std::strtol(item.c_str(), nullptr, 10);
        // strtol reports ERANGE only beyond long, so the explicit int bounds also refuse, for
        // example, 3000000000 where long is 64 bits.
        if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
        values.push_back(static_cast<int>(value));
        if (end == text.size()) break;
        at = end + 1;
    }
    // The count is checked only after every item has parsed, so "1,2,3" with count 2 fails here.
    if (values.size() != count) return std::nullopt;
    return values;
}

std::optional<std::string> ParseImageSize(const std::string& text, const std::string& option,
                                          int maxSide, int& width, int& height) {
    const auto sides = ParseIntegerList(text, 'x', 2);
    const std::string range = std::to_string(kMinImageSide) + ".." + std::to_string(maxSide);
    if (!sides)
        return option + " must be WIDTHxHEIGHT, for example 800x600, not '" + text + "'";
    if ((*sides)[0] < kMinImageSide || (*sides)[0] > maxSide || (*sides)[1] < kMinImageSide ||
        (*sides)[1] > maxSide)
        return option + " " + text + " is outside the sizes allowed: each side " + range +
               " pixels";
    // Width and height are written only after both sides pass, so on any refusal they keep the
    // caller's values.
    width = (*sides)[0];
    height = (*sides)[1];
    return std::nullopt;
}

}  // namespace ostrel::cli
