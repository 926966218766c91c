// The frames of an animation (job kind 3): each day's raster of a daily output classified with
// a map's current colour classes at its current zoom, written as an 8-bit frame file into a
// directory (the program's private temporary directory). Days without a file (removed by the
// retention rule) have no frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jobs/Job.h"

namespace ostrel {

class CMap;

struct AnimationFrame {
    int32_t day = 0;
    std::string path;
};

struct AnimationFramesParameters : JobParameters {
    std::string m_szFrameTemplate;  // output template (the day file path without its day)
    std::string m_szFrameDir;       // directory of the frame files, ending with a separator
    int32_t m_nFrameFirstDay = 0;
    int32_t m_nFrameLastDay = 0;
    CMap* m_pFrameMap = nullptr;    // classification, palette and zoom of the frames
    // Called in the job after each frame file is written (a front end that turns frames into
    // images of its own does so here, so that a stop ends it too); a reason fails the job.
    std::function<std::optional<std::string>(const AnimationFrame&)> m_onFrame;

    // Result: one frame per day that has a file, ascending.
    std::vector<AnimationFrame> m_szFrameFiles;
};

// Worker of job kind 3. Fails when the map has no image header, a day file cannot be
// classified, a frame cannot be written, no day has a file, or the user stops it. Frames
// written before a failure stay on disk (their paths are in the result).
int RunAnimationFramesThread(Job& job);

}  // namespace ostrel
