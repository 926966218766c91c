// The base-station climate file: the in-memory parser and the file reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "climate/StationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the simulated days.
    const int startDay = 1 + data[0] % 366;
    const int endDay = startDay + data[1] % (367 - startDay);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    ostrel::StationData parsed, read;
    std::string error;
    const bool ok = ostrel::ParseStationText(text, "fuzz", startDay, endDay, parsed, error);
    const std::string path = ostrel::fuzz::WriteInput("station.txt", data + 2, size - 2);
    // The file reader and the parser agree on every input.
    if (ostrel::ReadStationFile(path, startDay, endDay, read, error) != ok) __builtin_trap();
    return 0;
}
