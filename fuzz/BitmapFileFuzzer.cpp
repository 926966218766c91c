// The bitmap reader (exported images and animation frames) and the frame pixel reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzFile.h"
#include "viewer/BitmapFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = ostrel::fuzz::WriteInput("image.bmp", data, size);
    ostrel::DeviceBitmap bitmap;
    (void)ostrel::ReadBitmapFile(path, bitmap);
    std::vector<uint8_t> bits(size % 4096);
    (void)ostrel::ReadFramePixels(path, bits.data(), bits.size());
    return 0;
}
