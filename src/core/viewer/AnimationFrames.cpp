/*
 * Builds one frame file for each day in a range whose daily raster exists, using a map's colour
 * classes, display size and bitmap header. ComposeFrames checks the map, the frame size and the
 * day range, then reuses a single width x height byte buffer for every frame. For each day it
 * recolours the day file into the buffer and writes the frame with a copy of the map's header
 * resized to the display size. It then records the frame and calls the optional callback.
 * RunAnimationFramesThread only fetches the parameters and runs ComposeFrames within
 * RunJobToItsEnd.
 */
#include "viewer/AnimationFrames.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

#include "project/PathRoutines.h"
#include "viewer/BitmapFiles.h"
#include "viewer/Map.h"
#include "viewer/TimeSeries.h"
#include "jobs/JobClosing.h"

namespace ostrel {

namespace {

bool ComposeFrames(Job& job, AnimationFramesParameters& p) {
    // Cleared first so the result lists only frames from this run.
    p.m_szFrameFiles.clear();
    CMap* map = p.m_pFrameMap;
    if (!map) {
        job.Fail("no map to take the colour classes from");
        return false;
    }
    const BitmapInfo* info = map->GetBitmapInfo();
    const MapSize size = map->GetDisplaySize();
    if (!info || size.width <= 0 || size.height <= 0) {
        job.Fail("the map has no image to take the frame size and palette from");
        return false;
    }
    // The range is inclusive: days 10 to 12 give 3 frames. An empty or reversed range, or one
    // longer than kMaxSeriesDays, fails.
    const int32_t count = p.m_nFrameLastDay - p.m_nFrameFirstDay + 1;
    if (count < 1 || count > kMaxSeriesDays) {
        job.Fail("the day range " + std::to_string(p.m_nFrameFirstDay) + " ... " +
                 std::to_string(p.m_nFrameLastDay) + " is empty or longer than " +
                 std::to_string(kMaxSeriesDays) + " days");
        return false;
    }
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(static_cast<std::size_t>(size.width) * size.height);
    } catch (const std::bad_alloc&) {
        job.Fail("no memory for a frame of " + std::to_string(size.width) + " x " +
                 std::to_string(size.height));
        return false;
    }
    // The map's header is copied and only its width and height are changed, so the palette and
    // other fields are kept.
    BitmapInfo frameInfo = *info;
    frameInfo.header.width = size.width;
    frameInfo.header.height = size.height;

    ProgressReporter progress(job);
    // The stop request is checked before each day. A stop ends the loop and is reported after it.
    for (int32_t d = p.m_nFrameFirstDay; d <= p.m_nFrameLastDay && job.ShouldContinue(); ++d) {
        const int32_t index = d - p.m_nFrameFirstDay;
        const std::string dayFile = BuildNumberedPath(p.m_szFrameTemplate, d);
        char status[96];
        std::snprintf(status, sizeof status, "Composing Animation Frame (day %d of %d)..",
                      index + 1, count);
        job.SetStatusText(status);
        std::error_code ec;
        // A missing day file is skipped without failing, but it still advances the progress.
        if (std::filesystem::exists(dayFile, ec)) {
            if (!map->Recolor(dayFile, buffer.data())) {
                job.Fail("cannot classify " + dayFile + ": " + map->GetErrorReason());
                return false;
            }
            const std::string frame = FrameFilePath(p.m_szFrameDir, p.m_szFrameTemplate, d);
            if (!WriteFrameFile(frame, frameInfo, buffer.data())) {
                job.Fail("cannot write the frame " + frame);
                return false;
            }
            p.m_szFrameFiles.push_back({d, frame});
            if (p.m_onFrame) {
                // The callback runs after the frame is recorded, so a frame it rejects stays in
                // the result.
                if (auto failed = p.m_onFrame(p.m_szFrameFiles.back())) {
                    job.Fail(*failed);
                    return false;
                }
            }
        }
        progress.Step(index, count);
    }
    if (!job.ShouldContinue()) {
        job.Fail("stopped by the user");
        return false;
    }
    // Fails only when no day file existed at all. The message names the file of the first day.
    if (p.m_szFrameFiles.empty()) {
        job.Fail("no day of " + std::to_string(p.m_nFrameFirstDay) + " ... " +
                 std::to_string(p.m_nFrameLastDay) + " has a file " +
                 FileNameOfPath(BuildNumberedPath(p.m_szFrameTemplate, p.m_nFrameFirstDay)));
        return false;
    }
    return true;
}

}  // namespace

int RunAnimationFramesThread(Job& job) {
    const JobFailureTexts texts{"not enough memory for the animation frames",
                                "the animation frames stopped"};
    return RunJobToItsEnd(job, texts, [&] {
        auto* parameters = job.ParametersAs<AnimationFramesParameters>();
        if (!parameters) {
            job.Fail("the job carries no animation parameters");
            return false;
        }
        return ComposeFrames(job, *parameters);
    });
}

}  // namespace ostrel
