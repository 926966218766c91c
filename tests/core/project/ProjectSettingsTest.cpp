/*
 * Exercises the fixed-size settings record: the startup values, a byte-exact write and read back,
 * the rule that only a file of exactly one record is read, and the length limit on path fields.
 * Each test builds its record in memory and, where it touches disk, works in the test's own
 * temporary directory and removes the file at the end.
 */
#include <gtest/gtest.h>

#include "PrivateTempDir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "project/ProjectSettings.h"

namespace ostrel {
namespace {

std::filesystem::path TempFile(const char* name) {
    // Each name lands in the per-test temporary directory, so the tests never share a file.
    return testing::TestTempDir() / name;
}

TEST(ProjectSettings, StartupRecordHasOnlyIntervalsSet) {
    const ProjectSettings s = MakeStartupSettings();
    // The record is inspected as raw bytes, so padding counts as well.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&s);
    for (std::size_t i = 0; i < kSettingsFileSize; ++i) {
        // Outside the window from 29712 up to 29828 every byte is zero; inside it, only every
        // fourth byte is 1 and the rest are zero.
        const bool inIntervals = i >= 29712 && i < 29828;
        const unsigned char expected = inIntervals && (i - 29712) % 4 == 0 ? 1 : 0;
        ASSERT_EQ(bytes[i], expected) << "offset " << i;
    }
}

TEST(ProjectSettings, RoundTripKeepsPaddingAndBytesBehindNul) {
    ProjectSettings s = MakeStartupSettings();
    auto* bytes = reinterpret_cast<unsigned char*>(&s);
    // Every byte, padding included, gets a value from its own offset, so a byte lost or moved on
    // the round trip shows.
    for (std::size_t i = 0; i < kSettingsFileSize; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    // The string takes the first eight bytes with its NUL; the pattern after it must survive the
    // round trip too.
    std::strcpy(s.demFile, "dem.bin");  // garbage stays behind the NUL
    const auto path = TempFile("roundtrip.qxps");
    ASSERT_TRUE(WriteSettingsFile(path.string(), s));
    EXPECT_EQ(std::filesystem::file_size(path), kSettingsFileSize);
    ProjectSettings back{};
    ASSERT_TRUE(ReadSettingsFile(path.string(), back));
    EXPECT_TRUE(SettingsEqual(s, back));
    // Flipping one bit of padding must break equality, which shows SettingsEqual compares padding
    // and not only the named fields.
    back.padding1[1] ^= 1;
    EXPECT_FALSE(SettingsEqual(s, back));
    std::filesystem::remove(path);
}

// Only a file of exactly one record is a settings file: a longer one would be saved cut. A
// refused file says why.
TEST(ProjectSettings, OnlyAFileOfExactlyOneRecordIsRead) {
    const auto path = TempFile("sizes.qxps");
    const struct {
        std::size_t size;
        const char* reason;  // nullptr: read
    } cases[] = {{32503, "the file is shorter than 32504 bytes"},
                 {32504, nullptr},
                 {32505, "the file is longer than 32504 bytes"},
                 {40000, "the file is longer than 32504 bytes"}};
    for (const auto& c : cases) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            // The byte value does not matter; only the file's length decides whether it is read.
            std::string data(c.size, '\x05');
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
        }
        ProjectSettings s{};
        std::string reason;
        EXPECT_EQ(ReadSettingsFile(path.string(), s, &reason), c.reason == nullptr) << c.size;
        EXPECT_EQ(reason, c.reason ? c.reason : "") << c.size;
    }
    ProjectSettings s{};
    std::string reason;
    // A file that cannot be opened gives the system's text for the open error as its reason.
    EXPECT_FALSE(ReadSettingsFile((path.string() + ".missing"), s, &reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));
    std::filesystem::remove(path);
}

TEST(ProjectSettings, LongPathIsRefusedNotTruncated) {
    ProjectSettings s = MakeStartupSettings();
    // 259 characters are accepted and 260 refused, so the field holds at most 259 characters
    // before its NUL.
    EXPECT_TRUE(SetPathField(s.demFile, std::string(259, 'a')));
    EXPECT_FALSE(SetPathField(s.demFile, std::string(260, 'b')));
    // The refused write leaves the earlier value as it was, with nothing cut short.
    EXPECT_EQ(PathField(s.demFile), std::string(259, 'a'));
}

}  // namespace
}  // namespace ostrel
