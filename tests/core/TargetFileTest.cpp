// The one way commands write a named file: refusals before any work, and a failure at any
// step of the write (create, write, close, rename) leaves the earlier file byte-identical
// and no temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PrivateTempDir.h"
#include "io/FileFaults.h"
#include "project/TargetFile.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes so the checks below compare exact content; a file that cannot be
// opened yields an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts every entry, the target included, so a count of 1 after a write means no temporary file
// was left beside out.png.
int Entries(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(TargetFile, RefusesWhatIsNoRegularFileOrAnInput) {
    const fs::path dir = testing::TestTempDir("target-refusals");
    const std::string input = (dir / "dem.bin").string();
    std::ofstream(input) << "elevation";
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(input, dir / "link-to-input");
    // Each case pairs a target with a phrase its refusal must contain; the dotted path and the
    // link reach dem.bin through another spelling, so the check has to compare resolved files
    // rather than strings.
    const struct {
        std::string target;
        std::string says;
    } cases[] = {
        {(dir / "folder").string(), "is a directory"},
        {(dir / "pipe").string(), "is a FIFO"},
        {"/dev/null", "is a device"},
        {(dir / "missing/x.bin").string(), "the directory '" + (dir / "missing").string() + "'"},
        {(dir / "." / "dem.bin").string(), "is the elevation raster '" + input + "'"},
        {(dir / "link-to-input").string(), "is the elevation raster '" + input + "'"},
    };
    for (const auto& c : cases) {
        // An engaged result is the refusal reason, an empty one means the target may be written;
        // the list pairs each input path with the words used to name it.
        const auto refused = CheckWriteTarget(c.target, {{input, "the elevation raster"}});
        ASSERT_TRUE(refused) << c.target;
        EXPECT_NE(refused->find(c.says), std::string::npos) << *refused;
        EXPECT_NE(refused->find(c.target), std::string::npos) << *refused;
    }
    // Refusals come before any work, so the input keeps its content.
    EXPECT_EQ(Slurp(input), "elevation");
    // A new name in an existing directory that matches no input is accepted.
    EXPECT_FALSE(CheckWriteTarget((dir / "new.bin").string(), {{input, "the elevation raster"}}));
}

TEST(TargetFile, AFailedWriteKeepsTheEarlierFile) {
    const fs::path dir = testing::TestTempDir("target-faults");
    const fs::path target = dir / "out.png";
    std::ofstream(target) << "earlier";
    ::chmod(target.c_str(), 0640);
    const struct {
        FileOperation operation;
        const char* says;
    } cases[] = {
        {FileOperation::Create, "No space left on device"},
        {FileOperation::Write, "No space left on device"},
        {FileOperation::Rename, "Input/output error"},
    };
    for (const auto& c : cases) {
        const FileOperation operation = c.operation;
        // The hook makes only the operation named by this case fail, whatever the path.
        SetFileFaultHook([operation](FileOperation op, const std::string&) { return op == operation; });
        const auto failed = WriteTargetFile(target.string(), "new content");
        // Cleared right away so the checks below and the final write run without faults.
        SetFileFaultHook({});
        ASSERT_TRUE(failed);
        EXPECT_NE(failed->find(c.says), std::string::npos) << *failed;
        EXPECT_EQ(Slurp(target), "earlier");
        EXPECT_EQ(Entries(dir), 1) << "a temporary file was left behind: " << *failed;
    }
    // A write that succeeds replaces the file and keeps its permissions.
    ASSERT_FALSE(WriteTargetFile(target.string(), "new content"));
    EXPECT_EQ(Slurp(target), "new content");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(dir), 1);
}

}  // namespace
}  // namespace ostrel
