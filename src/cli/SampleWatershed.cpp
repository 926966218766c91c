/*
 * Builds the sample project from generated terrain. Land cover, soil texture and composition, soil
 * depth, initial water table, soil temperature, soil carbon pools and biomass are all derived per
 * cell from the terrain's relief, slope and aspect. Each raster is then written as a raw binary
 * file, and its absolute path is stored in the project settings. Next come the station weather
 * file, the sample tables and the land-cover class ranges, the output intervals and folders, and
 * last the settings file, so any failure returns its reason before the project file is saved. Cell
 * noise comes from fixed seeds and the weather from options.seed, so equal options give equal
 * files.
 */
#include "SampleWatershed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "SampleTables.h"
#include "SampleTerrain.h"
#include "SampleWeather.h"
#include "SettingsFile.h"
#include "jobs/JobSettingsCheck.h"
#include "project/OutputCatalogue.h"
#include "project/ProjectSettings.h"
#include "project/TargetFile.h"

namespace ostrel::cli {

namespace {

namespace fs = std::filesystem;

// Cell size in both directions: passed to the terrain builder, used for the lower-right corner and
// stored as the project's integer resolution.
constexpr double kResolution = 30.0;  // metres

// Land-cover codes of the sample; the project's class ranges are set to match.
enum SampleCover : uint8_t {
    // The codes index the 10-entry kLai and kBiomass tables directly; no cell gets code 0 or 8,
    // and their table rows are zero.
    kCoverConifer = 1, kCoverDeciduous = 2, kCoverMixed = 3, kCoverAgricultural = 4,
    kCoverWetland = 5, kCoverOpen = 6, kCoverWater = 7, kCoverUrban = 9,
};

// Soil texture ids of the default soil table.
enum SampleTexture : uint8_t {
    // Only the values matter: CentroidOf finds an entry by id, not by position.
    kSiltyClayLoam = 70, kSandyLoam = 30, kSiltLoam = 40, kLoam = 50, kClayLoam = 80,
    kLoamySand = 100, kOrganic = 120,
};

// Mean composition of a texture class in percent; sand, silt and clay of each entry sum to 100,
// and organic matter is given separately.
struct TextureCentroid {
    uint8_t id;
    double sand, silt, clay, organic;
};
constexpr TextureCentroid kCentroids[] = {
    {kSiltyClayLoam, 10, 56, 34, 6}, {kSandyLoam, 65, 25, 10, 3}, {kSiltLoam, 20, 65, 15, 4},
    {kLoam, 42, 38, 20, 4},          {kClayLoam, 32, 34, 34, 3},  {kLoamySand, 82, 12, 6, 2},
    {kOrganic, 30, 50, 20, 45},
};

// Linear search over the seven entries; an id not in the table gets the loam entry at index 3.
const TextureCentroid& CentroidOf(uint8_t id) {
    for (const auto& c : kCentroids)
        if (c.id == id) return c;
    return kCentroids[3];
}

// Writes one raster per call into a fixed directory, after checking it holds exactly one value per
// grid cell.
class RasterSet {
public:
    RasterSet(fs::path directory, std::size_t count) : dir_(std::move(directory)), count_(count) {}
    template <typename T>
    std::optional<std::string> Write(const std::string& name, const std::vector<T>& values,
                                     std::string& path) {
        // The path is filled in before the size check; put reads it only when the write succeeds.
        path = fs::absolute(dir_ / name).lexically_normal().string();
        if (values.size() != count_) return "internal error: wrong size for " + name;
        // The vector's bytes as they lie in memory, sizeof(T)·n of them, in the machine's byte
        // order and without a header.
        return WriteTargetFile(path, std::string_view(reinterpret_cast<const char*>(values.data()),
                                                      values.size() * sizeof(T)));
    }

private:
    fs::path dir_;
    std::size_t count_;
};

// Sampling the noise lattice at 0.37 and 0.41 steps per cell makes neighbouring cells close in
// value, with change over a few cells; the result is centred to −0.5..0.5.
double SmoothJitter(int l, int p, uint32_t seed) { return ValueNoise(l * 0.37, p * 0.41, seed) - 0.5; }

}  // namespace

std::optional<std::string> BuildSampleProject(const std::string& directory,
                                              const SampleOptions& options,
                                              std::string& projectPath) {
    // Grids under 20 cells on a side are refused, as are grids above the job limits.
    if (options.lines < 20 || options.lines > kMaxJobLines || options.pixels < 20 ||
        options.pixels > kMaxJobPixels)
        return "the sample grid must have 20..4800 lines and 20..5700 pixels";
    std::error_code ec;
    // Succeeds without error when the directory already exists.
    fs::create_directories(directory, ec);
    if (ec) return "cannot create " + directory + ": " + ec.message();

    const int L = options.lines, P = options.pixels;
    // Cell count as size_t, the type the raster vectors and RasterSet compare against.
    const std::size_t n = static_cast<std::size_t>(L) * P;
    const SampleTerrain t = BuildSampleTerrain(L, P, kResolution, options.roughTerrain);
    // Variation of the soils, leaf area and pools around their class values: smooth over a
    // few cells, or independent at every cell on rough terrain.
    auto Jitter = [&](int l, int p, uint32_t seed) {
        // Both modes return −0.5..0.5, so each multiplier below is twice the amplitude: 8·Jitter
        // moves leaf area by up to ±4 tenths.
        return options.roughTerrain ? CellNoise(l, p, seed + 1000) - 0.5 : SmoothJitter(l, p, seed);
    };
    // Cells within 60 m of the highest point become open land.
    float demMax = *std::max_element(t.dem.begin(), t.dem.end());

    // Land cover from the landform: water on the lake, wetland around it, farms and a village
    // on the valley floor, broadleaf forest on the warm lower slopes, conifers on the cool
    // and high ones, mixed forest between, open land on the steepest slopes and the summits.
    std::vector<uint8_t> cover(n), lai(n), texture(n);
    std::vector<float> sand(n), silt(n), clay(n), organic(n), depth(n), waterTable(n),
        soilTemp(n);
    const double lakeLine = 0.30 * (L - 1);
    for (int l = 0; l < L; ++l)
        for (int p = 0; p < P; ++p) {
            const std::size_t i = static_cast<std::size_t>(l) * P + p;
            // Height above the valley floor at this cell's line.
            const double relief = t.dem[i] - t.valleyFloor[i];
            const float s = t.slope[i], a = t.aspect[i];
            // Flat cells have aspect −1, so both tests are false and such cells fall through to
            // mixed forest unless an earlier rule takes them; north spans the wrap through 0
            // degrees.
            const bool northFacing = a >= 0 && (a > 290 || a < 70);
            const bool southFacing = a >= 110 && a <= 250;
            const double y = static_cast<double>(l) / (L - 1);
            // The first matching rule wins: at y = 0.5, a cell with relief 50 m and slope 5° away
            // from the lake band is agricultural.
            uint8_t c;
            if (t.lake[i]) c = kCoverWater;
            else if (relief < 25 && s < 6 && std::abs(l - lakeLine) < 0.12 * L) c = kCoverWetland;
            else if (y > 0.86 && relief < 45 && s < 8) c = kCoverUrban;
            else if (relief < 60 && s < 9) c = kCoverAgricultural;
            else if (s > 27 || t.dem[i] > demMax - 60) c = kCoverOpen;
            else if ((northFacing && relief > 80) || relief > 400) c = kCoverConifer;
            else if (southFacing && relief < 220) c = kCoverDeciduous;
            else c = kCoverMixed;
            cover[i] = c;

            // Indexed by cover code, in tenths (conifer 55 is 5.5); the max with 0 keeps water
            // from going negative before the cast truncates.
            constexpr uint8_t kLai[10] = {0, 55, 48, 52, 30, 22, 12, 0, 0, 8};  // tenths
            lai[i] = static_cast<uint8_t>(std::max(0.0, kLai[c] + 8 * Jitter(l, p, 3)));

            uint8_t tex;
            // Texture follows the cover first; only forest cells are split by slope.
            if (c == kCoverWater) tex = kSiltyClayLoam;
            else if (c == kCoverWetland) tex = kOrganic;
            else if (c == kCoverAgricultural || c == kCoverUrban) tex = relief < 30 ? kClayLoam : kSiltLoam;
            else if (c == kCoverOpen) tex = kLoamySand;
            else if (s > 18) tex = kSandyLoam;
            else tex = kLoam;
            texture[i] = tex;
            const TextureCentroid& k = CentroidOf(tex);
            // Sand moves by up to ±1.5 points and clay by ±0.75; silt takes the rest so the three
            // sum to 100, e.g. loam with ds = 1 and dc = −0.5 gives 43, 19.5 and 37.5.
            const double ds = 3 * Jitter(l, p, 5), dc = 1.5 * Jitter(l, p, 7);
            sand[i] = static_cast<float>(k.sand + ds);
            clay[i] = static_cast<float>(k.clay + dc);
            silt[i] = static_cast<float>(100.0 - sand[i] - clay[i]);
            // Organic matter varies by up to ±15% of the class value.
            organic[i] = static_cast<float>(k.organic * (1 + 0.3 * Jitter(l, p, 9)));

            // Deep soils in the valley, thin ones on steep slopes and summits.
            const double depthStep = options.roughTerrain ? 0.8 * Jitter(l, p, 11) : 0.0;
            // With slope 10° and relief 100 m and no step, 3 − 0.6 − 0.2 gives 2.2 m; the result
            // is kept within 0.5..3.
            depth[i] = static_cast<float>(
                std::clamp(3.0 - 0.06 * s - 0.002 * relief + depthStep, 0.5, 3.0));
            // Zero on the lake and 0.1 in wetland; elsewhere 0.3 + 0.006·relief, capped at 90% of
            // the soil depth, e.g. relief 100 m with depth 2.2 gives min(1.98, 0.9) = 0.9.
            const double wt = t.lake[i] ? 0.0
                              : c == kCoverWetland ? 0.1
                                                   : std::min<double>(depth[i] * 0.9,
                                                                      0.3 + 0.006 * relief);
            waterTable[i] = static_cast<float>(wt);
        }

    // Initial soil temperature: the air's seasonal mean of the first day, cooler uphill.
    const StationNormals& normals = SampleStationNormals();
    // days counts from startDay and stops at day 365: days = 10 gives 166..175, and days = 400
    // with fullYear gives 1..365.
    const int startDay = options.fullYear ? 1 : kSampleStartDay;
    const int lastDay = options.fullYear ? 365 : kSampleEndDay;
    const int endDay = options.days > 0 ? std::min(365, startDay + options.days - 1) : lastDay;
    // Soil temperature falls 0.0055 degrees per metre above the station and never goes below 0.5.
    const double airMean = NormalMeanTemperature(normals, startDay);
    for (std::size_t i = 0; i < n; ++i)
        soilTemp[i] = static_cast<float>(
            std::max(0.5, airMean - 0.0055 * (t.dem[i] - normals.elevation)));

    // Pools in the carbon unit of the run (g C/m2 with nppFactor 1000). Soil pools in the
    // order cd, ssd, smd, fmd, fsd, m, s, p, sm; biomass wood, coarse root, leaf, fine root.
    constexpr double kSoilPools[9] = {1800, 140, 45, 90, 180, 110, 3200, 7800, 60};
    // Rows by cover code; rows 0, 7 (water) and 8 are zero, so lake cells get no biomass.
    constexpr double kBiomass[10][4] = {
        {0, 0, 0, 0},           {13000, 3200, 650, 420}, {11000, 2800, 260, 380},
        {12000, 3000, 450, 400}, {0, 0, 180, 260},        {600, 300, 150, 300},
        {300, 200, 90, 220},    {0, 0, 0, 0},            {0, 0, 0, 0},
        {200, 100, 60, 90}};
    // One full raster per pool: 13 vectors of n floats.
    std::vector<std::vector<float>> soilPools(9, std::vector<float>(n)),
        biomass(4, std::vector<float>(n));
    for (int l = 0; l < L; ++l)
        for (int p = 0; p < P; ++p) {
            const std::size_t i = static_cast<std::size_t>(l) * P + p;
            const uint8_t c = cover[i];
            // Wet and cool soils hold more carbon, water bodies little.
            const double factor = c == kCoverWater ? 0.3 : c == kCoverWetland ? 2.5
                                : c == kCoverAgricultural ? 0.7 : c == kCoverUrban ? 0.4 : 1.0;
            // Seeds 20+k and 40+k give each pool its own noise field, varying by up to ±10%.
            for (int k = 0; k < 9; ++k)
                soilPools[k][i] = static_cast<float>(kSoilPools[k] * factor *
                                                     (1 + 0.2 * Jitter(l, p, 20 + k)));
            for (int k = 0; k < 4; ++k)
                biomass[k][i] = static_cast<float>(kBiomass[c][k] * (1 + 0.2 * Jitter(l, p, 40 + k)));
        }

    ProjectSettings s = MakeStartupSettings();
    s.startDay = startDay;
    s.endDay = endDay;
    s.nppFactor = 1000;
    s.lines = L;
    s.pixels = P;
    // Stored as an integer, 30 m both ways.
    s.horzResolution = s.vertResolution = static_cast<int32_t>(kResolution);
    if (options.fullYear) {  // the first of January under a typical snow cover
        s.initSnowSwe = 0.05f;
        s.initSnowDensity = 250.0f;
    }
    // The grid lies just west of the station; 30 m is about 0.00027 degrees of latitude.
    s.ulLatitude = 45.45f;
    s.ulLongitude = -75.90f;
    // One line spans 30/111320 degrees: L = 200 gives 45.45 − 0.0539 = 45.396; the longitude step
    // is widened by 1/cos(45.42°) ≈ 1/0.702, so P = 250 gives about −75.804.
    s.lrLatitude = static_cast<float>(45.45 - L * kResolution / 111320.0);
    s.lrLongitude = static_cast<float>(-75.90 + P * kResolution / (111320.0 * std::cos(45.42 * 3.14159265358979 / 180)));
    s.usePedotransfer = 0;

    RasterSet rasters(directory, n);
    std::string path;
    // Writes a raster, then copies its absolute path into the fixed-size settings field; either
    // failure returns its reason.
    auto put = [&](char (&field)[kPathSize], const std::string& name, const auto& values)
        -> std::optional<std::string> {
        if (auto e = rasters.Write(name, values, path)) return e;
        if (!SetPathField(field, path)) return "path too long for a project (259 bytes): " + path;
        return std::nullopt;
    };
    const char* soilNames[9] = {"cd", "ssd", "smd", "fmd", "fsd", "m", "s", "p", "sm"};
    const char* biomassNames[4] = {"wood", "coarse_root", "leaf", "fine_root"};
    std::optional<std::string> e;
    // The chain stops at the first failed write and leaves its reason in e; later rasters are not
    // written.
    if ((e = put(s.demFile, "dem.bin", t.dem)) || (e = put(s.slopeFile, "slope.bin", t.slope)) ||
        (e = put(s.aspectFile, "aspect.bin", t.aspect)) ||
        (e = put(s.watershedFile, "watershed.bin",
                 options.allInside ? std::vector<uint8_t>(n, 99) : t.watershed)) ||
        (e = put(s.landCoverFile, "landcover.bin", cover)) ||
        (e = put(s.laiFile, "lai.bin", lai)) ||
        (e = put(s.soilTextureFile, "soil_texture.bin", texture)) ||
        (e = put(s.soilDepthFile, "soil_depth.bin", depth)) ||
        (e = put(s.sandFile, "sand.bin", sand)) || (e = put(s.siltFile, "silt.bin", silt)) ||
        (e = put(s.clayFile, "clay.bin", clay)) ||
        (e = put(s.organicMatterFile, "organic_matter.bin", organic)) ||
        (e = put(s.initWaterTableFile, "init_water_table.bin", waterTable)) ||
        (e = put(s.initSoilTempFile, "init_soil_temp.bin", soilTemp)))
        return e;
    // File names such as soil_carbon_cd.bin, in the pool order of kSoilPools.
    for (int k = 0; k < 9; ++k)
        if ((e = put(s.soilCarbonFiles[k], std::string("soil_carbon_") + soilNames[k] + ".bin",
                     soilPools[k])))
            return e;
    for (int k = 0; k < 4; ++k)
        if ((e = put(s.biomassFiles[k], std::string("biomass_") + biomassNames[k] + ".bin",
                     biomass[k])))
            return e;

    // Made absolute and normalised like the raster paths.
    const std::string stationPath =
        fs::absolute(fs::path(directory) / "station.txt").lexically_normal().string();
    if (auto failed = WriteTargetFile(
            stationPath, FormatStationFile(normals, GenerateSampleWeather(normals, options.seed))))
        return failed;
    if (!SetPathField(s.climateFile, stationPath))
        return "path too long for a project (259 bytes): " + stationPath;

    // The class ranges below are set after the tables, so for these indices they are the values
    // saved.
    ApplySampleTables(s);
    // Class ranges matching the codes above (Agricultural onwards store the maximum first).
    s.landCoverRanges[kConiferMin] = s.landCoverRanges[kConiferMax] = kCoverConifer;
    s.landCoverRanges[kDeciduousMin] = s.landCoverRanges[kDeciduousMax] = kCoverDeciduous;
    s.landCoverRanges[kMixedMin] = s.landCoverRanges[kMixedMax] = kCoverMixed;
    s.landCoverRanges[kAgriculturalMax] = s.landCoverRanges[kAgriculturalMin] = kCoverAgricultural;
    // The pasture class holds the wetland code, so wetland cells fall in the pasture class.
    s.landCoverRanges[kPastureMax] = s.landCoverRanges[kPastureMin] = kCoverWetland;
    s.landCoverRanges[kOpenMax] = s.landCoverRanges[kOpenMin] = kCoverOpen;
    s.landCoverRanges[kWaterMax] = s.landCoverRanges[kWaterMin] = kCoverWater;
    s.landCoverRanges[kUrbanMax] = s.landCoverRanges[kUrbanMin] = kCoverUrban;

    // Daily files every 7 days for the interval-driven outputs, every day for the four whose
    // annual totals are written.
    int32_t* intervals = &s.etInterval;
    // Sets the 29 int32_t fields laid out from etInterval onward to 7; the next line must come
    // after, to set the four daily ones back to 1.
    for (int k = 0; k < 29; ++k) intervals[k] = 7;
    s.etInterval = s.gppInterval = s.nppInterval = s.nepInterval = 1;
    s.saveTotalGpp = s.saveTotalNpp = s.saveTotalNep = s.saveTotalEt = 1;

    const std::string outputDir = fs::absolute(fs::path(directory) / "output").lexically_normal().string();
    // The templates are built only when the output folder's path fits its field.
    if (!SetPathField(s.outputDir, outputDir) || !BuildOutputTemplates(s))
        return "output paths too long for a project (259 bytes) below " + outputDir;
    // The output folders exist before the settings file is written.
    if (auto reason = CreateOutputDirectories(s, true)) return reason;

    projectPath = fs::absolute(fs::path(directory) / kSampleProjectName).lexically_normal().string();
    std::string error;
    // projectPath is already set when saving fails.
    if (!SaveSettings(projectPath, s, error)) return error;
    return std::nullopt;
}

}  // namespace ostrel::cli
