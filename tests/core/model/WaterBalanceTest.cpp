// The water books of one line worked out by hand: which row goes into which column, in which
// unit, what the fills count for, and which columns make up the residual; the column water of
// a soil record; and what a resumed run does with a waterbalance.csv of an earlier version.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "PrivateTempDir.h"
#include "model/WaterBalance.h"
#include "project/SentinelValues.h"

namespace ostrel {
namespace {

TEST(ColumnWater, UnsaturatedStoragePlusSaturatedPoresPlusWaterAboveTheSurface) {
    struct Case {
        float waterTable;
        double expected;  // m, for U 0.25, porosity 0.5, profile depth 2
    };
    const Case cases[] = {
        {-0.25f, 0.25 + 0.5 * 2.0 + 0.25},  // water standing above the surface
        {0.0f, 0.25 + 0.5 * 2.0},           // saturated to the surface
        {0.5f, 0.25 + 0.5 * 1.5},
        {2.0f, 0.25},                       // at the bottom of the profile
        {3.0f, 0.25},                       // below it: no saturated zone
    };
    for (const Case& c : cases) {
        SoilState soil{};
        soil.unsatStorage = 0.25f;
        soil.maxDepthZ = 2.0f;
        soil.waterTable = c.waterTable;
        EXPECT_DOUBLE_EQ(ColumnWater(soil, 0.5f), c.expected) << "z = " << c.waterTable;
    }
}

// Three pixels: an ordinary active one, an inactive one whose rows hold values that must not
// count, and an active one on an elevation void (climate fill, lateral-flow fills).
struct BookLine {
    static constexpr int kPixels = 3;
    ProjectSettings settings{};
    uint8_t landCover[kPixels] = {4, 4, 2};
    uint8_t mask[kPixels] = {1, 0, 99};
    uint8_t texture[kPixels] = {50, 50, 10};
    int16_t climate[kClimateRows][kPixels] = {};
    float canopyWater[kCanopyWaterRasterFields][kPixels] = {};
    float sweBefore[kPixels] = {0.010f, 5.0f, 0.0f};
    float swe[kPixels] = {0.012f, 9.0f, 0.0f};
    float interceptionSublimation[kPixels] = {0.05f, 7.0f, 0.0f};
    float snowSublimation[kPixels] = {0.1f, 7.0f, 0.0f};
    float out[kSoilOutRows][kPixels] = {};
    float unmetDemand[kPixels] = {0.0005f, 1.0f, 0.0f};
    float lateralToActive[kPixels] = {0.003f, 1.0f, 0.0f};
    SoilState before[kPixels]{};
    SoilState after[kPixels]{};

    BookLine() {
        settings.lines = 1;
        settings.pixels = kPixels;
        settings.horzResolution = 30;
        settings.vertResolution = 30;
        settings.soilTextures[TextureClassRow(50)].porosity = 0.5;
        settings.soilTextures[TextureClassRow(10)].porosity = 0.4;
        climate[kPrecip][0] = 52;  // 5.2 mm
        climate[kPrecip][1] = 500;
        climate[kPrecip][2] = kClimateNoData;
        // Canopy_Evap, TranspUnsat, TranspSat, Intercepted, LitterEvap, MossTransp, SoilEvap.
        const float fluxes[7] = {0.4f, 1.0f, 0.5f, 3.0f, 0.3f, 0.0f, 0.2f};
        for (int k = 0; k < 7; ++k) {
            canopyWater[k][0] = fluxes[k];
            canopyWater[k][1] = 50.0f;
        }
        out[kRunoffRow][0] = 0.001f;
        out[kBaseflowRow][0] = -0.002f;
        out[kInflowRow][0] = 900.0f * 0.001f;  // m3 over a 30 m x 30 m pixel: 1 mm
        out[kRunoffRow][1] = 9.0f;
        out[kBaseflowRow][1] = 9.0f;
        out[kBaseflowRow][2] = kBaseflowFill;
        out[kInflowRow][2] = kInactiveSoilFill;
        for (SoilState* s : {before, after})
            for (int i = 0; i < kPixels; ++i) {
                s[i].maxDepthZ = 2.0f;
                s[i].waterTable = 0.5f;
                s[i].unsatStorage = 0.25f;
            }
        after[0].unsatStorage = 0.2578125f;  // + 7.8125 mm
        after[0].waterTable = 0.484375f;     // 15.625 mm higher: 7.8125 mm at porosity 0.5
        after[0].satDeficit = 0.001953125f;
        after[0].pondWater = 0.001f;
        after[1].unsatStorage = 9.0f;
    }

    WaterBalanceDay Book() {
        WaterBalance books;
        books.Allocate(settings);
        CanopyLineView canopy{};
        canopy.landCover = landCover;
        canopy.mask = mask;
        canopy.texture = texture;
        for (int k = 0; k < kClimateRows; ++k) canopy.climate[k] = climate[k];
        for (int k = 0; k < kCanopyWaterRasterFields; ++k) canopy.canopyWater[k] = canopyWater[k];
        canopy.snowBefore[kSnowSwe] = sweBefore;
        canopy.snow[kSnowSwe] = swe;
        books.AddCanopyLine(0, kPixels, canopy,
                            CanopyBookRows{interceptionSublimation, snowSublimation});
        SoilLineView soil{};
        soil.landCover = landCover;
        soil.mask = mask;
        soil.texture = texture;
        for (int k = 0; k < kSoilOutRows; ++k) soil.out[k] = out[k];
        books.AddSoilLine(0, kPixels, soil, before, after,
                          SoilBookRows{unmetDemand, lateralToActive});
        books.CloseDay(170);
        return books.Days().back();
    }
};

TEST(WaterBalance, ALineOfPixelsInEveryColumn) {
    BookLine line;
    const WaterBalanceDay day = line.Book();
    EXPECT_EQ(day.day, 170);
    EXPECT_EQ(day.pixels, 2);
    // Basin means over the two active pixels, in mm; the second adds nothing but its count.
    struct Expected {
        WaterTerm term;
        double sum;
    };
    const Expected expected[] = {
        {kWbPrecipitation, 5.2},  // the -9999 fill is no precipitation
        {kWbBaseFlow, -2.0},      // the -777 fill is no base flow
        {kWbInterceptionEvaporation, 0.4},
        {kWbInterceptionSublimation, 0.05},
        {kWbSnowSublimation, 0.1},
        {kWbTranspirationUnsat, 1.0},
        {kWbTranspirationSat, 0.5},
        {kWbUnderstoryTranspiration, 0.3},
        {kWbMossTranspiration, 0.0},
        {kWbSoilEvaporation, 0.2},
        {kWbSurfaceRunoff, 1.0},
        {kWbDeltaSwe, 2.0},
        {kWbDeltaPond, 1.0},
        {kWbDeltaColumnWater, 7.8125 + 7.8125},
        {kWbDeltaUnsat, 7.8125},
        {kWbDeltaSatDeficit, 1.953125},
        {kWbLateralInternalLoss, 3.0 - 1.0},  // outflow towards active cells, less inflow
        {kWbUnmetDemand, 0.5},
        // 5.2 - 2 - (0.4 + 0.05 + 0.1 + 1 + 0.5 + 0.3 + 0.2 - 0.5) - 1 - 2 - 1 - 15.625: the
        // losses count only what the soil could give; the information columns (unsaturated
        // storage, deficit, lateral loss) stay out of it.
        {kWbResidual, -18.475},
    };
    // float32 rows: a few 1e-7 mm off the decimal figures.
    for (const Expected& e : expected)
        EXPECT_NEAR(day.mean[e.term], e.sum / 2.0, 1e-5) << kWaterTermNames[e.term];
}

// A file written before the sublimation, column water, lateral loss and unmet demand columns.
constexpr const char* kEarlierHeader =
    "day,pixels,precipitation,interception_evaporation,transpiration_unsaturated,"
    "transpiration_saturated,understory_transpiration,moss_transpiration,soil_evaporation,"
    "surface_runoff,base_flow,delta_swe,delta_pond,delta_unsaturated_storage,"
    "delta_saturation_deficit,residual";

TEST(WaterBalanceFile, AResumedRunKeepsItsOwnEarlierRowsAndSaysWhenItCannot) {
    const auto dir = testing::TestTempDir("wb_resume");
    ProjectSettings settings{};
    ASSERT_TRUE(SetPathField(settings.outputDir, dir.string()));
    std::vector<WaterBalanceDay> earlier(3), resumed(2);
    for (int k = 0; k < 3; ++k) earlier[k].day = 10 + k;
    for (int k = 0; k < 2; ++k) resumed[k].day = 12 + k;
    auto read = [&] {
        std::ifstream in(WaterBalancePath(settings));
        return ReadWaterBalanceCsv(in);
    };

    // This version's file: the days before the resumed one stay.
    bool lost = false;
    ASSERT_FALSE(WriteWaterBalanceFile(settings, earlier, 0, &lost));
    ASSERT_FALSE(WriteWaterBalanceFile(settings, resumed, 12, &lost));
    EXPECT_FALSE(lost);
    auto rows = read();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ(rows->front().day, 10);
    EXPECT_EQ(rows->back().day, 13);

    // An earlier version's file cannot be read as this one's: refused, and the rewrite says
    // that its rows are gone.
    {
        std::ofstream old(WaterBalancePath(settings));
        old << kEarlierHeader << "\n10,2,1,0,0,0,0,0,0,0,0,0,0,0,0,1\n";
    }
    {
        std::ifstream in(WaterBalancePath(settings));
        EXPECT_FALSE(ReadWaterBalanceCsv(in));
    }
    ASSERT_FALSE(WriteWaterBalanceFile(settings, resumed, 12, &lost));
    EXPECT_TRUE(lost);
    rows = read();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->front().day, 12);
}

}  // namespace
}  // namespace ostrel
