// The map's raw raster reader: a raster of any type and structure, classified and drawn.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "viewer/Map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    // Six bytes of structure: type, decimals, header bytes, pixels, lines, available size.
    const int type = data[0] % 7;  // 6 is no type: refused
    const int decimals = data[1] % 11;
    const int header = data[2] % 17;
    const int pixels = 1 + data[3] % 64;
    const int lines = 1 + data[4] % 64;
    const int avail = data[5];
    const std::string path = ostrel::fuzz::WriteInput("raster.bin", data + 6, size - 6);
    ostrel::CMap map;
    map.m_strPath = path;
    map.m_strName = "raster.bin";
    map.m_strColorFile = ostrel::fuzz::PrivateDirectory() + "/raster.clr";
    map.SetAvailableSize(avail, avail * 2);
    map.SetSpecs(header, pixels, lines, type, 0, decimals, "fuzz");
    if (map.Serialize(false)) {
        ostrel::DeviceBitmap image;
        (void)map.CopyBitmapTo(image);
        (void)map.ZoomIn();
    }
    return 0;
}
