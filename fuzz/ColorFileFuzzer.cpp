// The colour file of a map: the palette block and the value table block behind it.
#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "viewer/Map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte chooses what is read: palette, table or both.
    const bool palette = data[0] & 1, table = (data[0] & 2) || !palette;
    const std::string path = ostrel::fuzz::WriteInput("map.clr", data + 1, size - 1);
    ostrel::CMap map;
    if (map.ReadColorFile(path, palette, table) && table) {
        (void)map.BuildIntervals();
        (void)map.ComputeLabelWidths();
    }
    return 0;
}
