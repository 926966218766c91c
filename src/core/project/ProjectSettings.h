// The project record: one fixed 32504-byte structure that is also, byte for byte, the
// project settings file (.qxps). The layout is that of a C structure with 8-byte alignment,
// little-endian; every offset is pinned below so that a compiler or an edit that moves a
// field fails the build instead of corrupting users' project files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel {

constexpr std::size_t kPathSize = 260;        // char[260]: at most 259 bytes + NUL
constexpr std::size_t kMaxPathLength = 259;
constexpr int kSoilTextureRows = 12;
constexpr int kSoilCarbonPools = 9;
constexpr int kBiomassPools = 4;
constexpr int kOutputSlots = 79;
constexpr int kOutputIntervals = 29;
constexpr int kVegParamRows = 36;
constexpr int kVegClasses = 9;
constexpr std::size_t kSettingsFileSize = 32504;

// One row of the soil texture parameter table (88 bytes, 4 of them padding).
struct SoilTextureRow {
    int32_t textureId;
    uint8_t padding[4];
    double k0DecayRate;
    double soilB;
    double suctionHead;
    double ksVertical;
    double soilDepth;
    double wiltingPoint;
    double fieldCapacity;
    double porosity;
    double maxSurfaceConductance;
    double ksHorizontal;
};

// Vegetation classes: the columns of vegParams.
enum VegClass : int {
    kConifer = 0,
    kDeciduous = 1,
    kMixed = 2,
    kAgricultural = 3,
    kPasture = 4,
    kOpen = 5,
    kWater = 6,
    kUrban = 7,
    kOther = 8,
};

// Positions inside landCoverRanges. The stored order is not a plain min/max alternation:
// from Agricultural on, each class stores its maximum first.
enum LandCoverRangeIndex : int {
    kConiferMin = 0, kConiferMax = 1,
    kDeciduousMin = 2, kDeciduousMax = 3,
    kMixedMin = 4, kMixedMax = 5,
    kAgriculturalMax = 6, kAgriculturalMin = 7,
    kPastureMax = 8, kPastureMin = 9,
    kOpenMax = 10, kOpenMin = 11,
    kUrbanMax = 12, kUrbanMin = 13,
    kWaterMax = 14, kWaterMin = 15,
};

struct ProjectSettings {
    int32_t startDay;
    int32_t endDay;
    int32_t nppFactor;
    int32_t lines;
    int32_t pixels;
    int32_t horzResolution;
    int32_t vertResolution;
    float initSnowSwe;
    float initSnowDensity;
    float ulLatitude;
    float ulLongitude;
    float lrLatitude;
    float lrLongitude;
    uint8_t usePedotransfer;

    char sandFile[kPathSize];
    char siltFile[kPathSize];
    char clayFile[kPathSize];
    char organicMatterFile[kPathSize];
    char landCoverFile[kPathSize];
    char laiFile[kPathSize];
    char watershedFile[kPathSize];
    char demFile[kPathSize];
    char slopeFile[kPathSize];
    char aspectFile[kPathSize];
    char climateFile[kPathSize];
    char soilTextureFile[kPathSize];
    char reservedPath1[kPathSize];
    char initWaterTableFile[kPathSize];
    char initSoilTempFile[kPathSize];
    char reservedPath2[kPathSize];
    char soilDepthFile[kPathSize];
    char soilCarbonFiles[kSoilCarbonPools][kPathSize];
    char biomassFiles[kBiomassPools][kPathSize];
    uint8_t padding1[3];

    SoilTextureRow soilTextures[kSoilTextureRows];

    char outputDir[kPathSize];
    char outputPaths[kOutputSlots][kPathSize];

    int32_t etInterval;
    int32_t canopyEvapInterval;
    int32_t interceptedEvapInterval;
    int32_t litterEvapInterval;
    int32_t soilEvapInterval;
    int32_t mossTranspInterval;
    int32_t satTranspInterval;
    int32_t unsatTranspInterval;
    int32_t understoryTranspInterval;
    int32_t netRadiationInterval;
    int32_t latentHeatInterval;
    int32_t sensibleHeatInterval;
    int32_t gppInterval;
    int32_t nppInterval;
    int32_t nepInterval;
    int32_t raInterval;
    int32_t rhInterval;
    int32_t runoffTotalInterval;
    int32_t baseflowInterval;
    int32_t inflowInterval;
    int32_t outflowInterval;
    int32_t capillaryRiseInterval;
    int32_t percolationInterval;
    int32_t satDeficitInterval;
    int32_t unsatStorageInterval;
    int32_t waterTableInterval;
    int32_t snowSweInterval;
    int32_t snowDepthInterval;
    int32_t snowDensityInterval;
    int32_t saveTotalGpp;
    int32_t saveTotalNpp;
    int32_t saveTotalNep;
    int32_t saveTotalEt;
    uint8_t padding2[4];

    int32_t landCoverRanges[16];       // see LandCoverRangeIndex for the stored order
    double vegParams[kVegParamRows][kVegClasses];  // [parameter row][class column]
};

static_assert(sizeof(SoilTextureRow) == 88);
static_assert(offsetof(SoilTextureRow, padding) == 4);
static_assert(offsetof(SoilTextureRow, k0DecayRate) == 8);
static_assert(offsetof(SoilTextureRow, soilB) == 16);
static_assert(offsetof(SoilTextureRow, suctionHead) == 24);
static_assert(offsetof(SoilTextureRow, ksVertical) == 32);
static_assert(offsetof(SoilTextureRow, soilDepth) == 40);
static_assert(offsetof(SoilTextureRow, wiltingPoint) == 48);
static_assert(offsetof(SoilTextureRow, fieldCapacity) == 56);
static_assert(offsetof(SoilTextureRow, porosity) == 64);
static_assert(offsetof(SoilTextureRow, maxSurfaceConductance) == 72);
static_assert(offsetof(SoilTextureRow, ksHorizontal) == 80);

static_assert(sizeof(ProjectSettings) == kSettingsFileSize);
static_assert(offsetof(ProjectSettings, startDay) == 0);
static_assert(offsetof(ProjectSettings, endDay) == 4);
static_assert(offsetof(ProjectSettings, nppFactor) == 8);
static_assert(offsetof(ProjectSettings, lines) == 12);
static_assert(offsetof(ProjectSettings, pixels) == 16);
static_assert(offsetof(ProjectSettings, horzResolution) == 20);
static_assert(offsetof(ProjectSettings, vertResolution) == 24);
static_assert(offsetof(ProjectSettings, initSnowSwe) == 28);
static_assert(offsetof(ProjectSettings, initSnowDensity) == 32);
static_assert(offsetof(ProjectSettings, ulLatitude) == 36);
static_assert(offsetof(ProjectSettings, ulLongitude) == 40);
static_assert(offsetof(ProjectSettings, lrLatitude) == 44);
static_assert(offsetof(ProjectSettings, lrLongitude) == 48);
static_assert(offsetof(ProjectSettings, usePedotransfer) == 52);
static_assert(offsetof(ProjectSettings, sandFile) == 53);
static_assert(offsetof(ProjectSettings, siltFile) == 313);
static_assert(offsetof(ProjectSettings, clayFile) == 573);
static_assert(offsetof(ProjectSettings, organicMatterFile) == 833);
static_assert(offsetof(ProjectSettings, landCoverFile) == 1093);
static_assert(offsetof(ProjectSettings, laiFile) == 1353);
static_assert(offsetof(ProjectSettings, watershedFile) == 1613);
static_assert(offsetof(ProjectSettings, demFile) == 1873);
static_assert(offsetof(ProjectSettings, slopeFile) == 2133);
static_assert(offsetof(ProjectSettings, aspectFile) == 2393);
static_assert(offsetof(ProjectSettings, climateFile) == 2653);
static_assert(offsetof(ProjectSettings, soilTextureFile) == 2913);
static_assert(offsetof(ProjectSettings, reservedPath1) == 3173);
static_assert(offsetof(ProjectSettings, initWaterTableFile) == 3433);
static_assert(offsetof(ProjectSettings, initSoilTempFile) == 3693);
static_assert(offsetof(ProjectSettings, reservedPath2) == 3953);
static_assert(offsetof(ProjectSettings, soilDepthFile) == 4213);
static_assert(offsetof(ProjectSettings, soilCarbonFiles) == 4473);
static_assert(offsetof(ProjectSettings, biomassFiles) == 6813);
static_assert(offsetof(ProjectSettings, padding1) == 7853);
static_assert(offsetof(ProjectSettings, soilTextures) == 7856);
static_assert(offsetof(ProjectSettings, outputDir) == 8912);
static_assert(offsetof(ProjectSettings, outputPaths) == 9172);
static_assert(offsetof(ProjectSettings, etInterval) == 29712);
static_assert(offsetof(ProjectSettings, canopyEvapInterval) == 29716);
static_assert(offsetof(ProjectSettings, interceptedEvapInterval) == 29720);
static_assert(offsetof(ProjectSettings, litterEvapInterval) == 29724);
static_assert(offsetof(ProjectSettings, soilEvapInterval) == 29728);
static_assert(offsetof(ProjectSettings, mossTranspInterval) == 29732);
static_assert(offsetof(ProjectSettings, satTranspInterval) == 29736);
static_assert(offsetof(ProjectSettings, unsatTranspInterval) == 29740);
static_assert(offsetof(ProjectSettings, understoryTranspInterval) == 29744);
static_assert(offsetof(ProjectSettings, netRadiationInterval) == 29748);
static_assert(offsetof(ProjectSettings, latentHeatInterval) == 29752);
static_assert(offsetof(ProjectSettings, sensibleHeatInterval) == 29756);
static_assert(offsetof(ProjectSettings, gppInterval) == 29760);
static_assert(offsetof(ProjectSettings, nppInterval) == 29764);
static_assert(offsetof(ProjectSettings, nepInterval) == 29768);
static_assert(offsetof(ProjectSettings, raInterval) == 29772);
static_assert(offsetof(ProjectSettings, rhInterval) == 29776);
static_assert(offsetof(ProjectSettings, runoffTotalInterval) == 29780);
static_assert(offsetof(ProjectSettings, baseflowInterval) == 29784);
static_assert(offsetof(ProjectSettings, inflowInterval) == 29788);
static_assert(offsetof(ProjectSettings, outflowInterval) == 29792);
static_assert(offsetof(ProjectSettings, capillaryRiseInterval) == 29796);
static_assert(offsetof(ProjectSettings, percolationInterval) == 29800);
static_assert(offsetof(ProjectSettings, satDeficitInterval) == 29804);
static_assert(offsetof(ProjectSettings, unsatStorageInterval) == 29808);
static_assert(offsetof(ProjectSettings, waterTableInterval) == 29812);
static_assert(offsetof(ProjectSettings, snowSweInterval) == 29816);
static_assert(offsetof(ProjectSettings, snowDepthInterval) == 29820);
static_assert(offsetof(ProjectSettings, snowDensityInterval) == 29824);
static_assert(offsetof(ProjectSettings, saveTotalGpp) == 29828);
static_assert(offsetof(ProjectSettings, saveTotalNpp) == 29832);
static_assert(offsetof(ProjectSettings, saveTotalNep) == 29836);
static_assert(offsetof(ProjectSettings, saveTotalEt) == 29840);
static_assert(offsetof(ProjectSettings, padding2) == 29844);
static_assert(offsetof(ProjectSettings, landCoverRanges) == 29848);
static_assert(offsetof(ProjectSettings, vegParams) == 29912);

// The record the program starts with: all zeros except the 29 output intervals, which are 1.
ProjectSettings MakeStartupSettings();

// Reads one 32504-byte block into `destination`. False when the file cannot be opened or is
// shorter or longer than one block, with the reason in `*reason` when it is given; bytes
// already copied are not undone, so callers read into a temporary record.
bool ReadSettingsFile(const std::string& path, ProjectSettings& destination,
                      std::string* reason = nullptr);

// Creates or truncates the file and writes the record as one block. False unless the whole
// block reached the file, with the reason in `*reason` when it is given.
bool WriteSettingsFile(const std::string& path, const ProjectSettings& source,
                       std::string* reason = nullptr);

// True when all 32504 bytes are equal, padding and bytes behind path terminators included.
bool SettingsEqual(const ProjectSettings& a, const ProjectSettings& b);

// The path stored in a char[260] field, up to its NUL (or all 260 bytes if there is none).
std::string PathField(const char (&field)[kPathSize]);

// Stores `value` in a path field. Refuses (returns false, field unchanged) a value longer
// than 259 bytes: a path is never silently truncated. Bytes behind the new NUL are kept.
bool SetPathField(char (&field)[kPathSize], const std::string& value);

}  // namespace ostrel
