#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "ViewerTestFiles.h"
#include "project/RasterConventions.h"
#include "viewer/Map.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel {
namespace {

class ColorEdit : public ::testing::Test {
protected:
    // A 12 x 1 map of the ten values 0..9 (9 repeated), one class per value.
    void Open(int32_t distinct = 10) {
        std::vector<int32_t> v(std::max(12, distinct));
        std::iota(v.begin(), v.end(), 0);
        for (auto& x : v) x = std::min(x, distinct - 1);
        const auto pixels = static_cast<int32_t>(v.size());
        path = dir.File("edit.bin");
        testing::WriteRaster(path, v);
        map.m_strPath = path;
        map.m_strName = "edit.bin";
        map.m_strColorFile = dir.File("edit.bin.aux");
        map.SetAvailableSize(1, pixels);
        map.SetSpecs(0, pixels, 1, kInt32, 0, 0, "");
        ASSERT_TRUE(map.Load(path, true));
        ASSERT_TRUE(map.BeginColorEdit());
    }
    std::vector<uint8_t> Pixels() {
        DeviceBitmap image;
        EXPECT_TRUE(map.CopyBitmapTo(image));
        return image.bits;
    }
    std::vector<int32_t> Starts() {
        std::vector<int32_t> s;
        for (int32_t i = 0; i < map.GetIntervalCount(); ++i) s.push_back(map.GetIntervalStart(i));
        return s;
    }
    static std::vector<int> Rgb(RgbQuad q) { return {q.red, q.green, q.blue}; }

    testing::ScratchDir dir;
    std::string path;
    CMap map;
};

TEST_F(ColorEdit, RegroupInsertDeleteAndRecolour) {
    Open();
    int32_t n = 5;
    ASSERT_TRUE(map.SetClassCount(n));
    EXPECT_EQ(Starts(), (std::vector<int32_t>{0, 2, 4, 6, 8}));
    EXPECT_EQ(Pixels(), (std::vector<uint8_t>{0, 0, 51, 51, 102, 102, 153, 153, 204, 204, 204, 204}));
    // The regrouped classes keep the palette colours at their indices.
    EXPECT_EQ(Rgb(map.GetIntervalColor(2)), Rgb(RainbowColor(51, 256)));
    n = 5;
    EXPECT_FALSE(map.SetClassCount(n));  // same count: nothing to do

    // Splitting the third interval [4, 5] at 5: the lowest unused class (1), black.
    EXPECT_EQ(map.InsertInterval(5), 3);
    EXPECT_EQ(Starts(), (std::vector<int32_t>{0, 2, 4, 5, 6, 8}));
    EXPECT_EQ(map.ClassOfInterval(5), 1);
    EXPECT_EQ(Rgb(map.GetIntervalColor(5)), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Pixels()[5], 1);
    EXPECT_EQ(map.InsertInterval(4), -1);   // already a breakpoint
    EXPECT_EQ(map.InsertInterval(77), -1);  // not a value of the map
    EXPECT_EQ(map.InsertInterval(9), 6);    // after the last breakpoint: appended

    ASSERT_TRUE(map.SetIntervalColor(5, 10, 20, 30));
    EXPECT_EQ(Rgb(map.GetIntervalColor(5)), (std::vector<int>{10, 20, 30}));

    // Deleting the second interval merges it into the first.
    EXPECT_EQ(map.DeleteInterval(2), 1);
    EXPECT_EQ(Starts(), (std::vector<int32_t>{0, 4, 5, 6, 8, 9}));
    EXPECT_EQ(Pixels()[3], 0);
    EXPECT_EQ(map.DeleteInterval(0), -1);  // the first interval stays
    EXPECT_EQ(map.DeleteInterval(9), 4);   // last one: the position before it
    EXPECT_EQ(map.GetIntervalCount(), 5);

    // Reset returns to the colour file: one class per value, default colours.
    ASSERT_TRUE(map.ResetColors());
    EXPECT_EQ(map.GetIntervalCount(), 10);
    EXPECT_EQ(Pixels()[5], 125);
    EXPECT_EQ(Rgb(map.GetIntervalColor(5)), Rgb(RainbowColor(125, 256)));
    EXPECT_FALSE(map.HasError());
}

TEST_F(ColorEdit, KeptEditsSurviveInTheColourFile) {
    Open();
    ASSERT_TRUE(map.SetIntervalColor(3, 1, 2, 3));
    ASSERT_TRUE(map.EndColorEdit(true));
    EXPECT_FALSE(map.IsColorEditing());
    EXPECT_EQ(map.GetHashTable().GetCount(), 0);
    ASSERT_TRUE(map.BeginColorEdit());
    EXPECT_EQ(Rgb(map.GetIntervalColor(3)), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(map.SetIntervalColor(3, 9, 9, 9));
    ASSERT_TRUE(map.ResetColors());  // back to the kept state, not to the load
    EXPECT_EQ(Rgb(map.GetIntervalColor(3)), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(map.EndColorEdit(false));
    EXPECT_EQ(map.InsertInterval(3), -1);  // no longer editing
}

TEST_F(ColorEdit, SavingTheDocumentKeepsTheClassification) {
    // Saving rewrites the colour file; after a load the table lives only in that file, so
    // the save must carry it over rather than lose it.
    Open();
    ASSERT_TRUE(map.SetIntervalColor(3, 1, 2, 3));
    ASSERT_TRUE(map.EndColorEdit(true));
    const auto kept = testing::ReadAll(map.m_strColorFile);
    ASSERT_TRUE(map.Serialize(true));
    EXPECT_EQ(testing::ReadAll(map.m_strColorFile), kept);
    EXPECT_EQ(map.GetHashTable().GetCount(), 0);
    EXPECT_FALSE(map.HasError());
    ASSERT_TRUE(map.BeginColorEdit());
    EXPECT_EQ(map.GetIntervalCount(), 10);
    EXPECT_EQ(Rgb(map.GetIntervalColor(3)), (std::vector<int>{1, 2, 3}));

    // While editing, the save writes the table being edited.
    int32_t n = 5;
    ASSERT_TRUE(map.SetClassCount(n));
    ASSERT_TRUE(map.Serialize(true));
    EXPECT_EQ(testing::U32(testing::ReadAll(map.m_strColorFile), 1028), 10u);
    EXPECT_EQ(testing::ReadAll(map.m_strColorFile)[1024 + 8 + 9 * 2 + 8], 51);
    EXPECT_TRUE(map.GetHashTable().IsBuilt());
}

TEST_F(ColorEdit, NoInsertBeyond256Intervals) {
    Open(300);
    ASSERT_EQ(map.GetIntervalCount(), 256);
    const int32_t inside = map.GetIntervalStart(0) + 1;  // 300 values: the first class holds 2
    EXPECT_EQ(map.InsertInterval(inside), -1);
}

TEST_F(ColorEdit, TruncatedColourFileEntersTheErrorState) {
    Open();
    ASSERT_TRUE(map.EndColorEdit(false));
    const auto size = std::filesystem::file_size(map.m_strColorFile);
    std::filesystem::resize_file(map.m_strColorFile, size - 3);
    const auto before = Pixels();
    EXPECT_FALSE(map.BeginColorEdit());
    EXPECT_TRUE(map.HasError());
    EXPECT_FALSE(map.IsColorEditing());
    EXPECT_EQ(map.GetHashTable().GetCount(), 0);
    EXPECT_EQ(Pixels(), before);  // the last good image is still shown

    // The error state is final: a whole colour file again changes nothing, and nothing is
    // written over it.
    std::filesystem::resize_file(map.m_strColorFile, size);
    const auto whole = testing::ReadAll(map.m_strColorFile);
    EXPECT_FALSE(map.BeginColorEdit());
    EXPECT_FALSE(map.IsColorEditing());
    EXPECT_FALSE(map.WriteColorFile(map.m_strColorFile, true, true));
    EXPECT_FALSE(map.Serialize(true));
    EXPECT_EQ(testing::ReadAll(map.m_strColorFile), whole);
}

}  // namespace
}  // namespace ostrel
