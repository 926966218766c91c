// The soil texture table row that holds the class values of a texture id.
#pragma once

#include <cstdint>

namespace ostrel {

// Ids 0 and above 120 (and 1..9) use row 1, every other id row id / 10 - 1.
inline int TextureClassRow(uint8_t textureId) {
    if (textureId == 0 || textureId > 120) return 1;
    const int row = textureId / 10 - 1;
    return row < 0 ? 1 : row;
}

}  // namespace ostrel
