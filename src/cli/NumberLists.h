// Whole-text parsing of the small number lists options take ("800x600", "1,1,50,40"): every
// character must belong to a number or a separator, so "1x" or "5,5junk" is refused instead
// of read in part.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel::cli {

// `count` decimal integers separated by `separator`, each with an optional sign and nothing
// else around it; nothing for any other text or a value outside int.
std::optional<std::vector<int>> ParseIntegerList(const std::string& text, char separator,
                                                 std::size_t count);

// The longest side --size accepts for a single image (render), and for animation frames,
// which are kept for every day of the run.
constexpr int kMaxRenderSide = 16384;
constexpr int kMaxFrameSide = 4096;
// The shortest side: a smaller display cannot hold a reduced map.
constexpr int kMinImageSide = 16;

// Parses WIDTHxHEIGHT with both sides in kMinImageSide..maxSide. Nothing on success, else the
// message for `option` naming the accepted range.
std::optional<std::string> ParseImageSize(const std::string& text, const std::string& option,
                                          int maxSide, int& width, int& height);

}  // namespace ostrel::cli
