#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "processes/SoilTemperature.h"
#include "common/FloatTolerance.h"

using ostrel::testing::IsClose;

namespace ostrel {
namespace {

// The rows the soil temperature step reads, over `pixels` pixels.
SoilLine LineOf(int pixels, SoilState* soil, const float* snowDepth, const uint8_t* landCover,
                const uint8_t* mask, const int16_t* tmax) {
    return SoilLine{.range = {0, pixels},
                    .soil = soil,
                    .mask = mask,
                    .landCover = landCover,
                    .tmaxTenths = tmax,
                    .snowDepthBefore = snowDepth};
}

struct BoundaryCase {
    int code;
    float tm;
    double expected;
};

TEST(SoilTemperature, SurfaceBoundaryByLandCover) {
    SurfaceOffsetMemo offsetMemo;
    const BoundaryCase cases[] = {
        {4, 0.0f, 0.6248669},   // k = 2.5, every code without its own offset
        {1, 0.0f, 0.7031960},   // k = 3.0
        {9, 0.0f, 0.6248669},
        {4, 40.0f, 33.9048669},  // the cubic term lowers a hot day by 5.12
        {2, 40.0f, 34.17},       // k = 4.5: ln(5.5) / ln(5.5) = 1
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsClose(SurfaceBoundaryTemperature(c.tm, c.code, offsetMemo), c.expected, 0.0, 1e-6))
            << "code " << c.code << " Tm " << c.tm;
    }
}

TEST(SoilTemperature, SolverMatchesAHandSolvedSystem) {
    // 2x + y = 3, x + 3y + z = 9.5, y + 2z = 8  ->  x = 0.5, y = 2, z = 3; on rows 1..3 of 5.
    const double sub[5] = {99, 99, 1, 1, 99};
    const double diag[5] = {99, 2, 3, 2, 99};
    const double super[5] = {99, 1, 1, 99, 99};
    const double rhs[5] = {99, 3, 9.5, 8, 99};
    double x[5] = {-1, -1, -1, -1, -1};
    SolveTridiagonal(1, 3, sub, diag, super, rhs, x);
    EXPECT_DOUBLE_EQ(x[0], -1);
    EXPECT_TRUE(IsClose(x[1], 0.5, 0.0, 1e-12));
    EXPECT_TRUE(IsClose(x[2], 2.0, 0.0, 1e-12));
    EXPECT_TRUE(IsClose(x[3], 3.0, 0.0, 1e-12));
    EXPECT_DOUBLE_EQ(x[4], -1);
}

TEST(SoilTemperature, SingleLayerSystemByHand) {
    // One layer between both boundaries: T' = (C T + F K0 Ts + F K1 Tb) / (C + F (K0 + K1)),
    // K0 = 2 lambda / dz, K1 = 1 / (0.5 dz / lambda + 0.5 (3 Z - dz) / lambda), F = 86400 / dz.
    const double c[1] = {2e6}, lambda[1] = {1.2}, dz[1] = {0.3}, t[1] = {4.0};
    double tNew[1] = {0};
    BuildHeatSystem(0, 0, 1.5, -1.0, 10.0, c, lambda, dz, t, tNew);
    EXPECT_TRUE(IsClose(tNew[0], 6.928930366116296, 0.0, 1e-12));
}

TEST(SoilTemperature, ColdProfileWarmsFromTheTopUnderThinnerSnowLayer) {
    SurfaceOffsetMemo offsetMemo;
    // All layers at 0, Tm = 0, code 4. Reference profiles from a dense elimination of the same
    // system, for a bare top layer (snow 0 and snow 0.02, which does not exceed the threshold)
    // and a 0.03 m snow layer.
    const std::array<float, 6> bare = {0.49379906f, 0.36385444f, 0.29788876f,
                                       0.19076502f, 0.05957973f, 0.00363331f};
    const std::array<float, 6> snow = {0.54024184f, 0.43411738f, 0.35541323f,
                                       0.22760315f, 0.07108511f, 0.00433576f};
    std::vector<SoilState> row(3, SoilState{});
    const float snowDepth[3] = {0.0f, 0.02f, 0.03f};
    const uint8_t landCover[3] = {4, 4, 4};
    const uint8_t mask[3] = {1, 99, 1};
    const int16_t tmax[3] = {0, 0, 0};
    ComputeSoilTemperature(LineOf(3, row.data(), snowDepth, landCover, mask, tmax), offsetMemo);

    for (int p = 0; p < 3; ++p) {
        const auto& expected = p == 2 ? snow : bare;
        for (int i = 0; i < kSoilLayers; ++i) {
            EXPECT_TRUE(IsClose(row[p].soilTemp[i], expected[i], 0.0, 2e-7)) << "pixel " << p << " layer " << i;
            if (i > 0) {
                EXPECT_LT(row[p].soilTemp[i], row[p].soilTemp[i - 1]);
            }
        }
        EXPECT_GT(row[p].soilTemp[5], 0.0f);
        EXPECT_EQ(row[p].surfaceTemp, row[p].soilTemp[1]);
    }
}

// A month under deep snow: the snow layer pushes the lower boundary (3 Z below the top of the
// column) up into the last soil layer. Up to 3.65 m of snow the conductance to the boundary is
// that of the formula and stays positive; deeper, the boundary sits at the last layer's lower
// face. Every layer stays between the boundaries and its start value, as an implicit step must.
TEST(SoilTemperature, DeepSnowKeepsTheStepStable) {
    SurfaceOffsetMemo offsetMemo;
    const float snowDepth[] = {3.0f, 3.64f, 3.7f, 4.0f, 5.0f, 8.0f};
    constexpr int n = sizeof snowDepth / sizeof snowDepth[0];
    std::vector<SoilState> row(n, SoilState{});
    for (auto& s : row) {
        for (float& t : s.soilTemp) t = 2.0f;
    }
    const std::vector<uint8_t> landCover(n, 4), mask(n, 1);
    const std::vector<int16_t> tmax(n, -50);
    const double boundary = SurfaceBoundaryTemperature(-5.0f, 4, offsetMemo);
    for (int day = 0; day < 30; ++day) {
        ComputeSoilTemperature(
            LineOf(n, row.data(), snowDepth, landCover.data(), mask.data(), tmax.data()),
            offsetMemo);
    }
    for (int p = 0; p < n; ++p) {
        for (float t : row[p].soilTemp) {
            EXPECT_GE(t, boundary) << "snow " << snowDepth[p];
            EXPECT_LE(t, 2.0f) << "snow " << snowDepth[p];
        }
    }
}

TEST(SoilTemperature, InactivePixelsAndClimateFill) {
    SurfaceOffsetMemo offsetMemo;
    std::vector<SoilState> row(4, SoilState{});
    for (auto& s : row) {
        for (float& t : s.soilTemp) t = 5.0f;
    }
    const float snowDepth[4] = {0, 0, 0, 0};
    const uint8_t landCover[4] = {0, 4, 4, 4};
    const uint8_t mask[4] = {99, 0, 99, 99};
    const int16_t tmax[4] = {100, 100, -9999, 0};
    ComputeSoilTemperature(LineOf(4, row.data(), snowDepth, landCover, mask, tmax), offsetMemo);

    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(row[p].surfaceTemp, -999.0f);
        for (float t : row[p].soilTemp) EXPECT_EQ(t, -999.0f);
    }
    // The -9999 fill of an elevation void is taken as 0 degrees C.
    for (int i = 0; i < kSoilLayers; ++i) EXPECT_EQ(row[2].soilTemp[i], row[3].soilTemp[i]);
    EXPECT_LT(row[2].soilTemp[0], 5.0f);
}

}  // namespace
}  // namespace ostrel
