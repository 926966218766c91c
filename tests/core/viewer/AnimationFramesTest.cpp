/*
 * Checks the animation-frame job. For each day in the requested range that has a day file, it must
 * write one bitmap holding that day's raster classed with a loaded map's classes. A range with no
 * such file must fail with a reason. The job runs in the test's own thread through
 * RunAnimationFramesThread after Begin.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ViewerTestFiles.h"
#include "project/RasterConventions.h"
#include "viewer/AnimationFrames.h"
#include "viewer/BitmapFiles.h"
#include "viewer/Map.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel {
namespace {

TEST(AnimationFrames, OneFramePerDayWithAFileInTheMapsClasses) {
    testing::ScratchDir dir;
    // Only days 1 and 3 get a file, so day 2 of the range 1..3 must be skipped rather than fail
    // the job.
    for (int day : {1, 3})
        testing::WriteRaster<float>(dir.File("NPP" + std::to_string(day) + ".bin"),
                                 {1.0f * day, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f});
    CMap map;
    map.m_strPath = dir.File("NPP1.bin");
    map.m_strName = "NPP1.bin";
    map.m_strColorFile = ColorFilePath(map.m_strName);
    map.SetAvailableSize(2, 4);
    map.SetSpecs(0, 4, 2, kFloat32, 0, 2, "");
    ASSERT_TRUE(map.Serialize(false));

    // Returns the frame list the job recorded when the status is 0 and an empty list otherwise;
    // the failure reason is passed out either way.
    auto run = [&](int first, int last, std::string& reason) {
        Job job;
        job.jobKind = kJobAnimationFrames;
        auto p = std::make_unique<AnimationFramesParameters>();
        p->m_szFrameTemplate = dir.File("NPP.bin");
        p->m_szFrameDir = dir.File("");
        p->m_nFrameFirstDay = first;
        p->m_nFrameLastDay = last;
        p->m_pFrameMap = &map;
        job.parameters = std::move(p);
        job.Begin();
        const int status = RunAnimationFramesThread(job);
        reason = job.FailureReason();
        return status == 0 ? job.ParametersAs<AnimationFramesParameters>()->m_szFrameFiles
                           : std::vector<AnimationFrame>{};
    };
    std::string reason;
    const auto frames = run(1, 3, reason);
    ASSERT_EQ(frames.size(), 2u) << reason;
    EXPECT_EQ(frames[0].day, 1);
    EXPECT_EQ(frames[1].day, 3);
    EXPECT_EQ(frames[1].path, dir.File("NPP.bin3.bmp"));
    const auto bytes = testing::ReadAll(frames[1].path);
    // A 14-byte file header, a 40-byte info header and 256 four-byte palette entries make 1078
    // bytes; then come 4 x 2 one-byte pixels, whose four-byte rows need no padding.
    ASSERT_EQ(bytes.size(), 1078u + 8u);
    std::vector<uint8_t> expected(8);
    ASSERT_TRUE(map.Recolor(dir.File("NPP3.bin"), expected.data()));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1078, bytes.end()), expected);

    // Neither day 4 nor day 5 has a file.
    EXPECT_TRUE(run(4, 5, reason).empty());
    EXPECT_NE(reason.find("has a file"), std::string::npos) << reason;
}

}  // namespace
}  // namespace ostrel
