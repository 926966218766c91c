// The three-line windows of the soil phase. Each window holds three lines (slots 0, 1, 2) of
// `pixels` cells; the current line sits in slot 0 on line 0, in slot 2 on the last line and in
// slot 1 otherwise. Grids of one or two lines also run: the current line is then slot 0 or
// slot 1, and neighbours outside the grid are absent.
#pragma once

namespace ostrel {

constexpr int kWindowSlots = 3;

inline int CurrentWindowSlot(int line, int lines) {
    if (line == 0) return 0;
    if (line == lines - 1 && lines >= 3) return 2;
    return 1;
}

inline bool HasLineAbove(int line) { return line > 0; }
inline bool HasLineBelow(int line, int lines) { return line < lines - 1; }

}  // namespace ostrel
