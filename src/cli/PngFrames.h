// The job of `ostrel-cli frames`: each day's raster classified with a map's colour classes at
// its zoom and written as an 8-bit PNG. Worker threads take whole days; each reads its day a
// band of lines at a time and hands every display row to the PNG encoder at once, so memory
// stays a few lines per thread (plus the map's class table) whatever the size of the frames,
// and each PNG is the same whichever thread wrote it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jobs/Job.h"

namespace ostrel {
class CMap;
}

namespace ostrel::cli {

struct PngFrame {
    int32_t day = 0;
    std::string source;  // the day's raster
    std::string png;     // the PNG to write
};

struct PngFramesParameters : JobParameters {
    CMap* map = nullptr;           // classes, palette and zoom; not changed while the job runs
    std::vector<PngFrame> frames;  // ascending days
    int threads = 1;

    int written = 0;  // result: PNGs written
};

// Worker of the frames job. Fails with the reason of the earliest day that failed (a raster
// that cannot be read or a PNG that cannot be written), or when the user stops it; a PNG
// not complete is never left in place, and the PNGs of other days stay written.
int RunPngFramesThread(Job& job);

}  // namespace ostrel::cli
