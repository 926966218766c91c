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

// Water-table elevation of a window cell: the ground elevation lowered by the depth of the
// water table where both are plausible (0 < dem < 2000 m, -10 m < water table < 10 m), and
// never above the ground; elsewhere, no-data elevations of 9999 or more among them, the ground
// elevation itself.
inline float HeadElevation(float dem, float waterTable) {
    if (dem > 0.0f && dem < 2000.0f && waterTable > -10.0f && waterTable < 10.0f) {
        const float head = dem - waterTable;
        return head < dem ? head : dem;
    }
    return dem;
}

inline bool HasLineAbove(int line) { return line > 0; }
inline bool HasLineBelow(int line, int lines) { return line < lines - 1; }

}  // namespace ostrel
