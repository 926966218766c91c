// The surface a map draws itself on. The desktop program implements it over its painter
// (wrapping the image as an indexed 8-bit picture); tests implement it in memory.
#pragma once

#include <cstdint>

#include "viewer/DeviceBitmap.h"

namespace ostrel {

class MapCanvas {
public:
    virtual ~MapCanvas() = default;
    // Copies `image` unscaled with its top-left corner at (x, y). The image is only valid
    // during the call: the map holds its lock meanwhile, so an implementation copies or
    // paints, and keeps no reference.
    virtual void DrawIndexedImage(int32_t x, int32_t y, const DeviceBitmap& image) = 0;
};

}  // namespace ostrel
