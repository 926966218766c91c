/*
 * Checks the viewer's hash table of distinct map keys. It covers building from raw values, sorted
 * access and lookup, grouping the sorted keys into 8-bit colour classes and classing arbitrary
 * values. It also covers writing and reading the table block of a colour file, including refusal
 * of truncated or damaged blocks. Each table test builds first and assigns classes before mapping
 * values or writing. A last test covers the occurrence counter's counts, mode and CSV line.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <vector>

#include "ViewerTestFiles.h"
#include "viewer/HashTable.h"
#include "project/OccurrenceCounter.h"

namespace ostrel {
namespace {

// Collects the class of each key in ascending key order.
std::vector<uint8_t> ClassesOf(const CHashTable& t) {
    std::vector<uint8_t> c;
    for (int32_t k = 0; k < t.GetSortedCount(); ++k) c.push_back(t.GetSorted(k).colorClass);
    return c;
}

// Builds from all values in one call; the power defaults to 16, which is also what the written
// block records.
CHashTable BuiltFrom(const std::vector<MapKey>& values, int32_t power = 16) {
    CHashTable t;
    EXPECT_TRUE(t.Build(power, values.data(), 1, static_cast<int32_t>(values.size())));
    return t;
}

TEST(HashTable, BuildKeepsDistinctKeysSortedWithRange) {
    // Repeats, negatives, the most negative key (bucket 0) and colliding buckets.
    const std::vector<MapKey> values = {5, -3, 5, 65541, INT32_MIN, -3, 0, 65536 * 2};
    CHashTable t = BuiltFrom(values);
    // Eight values with 5 and -3 each repeated leave six distinct keys.
    ASSERT_EQ(t.GetCount(), 6);
    const std::vector<MapKey> expected = {INT32_MIN, -3, 0, 5, 65541, 131072};
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(t.GetSorted(k).key, expected[k]);
    EXPECT_EQ(t.GetMin(), INT32_MIN);
    EXPECT_EQ(t.GetMax(), 131072);
    EXPECT_EQ(t.IndexOf(5), 3);
    EXPECT_EQ(t.IndexOf(4), -1);
    EXPECT_NE(t.Find(65541), nullptr);
    EXPECT_EQ(t.Find(6), nullptr);
}

TEST(HashTable, AssignClassesGroupsSortedValues) {
    struct Case {
        int32_t distinct;
        int32_t n;  // requested groups, 0 = one per value
        std::vector<std::pair<int32_t, uint8_t>> checks;  // (sorted index, class)
        int32_t nBack;
    };
    // Group g of n gets class g x (256 / n) in integer division: 3 keys give 0, 85 and 170; 10
    // keys in 5 groups pair up, so sorted index 5 falls in group 2, class 102.
    const Case cases[] = {
        {1, 0, {{0, 0}}, 1},
        {3, 0, {{0, 0}, {1, 85}, {2, 170}}, 3},
        {10, 0, {{0, 0}, {1, 25}, {5, 125}, {9, 225}}, 10},
        {10, 5, {{0, 0}, {1, 0}, {2, 51}, {5, 102}, {9, 204}}, 5},
        {1000, 0, {{0, 0}, {2, 0}, {3, 1}, {764, 254}, {765, 255}, {999, 255}}, 256},
        {4, 300, {{3, 192}}, 4},  // more groups than values: clamped
    };
    for (const Case& c : cases) {
        std::vector<MapKey> values(c.distinct);
        std::iota(values.begin(), values.end(), -7);
        CHashTable t = BuiltFrom(values);
        // 0 in a case means one group per distinct key; AssignClasses writes back the count it
        // actually used, so 300 comes back as 4.
        int32_t n = c.n == 0 ? t.GetCount() : c.n;
        ASSERT_TRUE(t.AssignClasses(n));
        EXPECT_EQ(n, c.nBack) << c.distinct;
        const auto classes = ClassesOf(t);
        for (auto [index, cls] : c.checks) EXPECT_EQ(classes[index], cls) << c.distinct << "/" << index;
        if (c.distinct == 1000) {
            // With 1000 keys in 256 groups, groups of 3 run up to index 764 (class 254), and the
            // last class 255 takes the remaining 235 keys.
            EXPECT_EQ(std::count(classes.begin(), classes.end(), 255), 235);
        }
    }
}

TEST(HashTable, ValuesThatAreNotKeysTakeTheNearestSmallerKeysClass) {
    CHashTable t = BuiltFrom({10, 20, 30});
    ASSERT_TRUE(t.AssignClasses());
    // -100 lies below every key and takes the lowest key's class; 15 and 29 take the classes of 10
    // and 20; 1000 takes the top key's class.
    const std::vector<MapKey> probe = {-100, 10, 15, 20, 29, 30, 1000};
    // The output is prefilled with 99, so any slot MapValues left unwritten would show.
    std::vector<uint8_t> out(probe.size(), 99);
    ASSERT_TRUE(t.MapValues(probe.data(), 1, static_cast<int32_t>(probe.size()), out.data()));
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 85, 85, 170, 170}));
}

TEST(HashTable, TableBlockRoundTripAndTruncation) {
    testing::ScratchDir dir;
    const std::string path = dir.File("block.aux");
    CHashTable t = BuiltFrom({7, -2, 300});
    ASSERT_TRUE(t.AssignClasses());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(t.Write(f, 1024));
    std::fclose(f);

    const auto bytes = testing::ReadAll(path);
    // Entries of a 64-bit key and a class byte.
    ASSERT_EQ(bytes.size(), 1024u + 8 + 27);
    // After the 1024 bytes the offset skips come the power and the count; then each entry is an
    // 8-byte key and a class byte, 3 x 9 = 27 bytes.
    EXPECT_EQ(testing::U32(bytes, 1024), 16u);
    EXPECT_EQ(testing::U32(bytes, 1028), 3u);
    // Key -2 fills two words, the high one all ones, and as the lowest key it has class 0; key 7
    // follows at 1041 with class 85.
    EXPECT_EQ(static_cast<int32_t>(testing::U32(bytes, 1032)), -2);
    EXPECT_EQ(testing::U32(bytes, 1036), 0xffffffffu);
    EXPECT_EQ(bytes[1040], 0);
    EXPECT_EQ(testing::U32(bytes, 1041), 7u);
    EXPECT_EQ(testing::U32(bytes, 1045), 0u);
    EXPECT_EQ(bytes[1049], 85);

    CHashTable back;
    f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(back.Read(f, 1024));
    std::fclose(f);
    EXPECT_EQ(back.GetPower(), 16);
    EXPECT_EQ(ClassesOf(back), ClassesOf(t));
    EXPECT_EQ(back.GetSorted(2).key, 300);

    CHashTable copy;
    // CopyFrom must reproduce the classes of the table just read.
    ASSERT_TRUE(copy.CopyFrom(back));
    EXPECT_EQ(ClassesOf(copy), ClassesOf(t));

    // One byte missing from the last entry: the count exceeds the bytes present.
    std::filesystem::resize_file(path, bytes.size() - 1);
    f = std::fopen(path.c_str(), "rb");
    EXPECT_FALSE(back.Read(f, 1024));
    std::fclose(f);
    // A failed read leaves the table empty and unbuilt rather than half filled.
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_FALSE(back.IsBuilt());
}

TEST(HashTable, DamagedBlockHeaderIsRefused) {
    testing::ScratchDir dir;
    const std::string path = dir.File("bad.aux");
    for (const std::vector<int32_t>& head : {std::vector<int32_t>{40, 0},          // absurd power
                                             std::vector<int32_t>{16, -1},         // negative count
                                             std::vector<int32_t>{16, 0x7fffffff}}) {  // huge count
        // Only the power and count words are written; each such header on its own must be
        // rejected, leaving the table empty.
        testing::WriteRaster(path, head);
        CHashTable t;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        EXPECT_FALSE(t.Read(f, 0));
        std::fclose(f);
        EXPECT_EQ(t.GetCount(), 0);
    }
}

TEST(OccuranceCounter, CountsModeAndCsvLine) {
    // Init sets how many distinct values the counter can hold; Increment returns false for a value
    // not yet added, and the loop then adds it with a count of one.
    COccuranceCounter c;
    ASSERT_TRUE(c.Init(4));
    for (int32_t v : {3, 5, 5, 3}) {
        if (!c.Increment(v)) {
            ASSERT_TRUE(c.Add(v));
        }
    }
    int32_t mode = 0;
    ASSERT_TRUE(c.Mode(mode));
    EXPECT_EQ(mode, 5);  // equal counts: the larger value wins
    int32_t count = 0;
    ASSERT_TRUE(c.GetCount(3, count));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(c.Increment(9));

    c.Reset();
    EXPECT_FALSE(c.Mode(mode));
    ASSERT_TRUE(c.Add(3));
    ASSERT_TRUE(c.Increment(3));
    ASSERT_TRUE(c.Add(5));
    testing::ScratchDir dir;
    const std::string path = dir.File("dump.txt");
    std::FILE* f = std::fopen(path.c_str(), "w");
    // The two leading numbers are written as given, followed by value and count pairs: 3 counted
    // twice, 5 once.
    ASSERT_TRUE(c.WriteCsvLine(f, 4, 7));
    std::fclose(f);
    const auto text = testing::ReadAll(path);
    EXPECT_EQ(std::string(text.begin(), text.end()), "4,7,3,2,5,1\n");

    // Full counter refuses a new value.
    ASSERT_TRUE(c.Init(1));
    ASSERT_TRUE(c.Add(1));
    EXPECT_FALSE(c.Add(2));
}

}  // namespace
}  // namespace ostrel
