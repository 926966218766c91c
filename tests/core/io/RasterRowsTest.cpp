#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <utility>
#include <vector>

#include "PrivateTempDir.h"
#include "io/RasterRows.h"

namespace ostrel {
namespace {

constexpr int kLines = 300, kPixels = 1000;  // 1.2 MB: many 64 kB blocks

std::vector<float> Line(int line) {
    std::vector<float> row(kPixels);
    std::iota(row.begin(), row.end(), static_cast<float>(line * kPixels));
    return row;
}

long long LineOffset(int line) { return static_cast<long long>(line) * kPixels * sizeof(float); }

// Two writers fill their own bands of one file, turn about, as the workers of a run do; a
// reader then reads past the band it announced, skips inside and across blocks, rewinds,
// and moves.
TEST(RasterRows, BandsWrittenAndReadAtTheirOffsetsComeBackExactly) {
    const auto path = (testing::TestTempDir() / "bands.bin").string();
    RasterRowWriter creator;
    ASSERT_TRUE(creator.Create(path));
    ASSERT_TRUE(creator.Close());
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(LineOffset(kLines)));

    RasterRowWriter upper, lower;
    ASSERT_TRUE(upper.OpenForUpdate(path));
    ASSERT_TRUE(lower.OpenForUpdate(path));
    ASSERT_TRUE(lower.Seek(LineOffset(kLines / 2)));
    for (int k = 0; k < kLines / 2; ++k) {
        ASSERT_TRUE(upper.WriteRow(Line(k).data(), kPixels));
        ASSERT_TRUE(lower.WriteRow(Line(kLines / 2 + k).data(), kPixels));
    }
    RasterRowWriter moved(std::move(lower));  // with a block in flight
    EXPECT_TRUE(upper.Close());
    EXPECT_TRUE(moved.Close());

    RasterRowReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<float> row(kPixels);
    const auto expectLine = [&](RasterRowReader& r, int line) {
        ASSERT_TRUE(r.ReadRow(row.data(), kPixels)) << "line " << line;
        EXPECT_EQ(row, Line(line)) << "line " << line;
    };
    ASSERT_TRUE(reader.Seek(LineOffset(200), LineOffset(210)));  // reads on past the band
    for (int line = 200; line < 230; ++line) expectLine(reader, line);
    ASSERT_TRUE(reader.Skip(LineOffset(1)));   // inside the block at hand
    expectLine(reader, 231);
    ASSERT_TRUE(reader.Skip(LineOffset(40)));  // beyond it
    expectLine(reader, 272);
    ASSERT_TRUE(reader.Rewind());
    expectLine(reader, 0);
    RasterRowReader other(std::move(reader));
    expectLine(other, 1);
    ASSERT_TRUE(other.Seek(LineOffset(kLines - 1)));
    expectLine(other, kLines - 1);
    EXPECT_FALSE(other.ReadRow(row.data(), 1)) << "past the end of the file";
    ASSERT_TRUE(other.Seek(LineOffset(kLines - 1) + 8));
    EXPECT_FALSE(other.ReadRow(row.data(), kPixels)) << "a line cut short by the end of the file";
}

// Writes go out behind the caller: a disk that takes nothing fails the writer at its next
// write once a block has come back, and at the latest at Close, with the system's reason.
TEST(RasterRows, AFullDiskFailsTheWriterAtALaterWriteOrAtClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::vector<float> row(kPixels, 1.0f);
    RasterRowWriter small;
    ASSERT_TRUE(small.Create("/dev/full"));
    EXPECT_TRUE(small.WriteRow(row.data(), 10));  // only buffered
    EXPECT_FALSE(small.Close());
    EXPECT_EQ(small.FailureReason(), std::strerror(ENOSPC));

    RasterRowWriter large;
    ASSERT_TRUE(large.Create("/dev/full"));
    bool failed = false;
    for (int line = 0; line < kLines && !failed; ++line) failed = !large.WriteRow(row.data(), kPixels);
    EXPECT_TRUE(failed) << "a write after a failed block must fail";
    EXPECT_FALSE(large.WriteRow(row.data(), kPixels)) << "the first failure is kept";
    EXPECT_FALSE(large.Close());
    errno = 0;  // the reason travels with the writer, not in errno
    EXPECT_EQ(large.FailureReason(), std::strerror(ENOSPC));
    EXPECT_TRUE(large.Close()) << "closing a closed writer";
}

// A reader that cannot open its file says why, whatever errno holds afterwards.
TEST(RasterRows, AReaderKeepsTheReasonItFailed) {
    RasterRowReader reader;
    EXPECT_FALSE(reader.Open("/nonexistent-dir/missing.bin"));
    errno = 0;
    EXPECT_EQ(reader.FailureReason(), std::strerror(ENOENT));
}

// A rewrite overwrites a file of the size it will write in place (the bytes it has not yet
// written are still the old ones) and empties one of any other size, as a create does.
TEST(RasterRows, ARewriteKeepsAFileOfItsSizeAndEmptiesAnyOther) {
    const auto path = (testing::TestTempDir() / "rewrite.bin").string();
    const std::vector<float> old = {1, 2, 3, 4}, line = {9, 8};
    struct Case { long long size; std::vector<float> after; };
    for (const Case& c : {Case{16, {9, 8, 3, 4}}, Case{12, {9, 8}}}) {
        RasterRowWriter writer;
        ASSERT_TRUE(writer.Create(path));
        ASSERT_TRUE(writer.WriteRow(old.data(), old.size()));
        ASSERT_TRUE(writer.Rewrite(path, c.size)) << c.size;
        ASSERT_TRUE(writer.WriteRow(line.data(), line.size()));
        ASSERT_TRUE(writer.Close());
        std::vector<float> back(c.after.size());
        RasterRowReader reader;
        ASSERT_TRUE(reader.Open(path));
        ASSERT_TRUE(reader.Read(back.data(), sizeof(float), back.size()));
        EXPECT_EQ(back, c.after) << c.size;
        EXPECT_EQ(std::filesystem::file_size(path), c.after.size() * sizeof(float)) << c.size;
    }
}

}  // namespace
}  // namespace ostrel
