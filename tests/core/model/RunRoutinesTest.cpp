// The small per-line routines of the model run: decoding, packing, the initial soil state and
// the texture ids derived from the soil composition.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "model/InitialSoilState.h"
#include "processes/LineWindow.h"
#include "processes/Pedotransfer.h"
#include "model/PixelRecordPacking.h"

namespace ostrel {
namespace {

// Both pixels start with marker values, 2.5 in the flux fields and 3.5 in the soil-derived ones.
// After ClearCanopyState(1, row), a 0 shows a cleared field and a kept marker shows one left
// alone; pixel 0 must keep its markers.
TEST(RunRoutines, ClearCanopyStateClearsFluxFieldsOnly) {
    CanopyState row[2];
    for (auto& r : row) {
        r.gpp = r.npp = r.ra = r.rh = r.transpiration = r.snowSwe = 2.5;
        r.waterTable = r.pondWater = r.nitrogen = r.biomass[3] = 3.5;
    }
    ClearCanopyState(1, row);
    for (double v : {row[1].gpp, row[1].npp, row[1].ra, row[1].rh, row[1].transpiration,
                     row[1].snowSwe})
        EXPECT_EQ(v, 0.0);
    // What comes from the soil state is left for the driver to load.
    for (double v : {row[1].waterTable, row[1].pondWater, row[1].nitrogen, row[1].biomass[3]})
        EXPECT_EQ(v, 3.5);
    EXPECT_EQ(row[0].gpp, 2.5) << "another pixel";
}

// Bytes from 1 to 189 decode as tenths (45 gives 4.5, 189 gives 18.9). Byte 0 and every byte from
// 190 up decode to the floor value 0.01, not to a tenth.
TEST(RunRoutines, DecodeLaiTreatsZeroAndOutOfRangeAsMinimal) {
    const uint8_t bytes[] = {0, 1, 45, 189, 190, 200, 255};
    const double expected[] = {0.01, 0.1, 4.5, 18.9, 0.01, 0.01, 0.01};
    double out[7];
    DecodeLaiLine(7, bytes, out);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], expected[i]) << "byte " << int(bytes[i]);
}

// Inputs are tenths, so 187 decodes to 18.7. Pixel 1 has a negative direct radiation (-1), and
// every one of its seven outputs is expected to be zero, not only the radiation. Pixel 2 shows
// that 0 radiation is kept as a value and that -9999 temperatures are divided like any other
// (-999.9).
TEST(RunRoutines, DecodeClimateDividesTenthsAndZeroesNegativeRadiation) {
    const int16_t radR[] = {2505, -1, 0};
    const int16_t radF[] = {1003, 800, 7};
    const int16_t ti[] = {-52, 30, -9999};
    const int16_t tm[] = {187, 250, -9999};
    const int16_t prec[] = {33, 40, 0};
    const int16_t dew[] = {-11, 12, 5};
    const int16_t wind[] = {25, 30, 1};
    DailyClimate out[3] = {};
    DecodeClimateLine(3, radR, radF, ti, tm, prec, dew, wind, out);
    EXPECT_EQ(out[0].tmax, 187 / 10.0);
    EXPECT_EQ(out[0].tmin, -52 / 10.0);
    EXPECT_EQ(out[0].wind, 25 / 10.0);
    EXPECT_EQ(out[0].dewPoint, -11 / 10.0);
    EXPECT_EQ(out[0].directRad, 2505 / 10.0);
    EXPECT_EQ(out[0].diffuseRad, 1003 / 10.0);
    EXPECT_EQ(out[0].precip, 33 / 10.0);
    const DailyClimate& none = out[1];
    for (double v : {none.tmax, none.tmin, none.wind, none.dewPoint, none.directRad,
                     none.diffuseRad, none.precip})
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(out[2].directRad, 0.0);  // zero radiation is a value, not a void
    EXPECT_EQ(out[2].tmax, -999.9);
}

// Seven pixels, so the packing runs over one group of four and then three single pixels. The cells
// where (k + i) % 7 == 0 carry -0, NaN, infinity, a denormal, -99 and a tiny value, so no bit
// pattern is lost in either direction.
TEST(RunRoutines, SoilStatePackUnpackRoundTripIsBitExact) {
    constexpr int n = 7;  // a group of four pixels and three more
    std::vector<std::vector<float>> rows(kSoilStateFields, std::vector<float>(n));
    const float specials[] = {-0.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::denorm_min(), -99.0f, 1e-30f};
    for (int k = 0; k < kSoilStateFields; ++k)
        for (int i = 0; i < n; ++i)
            rows[k][i] = (k + i) % 7 == 0 ? specials[i % 6] : k * 100.0f + i + 0.1f;
    // Input is one row per field (field-major). The packed records are one struct per pixel, so
    // packing is a transpose.
    const float* in[kSoilStateFields];
    for (int k = 0; k < kSoilStateFields; ++k) in[k] = rows[k].data();
    std::vector<SoilState> records(n);
    PackSoilStateLines(n, in, records.data());
    // These three checks fix the field order: field 24 is nitrogen, field 42 is soilTemp[5] and
    // field 3 is ksHoriz.
    EXPECT_EQ(records[1].nitrogen, rows[24][1]);
    EXPECT_EQ(records[2].soilTemp[5], rows[42][2]);
    EXPECT_EQ(records[3].ksHoriz, rows[3][3]);
    // The comparison uses memcmp, not EXPECT_EQ, because NaN never compares equal and -0 equals
    // +0, and either would hide a changed bit.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < kSoilStateFields; ++k)
            EXPECT_EQ(std::memcmp(&SoilStateFields(records[i])[k], &rows[k][i], sizeof(float)), 0)
                << "pixel " << i << " field " << k;

    std::vector<std::vector<float>> back(kSoilStateFields, std::vector<float>(n));
    float* outRows[kSoilStateFields];
    for (int k = 0; k < kSoilStateFields; ++k) outRows[k] = back[k].data();
    UnpackSoilStateLine(n, records.data(), outRows);
    for (int k = 0; k < kSoilStateFields; ++k)
        EXPECT_EQ(std::memcmp(rows[k].data(), back[k].data(), n * sizeof(float)), 0) << "field " << k;
}

// Each input value is field*10 + pixel, so a packed value tells where it came from. For example,
// pixel 1's groundEvap of 61 comes from field 6, and conductanceOut of 71 comes from field 7.
TEST(RunRoutines, CanopyWaterPackUsesFieldsOneToSevenAndNine) {
    constexpr int n = 2;
    float rows[kCanopyWaterRasterFields][n];
    for (int j = 0; j < kCanopyWaterRasterFields; ++j)
        for (int i = 0; i < n; ++i) rows[j][i] = j * 10.0f + i;
    const float* in[kCanopyWaterRasterFields];
    for (int j = 0; j < kCanopyWaterRasterFields; ++j) in[j] = rows[j];
    CanopyWaterFluxes rec[n];
    // Records are prefilled with -5, so a field the packing does not write would keep -5.
    for (auto& r : rec) r = UniformCanopyWater(-5.0f);
    PackCanopyWaterLine(n, in, rec);
    EXPECT_EQ(rec[1].interceptedEvap, 1.0f);
    EXPECT_EQ(rec[1].groundEvap, 61.0f);
    EXPECT_EQ(rec[1].conductanceOut, 71.0f);

    // The soil phase refills all but the conductance.
    in[7] = nullptr;
    // With field 7's row pointer null, repacking must leave conductanceOut as it was (42) while it
    // refills the other fields.
    rec[0].conductanceOut = 42.0f;
    PackCanopyWaterLine(n, in, rec);
    EXPECT_EQ(rec[0].conductanceOut, 42.0f);

    float back[kCanopyWaterRasterFields][n];
    float* out[kCanopyWaterRasterFields];
    for (int j = 0; j < kCanopyWaterRasterFields; ++j) out[j] = back[j];
    // Resetting conductanceOut to 70, its packed value rows[7][0], makes the unpacked rows match
    // the whole original array byte for byte.
    rec[0].conductanceOut = 70.0f;
    UnpackCanopyWaterLine(n, rec, out);
    EXPECT_EQ(std::memcmp(rows, back, sizeof rows), 0);
}

// Three distinct values per struct expose any swap in the order of the output pointers.
TEST(RunRoutines, EnergyAndSnowUnpackKeepTheirFieldOrder) {
    const EnergyFluxes e[1] = {{1.0f, 2.0f, 3.0f}};
    const SnowState sn[1] = {{4.0f, 5.0f, 6.0f}};
    float a, b, c;
    UnpackEnergyLine(1, e, &a, &b, &c);
    EXPECT_EQ(a, 1.0f); EXPECT_EQ(b, 2.0f); EXPECT_EQ(c, 3.0f);
    UnpackSnowLine(1, sn, &a, &b, &c);
    EXPECT_EQ(a, 4.0f); EXPECT_EQ(b, 5.0f); EXPECT_EQ(c, 6.0f);
}

// For ids 10 to 120 the row is id / 10 - 1, so 19 gives 0, 55 gives 4 and 120 gives 11. Ids below
// 10 and above 120 fall back to row 1.
TEST(RunRoutines, TextureClassRow) {
    const struct { int id; int row; } cases[] = {
        {0, 1}, {1, 1}, {9, 1}, {10, 0}, {19, 0}, {20, 1}, {55, 4}, {120, 11}, {121, 1}, {255, 1}};
    for (const auto& c : cases) EXPECT_EQ(TextureClassRow(uint8_t(c.id)), c.row) << "id " << c.id;
}

TEST(RunRoutines, LineLatitudeStepsDownFromTheUpperCorner) {
    RunGrid grid{};
    grid.lines = 4;
    grid.ulLatitude = 46.0f;
    grid.lrLatitude = 45.9f;
    // The float corner 45.9f is 45.900001525878906; one step is a quarter of the difference.
    // The first line is already one step down; the values are doubles, not float-rounded.
    EXPECT_EQ(LineLatitude(grid, 0), 45.9750003814697265625);
    EXPECT_EQ(LineLatitude(grid, 2), 45.9250011444091796875);
    EXPECT_EQ(LineLatitude(grid, 3), double(45.9f));  // the last line lies on the lower corner
}

// The head is dem - waterTable only when 0 < dem < 2000 and -10 < waterTable < 10. It is also
// capped at dem, so water above the ground never raises the head. For example, 500 and 9.5 give
// 490.5, while 500 and 10 keep 500.
TEST(RunRoutines, HeadElevationLowersPlausibleCellsOnly) {
    const struct { float dem, waterTable, head; } cases[] = {
        {500.0f, 0.5f, 499.5f},
        {500.0f, -0.5f, 500.0f},  // water above the ground: the head stays at the ground
        {0.0f, 0.5f, 0.0f},       // the bounds are strict
        {2000.0f, 0.5f, 2000.0f},
        {1999.0f, 0.5f, 1998.5f},
        {500.0f, 10.0f, 500.0f},
        {500.0f, -10.0f, 500.0f},
        {500.0f, 9.5f, 490.5f},
        {9999.0f, 0.5f, 9999.0f},  // no-data elevation
        {-5.0f, 0.5f, -5.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeadElevation(c.dem, c.waterTable), c.head) << c.dem << " / " << c.waterTable;
}

// ---- initial soil state

struct InitLine {
    static constexpr int n = 1;
    RunGrid grid{1, 1, 1, n, 30, 30, 1000, 45.f, -120.f, 44.f, -119.f};
    // Texture row k has id (k + 1) * 10, so id 50 matches row 4, and each row's fields are
    // distinct, so the test can tell which row was read.
    SoilTextureRow table[kSoilTextureRows]{};
    uint8_t texture[n] = {50};
    float waterTable[n] = {0.5f};
    float soilTemp[n] = {7.5f};
    float carbon[kSoilCarbonPools][n];
    float biomass[kBiomassPools][n];
    float soilDepth[n] = {1.2f};
    // A nonzero mask marks the pixel as inside the area; mask 0 selects the fallback state.
    uint8_t mask[n] = {99};
    WaterModel water = WaterModel::Described;
    SoilState out[n];

    InitLine() {
        for (int k = 0; k < kSoilTextureRows; ++k) {
            SoilTextureRow& r = table[k];
            r.textureId = (k + 1) * 10;
            r.k0DecayRate = 1.0 + k;
            r.soilB = 2.0 + k;
            r.suctionHead = 3.0 + k;
            r.ksVertical = 4.0 + k;
            r.ksHorizontal = 5.0 + k;
            r.soilDepth = 0.7 + k;
            r.fieldCapacity = 0.1 + 0.01 * k;
            r.porosity = 0.4 + 0.01 * k;
        }
        // Pool values are 0.1, 0.2, ... for carbon and 2, 4, 6, ... for biomass, so biomass[3] is
        // 8.
        for (int c = 0; c < kSoilCarbonPools; ++c) carbon[c][0] = 0.1f * (c + 1);
        for (int b = 0; b < kBiomassPools; ++b) biomass[b][0] = 2.0f * (b + 1);
    }
    // Builds one pointer per carbon and biomass pool, each pointing at that pool's one-pixel row,
    // then initialises the single pixel and returns it.
    const SoilState& Run() {
        const float* c[kSoilCarbonPools];
        const float* b[kBiomassPools];
        for (int k = 0; k < kSoilCarbonPools; ++k) c[k] = carbon[k];
        for (int k = 0; k < kBiomassPools; ++k) b[k] = biomass[k];
        InitSoilStateLine(grid, texture, waterTable, soilTemp, c, b, soilDepth, table, mask, out,
                          water);
        return out[0];
    }
};

TEST(InitialSoilState, MatchedTextureTakesRowAndRasters) {
    InitLine t;
    const SoilState& s = t.Run();
    const SoilTextureRow& row = t.table[4];  // id 50
    EXPECT_EQ(s.k0DecayM, float(row.k0DecayRate));
    EXPECT_EQ(s.soilB, float(row.soilB));
    EXPECT_EQ(s.satSuction, float(row.suctionHead));
    EXPECT_EQ(s.ksVert, float(row.ksVertical));
    EXPECT_EQ(s.ksHoriz, float(row.ksHorizontal));
    // The profile depth comes from the soil depth raster (1.2), not from the table row.
    EXPECT_EQ(s.maxDepthZ, 1.2f);
    EXPECT_EQ(s.waterTable, 0.5f);
    EXPECT_EQ(s.surfaceTemp, 7.5f);
    EXPECT_EQ(s.soilCarbon[8], t.carbon[8][0]);
    EXPECT_EQ(s.biomass[3], 8.0f);
    EXPECT_EQ(s.nitrogen, 0.013f);
    // C:N ratios in the order cd, ssd, smd, fsd, fmd, sm, m, s, p, w, fr, l.
    const float cn[12] = {180.26f, 65.32f, 15.32f, 30.32f, 15.32f, 12.0f,
                          12.0f,   38.74f, 30.32f, 100.32f, 56.32f, 56.32f};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(s.cnRatio[k], cn[k]) << "ratio " << k;
    EXPECT_EQ(s.soilTemp[5], 0.0f);
    // z = min(1.2, 0.5): storage at field capacity, the rest of the pore space is deficit.
    const float unsat = float(row.fieldCapacity * 0.5f);
    EXPECT_EQ(s.unsatStorage, unsat);
    EXPECT_EQ(s.satDeficit, float(std::min(row.porosity, 1.0) * 0.5f - unsat));
}

// Depths of -9999 and below count as no data and take row 4's table depth of 4.7 m.
TEST(InitialSoilState, SoilDepthNoDataTakesTableDepth) {
    for (float depth : {-9999.0f, -20000.0f}) {
        InitLine t;
        t.soilDepth[0] = depth;
        EXPECT_EQ(t.Run().maxDepthZ, float(t.table[4].soilDepth)) << depth;
    }
    InitLine t;
    t.soilDepth[0] = -9998.0f;  // above the no-data bound: taken as given
    const SoilState& s = t.Run();
    EXPECT_EQ(s.maxDepthZ, -9998.0f);
    EXPECT_EQ(s.satDeficit, -9998.0f);  // z <= 0: deficit := z, no storage
    EXPECT_EQ(s.unsatStorage, 0.0f);
}

// Both variants expect the same fallback: mask 0, or a water table deeper than -10. Its parameters
// come from table row 3, its storage from row 1's field capacity, and it uses fixed values for the
// deficit (0.2), the water table (1), the depth (2), nitrogen and the surface temperature.
TEST(InitialSoilState, FallbackForMaskZeroOrDeepWaterTable) {
    for (int variant = 0; variant < 2; ++variant) {
        InitLine t;
        t.texture[0] = 0;  // class row 1
        if (variant == 0) t.mask[0] = 0; else t.waterTable[0] = -10.5f;
        const SoilState& s = t.Run();
        EXPECT_EQ(s.k0DecayM, float(t.table[3].k0DecayRate));
        EXPECT_EQ(s.ksHoriz, float(t.table[3].ksHorizontal));
        EXPECT_EQ(s.satDeficit, 0.2f);
        EXPECT_EQ(s.waterTable, 1.0f);
        EXPECT_EQ(s.maxDepthZ, 2.0f);
        EXPECT_EQ(s.unsatStorage, float(1.0f * t.table[1].fieldCapacity));
        EXPECT_EQ(s.nitrogen, 0.0f);
        EXPECT_EQ(s.surfaceTemp, 0.0f);
    }
    InitLine t;
    t.waterTable[0] = -10.0f;  // exactly -10 is still a water table
    EXPECT_EQ(t.Run().waterTable, -10.0f);
}

// Conserving caps the water table at the profile depth; described keeps the raster value. Either
// way, z = min(depth, water table) sets the storage and the deficit.
TEST(InitialSoilState, ConservingWaterTableStaysWithinTheProfile) {
    // Profile depth 1.2 m from the raster, 4.7 m from the table row when the raster has no
    // value. The storage and deficit come from the part above min(depth, water table) in
    // both models.
    const struct {
        const char* what;
        float waterTable, soilDepth;
        float described, conserving, z;
    } cases[] = {
        {"below the profile", 2.5f, 1.2f, 2.5f, 1.2f, 1.2f},
        {"at the bottom", 1.2f, 1.2f, 1.2f, 1.2f, 1.2f},
        {"within the profile", 0.5f, 1.2f, 0.5f, 0.5f, 0.5f},
        {"above the surface", -0.3f, 1.2f, -0.3f, -0.3f, -0.3f},
        {"below the table row's depth", 5.0f, -9999.0f, 5.0f, 4.7f, 4.7f},
    };
    for (const auto& c : cases) {
        for (const WaterModel water : {WaterModel::Described, WaterModel::Conserving}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << WaterModelName(water));
            InitLine t;
            t.water = water;
            t.waterTable[0] = c.waterTable;
            t.soilDepth[0] = c.soilDepth;
            const SoilState& s = t.Run();
            EXPECT_EQ(s.waterTable, water == WaterModel::Conserving ? c.conserving : c.described);
            const SoilTextureRow& row = t.table[4];
            // When z <= 0 there is no unsaturated storage and the deficit is z itself, so a water
            // table 0.3 m above the surface gives a deficit of -0.3.
            const float unsat = c.z > 0.0f ? float(row.fieldCapacity * c.z) : 0.0f;
            EXPECT_EQ(s.unsatStorage, unsat);
            EXPECT_EQ(s.satDeficit,
                      c.z > 0.0f ? float(std::min(row.porosity, 1.0) * c.z - unsat) : c.z);
        }
    }
}

// Id 55 maps to class row 4, yet no table row has textureId 55. All fields stay zero, which shows
// the lookup matches textureId exactly and does not use the class row.
TEST(InitialSoilState, UnmatchedTextureLeavesZeros) {
    InitLine t;
    t.texture[0] = 55;
    const SoilState& s = t.Run();
    for (int k = 0; k < kSoilStateFields; ++k) EXPECT_EQ(SoilStateFields(s)[k], 0.0f) << "field " << k;
}

// Rows 4 and 7 both carry id 50, and row 7's values are expected, so the scan keeps the last
// match.
TEST(InitialSoilState, LastMatchingTableRowWins) {
    InitLine t;
    t.table[7].textureId = 50;
    EXPECT_EQ(t.Run().soilB, float(t.table[7].soilB));
}

// Depth = SWE * 1000 / density: 0.05 m at 250 gives 0.2 m. A density of zero or below gives 0
// instead of dividing.
TEST(InitialSoilState, SnowDepthFromSweAndDensity) {
    EXPECT_EQ(InitialSnowDepth(0.05f, 250.0f), float(double(0.05f) * 1000.0 / 250.0f));
    EXPECT_EQ(InitialSnowDepth(0.05f, 0.0f), 0.0f);
    EXPECT_EQ(InitialSnowDepth(0.05f, -3.0f), 0.0f);
}

// ---- texture ids from composition

TEST(Pedotransfer, TriangleClassesAndSpecialCases) {
    // Organic matter of 20 or more overrides the triangle and gives organic, while 19.99 stays
    // loam. Inputs summing to about 1 are scaled to percentages. Negative, NaN or all-zero mineral
    // parts give kTextureNone.
    const struct { float sand, silt, clay, om; int id; } cases[] = {
        {92, 5, 3, 1, kTextureSand},
        {82, 12, 6, 1, kTextureLoamySand},
        {65, 25, 10, 1, kTextureSandyLoam},
        {60, 37, 3, 1, kTextureSandyLoam},
        {40, 40, 20, 1, kTextureLoam},
        {20, 65, 15, 1, kTextureSiltLoam},
        {5, 88, 7, 1, kTextureSiltLoam},  // silt shares the silt loam id
        {60, 13, 27, 1, kTextureSandyClayLoam},
        {32, 34, 34, 1, kTextureClayLoam},
        {10, 56, 34, 1, kTextureSiltyClayLoam},
        {52, 6, 42, 1, kTextureSandyClay},
        {6, 47, 47, 1, kTextureSiltyClay},
        {20, 20, 60, 1, kTextureClay},
        {40, 40, 20, 20, kTextureOrganic},
        {40, 40, 20, 19.99f, kTextureLoam},
        {0.4f, 0.4f, 0.2f, 1, kTextureLoam},  // fractions are scaled to percentages
        {0, 0, 0, 30, kTextureNone},
        {-1, 50, 51, 1, kTextureNone},
        {40, 40, 20, -1, kTextureNone},
        {std::nanf(""), 40, 20, 1, kTextureNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextureIdFromComposition(c.sand, c.silt, c.clay, c.om), c.id)
            << c.sand << "/" << c.silt << "/" << c.clay << " om " << c.om;
}

}  // namespace
}  // namespace ostrel
