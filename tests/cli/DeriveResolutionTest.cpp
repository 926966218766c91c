// derive refuses a pixel size that the project's corners contradict, unless told to use it.
#include "common/CommandRunner.h"
#include "PrivateTempDir.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using ostrel::testing::Capture;

TEST(DeriveResolution, ACornerContradictedResolutionNeedsTheFlag) {
    const std::filesystem::path dir = ostrel::testing::TestTempDir();
    // The sample command writes its project into dir/p, so its settings file is expected at
    // p/sample.qxps.
    const std::string cli = OSTREL_CLI_PATH, project = (dir / "p/sample.qxps").string();
    int status = 0;
    std::string out = Capture(cli + " sample " + (dir / "p").string(), status);
    ASSERT_EQ(status, 0) << out;
    out = Capture(cli + " derive " + project + " slope", status);
    EXPECT_EQ(status, 0) << "the sample's 30 m agree with its corners\n" << out;

    // 90 m is three times the 30 m pixel that the sample's corners give, so the next derive must
    // refuse.
    out = Capture(cli + " settings set " + project + " horzResolution=90", status);
    ASSERT_EQ(status, 0) << out;
    // The first derive wrote slope.bin; removing it lets the check below show that the refused
    // derive wrote nothing.
    std::filesystem::remove(dir / "p/slope.bin");
    out = Capture(cli + " derive " + project + " slope", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("horzResolution is 90 m, but the project's corners make a pixel 30"),
              std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir / "p/slope.bin")) << "nothing written";
    // With this flag, derive takes the 90 m from settings despite the corners and writes the
    // slope.
    out = Capture(cli + " derive " + project + " slope --resolution-from-settings", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir / "p/slope.bin"));
    std::filesystem::remove_all(dir);
}

}  // namespace
