/*
 * Builds three lists of SettingsCheck entries, one for each of the wizard's input, output and
 * vegetation pages. Each list is built once on first use and kept in a function-local static. An
 * entry holds the settings fields it concerns, the message to show, and a predicate on
 * ProjectSettings. The input and vegetation pages report the first entry that fails or whose
 * leading field did not parse. The output page reports the last failing interval or total check,
 * and the directory check only when all of those pass. The Store functions turn failures from
 * building output names or storing a path into messages.
 */
#include "project/SettingsChecks.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "project/OutputCatalogue.h"
#include "project/RasterConventions.h"
#include "project/SettingsLabels.h"

namespace ostrel {

namespace {

using Pass = std::function<bool(const ProjectSettings&)>;
using PathOf = std::function<const char*(const ProjectSettings&)>;

bool Finite(double value) { return std::isfinite(value); }

// T is deduced from all three arguments, so they must share one type; this is why the latitude
// checks pass float literals.
template <typename T>
bool InRange(T value, T low, T high) {
    return value >= low && value <= high;  // false for NaN
}

// Path fields are fixed char arrays of kPathSize bytes. strnlen stops at the array's end even when
// no NUL ends the path, and elementSize is the byte size (1 or 4) the raster must have.
bool RasterValid(const ProjectSettings& s, const char* path, int elementSize) {
    return IsValidRasterFile(std::string(path, strnlen(path, kPathSize)), s.lines, s.pixels,
                             elementSize);
}

SettingsCheck RasterCheck(std::string field, PathOf path, int elementSize, std::string message) {
    // The check also names lines and pixels, since a change to either can make the raster's size
    // wrong.
    return {{std::move(field), "lines", "pixels"},
            std::move(message),
            [path, elementSize](const ProjectSettings& s) {
                return RasterValid(s, path(s), elementSize);
            }};
}

// The four soil composition rasters are needed only for the pedotransfer functions, or when
// the user named one anyway.
SettingsCheck SoilCompositionCheck(std::string field, PathOf path, std::string message) {
    return {{std::move(field), "lines", "pixels", "usePedotransfer"},
            std::move(message),
            [path](const ProjectSettings& s) {
                const char* p = path(s);
                // The check passes with no file at all only while pedotransfer functions are off.
                // A named file is always checked as a 4-byte raster.
                if (s.usePedotransfer == 0 && p[0] == '\0') return true;
                return RasterValid(s, p, 4);
            }};
}

// Every value of the soil texture table is a finite number; the three water contents are
// volume fractions (0..1). A NaN or a negative porosity would spread into every pixel of
// the texture class.
void AddSoilTableChecks(std::vector<SettingsCheck>& c) {
    // One check per table cell. For row 0 the porosity check is named "soilTextures[0].porosity",
    // and its message says "row 1" and requires a value from 0 to 1.
    for (int r = 0; r < kSoilTextureRows; ++r)
        for (int v = 0; v < kSoilValueFields; ++v) {
            const SoilValueField& field = SoilValueFieldAt(v);
            const std::string key = field.key;
            const bool fraction =
                key == "wiltingPoint" || key == "fieldCapacity" || key == "porosity";
            const auto member = field.member;
            c.push_back({{"soilTextures[" + std::to_string(r) + "]." + key},
                         "Invalid soil texture table value: " + key + " of row " +
                             std::to_string(r + 1) +
                             (fraction ? " must be a number from 0 to 1." : " must be a number."),
                         [r, member, fraction](const ProjectSettings& s) {
                             const double value = s.soilTextures[r].*member;
                             return fraction ? InRange(value, 0.0, 1.0) : Finite(value);
                         }});
        }
}

// Expands to a captureless lambda returning the named char array member as a pointer, the PathOf
// form that RasterCheck and SoilCompositionCheck take.
#define OSTREL_PATH(member) [](const ProjectSettings& s) -> const char* { return s.member; }

std::vector<SettingsCheck> BuildInputsPageChecks() {
    // FirstFailure stops at the first failing entry, so the order here is the order in which
    // problems are reported.
    std::vector<SettingsCheck> c = {
        {{"startDay"}, "Invalid Day Start.",
         [](const ProjectSettings& s) { return InRange(s.startDay, 1, 366); }},
        {{"endDay", "startDay"}, "Invalid Day End.",
         [](const ProjectSettings& s) {
             // The startDay field is listed second, so an unparsed startDay does not fail this
             // check; FirstFailure looks only at the first field.
             return InRange(s.endDay, 1, 366) && s.endDay >= s.startDay;
         }},
        {{"nppFactor"}, "Invalid Npp Multiplication factor.",
         [](const ProjectSettings& s) { return InRange(s.nppFactor, 20, 20000); }},
        {{"lines"}, "Invalid Number of Data Lines.",
         [](const ProjectSettings& s) { return InRange(s.lines, 1, 4800); }},
        {{"pixels"}, "Invalid Number of Data Pixels.",
         [](const ProjectSettings& s) { return InRange(s.pixels, 1, 5700); }},
        {{"vertResolution"}, "Invalid Vertical Pixel Resolution.",
         [](const ProjectSettings& s) { return s.vertResolution >= 1; }},
        {{"horzResolution"}, "Invalid Horizontal Pixel Resolution.",
         [](const ProjectSettings& s) { return s.horzResolution >= 1; }},
        {{"initSnowDensity"}, "Invalid Initial Snow Depth Valvue.",
         [](const ProjectSettings& s) { return Finite(s.initSnowDensity) && s.initSnowDensity >= 0.0f; }},
        {{"initSnowSwe"}, "Invalid Initial SWE value.",
         [](const ProjectSettings& s) { return Finite(s.initSnowSwe) && s.initSnowSwe >= 0.0f; }},
        {{"ulLatitude"}, "Invalid Upper Left Corner Latitude.",
         [](const ProjectSettings& s) { return InRange(s.ulLatitude, -90.0f, 90.0f); }},
        {{"ulLongitude"}, "Invalid Upper Left Corner Longitude.",
         [](const ProjectSettings& s) { return InRange(s.ulLongitude, -180.0f, 180.0f); }},
        {{"lrLatitude"}, "Invalid Lower Right Corner Latitude.",
         [](const ProjectSettings& s) { return InRange(s.lrLatitude, -90.0f, 90.0f); }},
        {{"lrLongitude"}, "Invalid Lower Right Corner Longitude.",
         [](const ProjectSettings& s) { return InRange(s.lrLongitude, -180.0f, 180.0f); }},
        SoilCompositionCheck("sandFile", OSTREL_PATH(sandFile), "Invalid Sand Data File."),
        SoilCompositionCheck("siltFile", OSTREL_PATH(siltFile), "Invalid Silt Data File."),
        SoilCompositionCheck("clayFile", OSTREL_PATH(clayFile), "Invalid Clay Data File."),
        SoilCompositionCheck("organicMatterFile", OSTREL_PATH(organicMatterFile),
                             "Invalid Organic Matter Data File."),
        RasterCheck("landCoverFile", OSTREL_PATH(landCoverFile), 1,
                    "Invalid Land Cover Data File."),
        RasterCheck("laiFile", OSTREL_PATH(laiFile), 1, "Invalid LAI Data File."),
        RasterCheck("watershedFile", OSTREL_PATH(watershedFile), 1,
                    "Invalid Watershed Data File."),
        RasterCheck("demFile", OSTREL_PATH(demFile), 4, "Invalid DEM Data File."),
        RasterCheck("slopeFile", OSTREL_PATH(slopeFile), 4, "Invalid Slope Data File."),
        RasterCheck("aspectFile", OSTREL_PATH(aspectFile), 4, "Invalid Aspect Data File."),
        {{"climateFile"}, "Invalid Base Station Climate Data File.",
         [](const ProjectSettings& s) {
             // The climate file is only required to exist as a regular file; its size is not
             // compared with the dimensions.
             std::error_code ec;
             const auto status = std::filesystem::status(PathField(s.climateFile), ec);
             // A regular file: a device such as /dev/zero or a pipe never ends.
             return !ec && std::filesystem::is_regular_file(status);
         }},
        RasterCheck("soilTextureFile", OSTREL_PATH(soilTextureFile), 1,
                    "Invalid Soil Texture Data File."),
        RasterCheck("initWaterTableFile", OSTREL_PATH(initWaterTableFile), 4,
                    "Invalid Soil Initial Z Data File."),
        RasterCheck("initSoilTempFile", OSTREL_PATH(initSoilTempFile), 4,
                    "Invalid Soil Initial TEmp Data File."),
    };
    // The labels are index-aligned with soilCarbonFiles. For i = 0 the message is "Invalid Soil
    // Carbon Pool1 (C-cd) Data File."
    static constexpr const char* kPoolLabels[kSoilCarbonPools] = {
        "C-cd", "C-ssd", "C-smd", "C-fmd", "C-fsd", "C-m", "C-s", "C-p", "C-sm"};
    for (int i = 0; i < kSoilCarbonPools; ++i)
        c.push_back(RasterCheck(
            "soilCarbonFiles[" + std::to_string(i) + "]",
            [i](const ProjectSettings& s) -> const char* { return s.soilCarbonFiles[i]; }, 4,
            "Invalid Soil Carbon Pool" + std::to_string(i + 1) + " (" + kPoolLabels[i] +
                ") Data File."));
    // Every biomass pool shares one message, so the reported text does not tell which pool failed.
    for (int i = 0; i < kBiomassPools; ++i)
        c.push_back(RasterCheck(
            "biomassFiles[" + std::to_string(i) + "]",
            [i](const ProjectSettings& s) -> const char* { return s.biomassFiles[i]; }, 4,
            "Invalid Biomass Pool Data File."));
    // Soil depth is required as a 4-byte raster like the pools, and its check follows them.
    c.push_back(RasterCheck("soilDepthFile", OSTREL_PATH(soilDepthFile), 4,
                            "Invalid Soil Depth Data File."));
    // The soil table checks come last, after every file check.
    AddSoilTableChecks(c);
    return c;
}

#undef OSTREL_PATH

// A set total flag requires the interval to be exactly 1. saveTotalNpp = 1 with nppInterval = 7
// fails, while a flag of 0 passes for any interval.
SettingsCheck TotalNeedsDailyCheck(std::string flag, int32_t ProjectSettings::*flagMember,
                                   std::string interval,
                                   int32_t ProjectSettings::*intervalMember,
                                   std::string message) {
    return {{std::move(flag), std::move(interval)},
            std::move(message),
            [flagMember, intervalMember](const ProjectSettings& s) {
                return s.*flagMember == 0 || s.*intervalMember == 1;
            }};
}

// Zero passes; only a negative interval fails.
SettingsCheck NotNegativeCheck(std::string field, int32_t ProjectSettings::*member,
                               std::string message) {
    return {{std::move(field)}, std::move(message),
            [member](const ProjectSettings& s) { return s.*member >= 0; }};
}

std::vector<SettingsCheck> BuildOutputsPageChecks() {
    using S = ProjectSettings;
    // The directory check must remain the final entry, because CheckOutputsPage runs it
    // separately, after all the others.
    return {
        TotalNeedsDailyCheck("saveTotalNpp", &S::saveTotalNpp, "nppInterval", &S::nppInterval,
                             "NPP interval must be 1 to save total NPP."),
        TotalNeedsDailyCheck("saveTotalGpp", &S::saveTotalGpp, "gppInterval", &S::gppInterval,
                             "GPP interval must be 1 to save total GPP."),
        TotalNeedsDailyCheck("saveTotalEt", &S::saveTotalEt, "etInterval", &S::etInterval,
                             "ET interval must be 1 to save total ET."),
        TotalNeedsDailyCheck("saveTotalNep", &S::saveTotalNep, "nepInterval", &S::nepInterval,
                             "NEP interval must be 1 to save total NEP."),
        NotNegativeCheck("canopyEvapInterval", &S::canopyEvapInterval,
                         "Invalid Canopy Evaporation Interval."),
        NotNegativeCheck("latentHeatInterval", &S::latentHeatInterval,
                         "Invalid Latent Heat Flux Interval."),
        NotNegativeCheck("interceptedEvapInterval", &S::interceptedEvapInterval,
                         "Invalid Canopy Intercepted Moisture Interval."),
        NotNegativeCheck("litterEvapInterval", &S::litterEvapInterval,
                         "Invalid Canopy Litter Evaporation Interval."),
        NotNegativeCheck("mossTranspInterval", &S::mossTranspInterval,
                         "Invalid Canopy Moss Transpiration Interval."),
        NotNegativeCheck("satTranspInterval", &S::satTranspInterval,
                         "Invalid Canopy Saturated Transpiration Interval."),
        NotNegativeCheck("soilEvapInterval", &S::soilEvapInterval,
                         "Invalid Canopy Soil Evaporation Interval."),
        NotNegativeCheck("unsatTranspInterval", &S::unsatTranspInterval,
                         "Invalid Canopy Unsaturated Transpiration Interval."),
        NotNegativeCheck("etInterval", &S::etInterval, "Invalid Evatransporation Interval."),
        NotNegativeCheck("nppInterval", &S::nppInterval, "Invalid NPP Interval."),
        NotNegativeCheck("baseflowInterval", &S::baseflowInterval,
                         "Invalid Runoff Baseflow Interval."),
        NotNegativeCheck("inflowInterval", &S::inflowInterval,
                         "Invalid Runoff Input Flow Interval."),
        NotNegativeCheck("outflowInterval", &S::outflowInterval,
                         "Invalid Runoff Output Flow Interval."),
        NotNegativeCheck("runoffTotalInterval", &S::runoffTotalInterval,
                         "Invalid Runoff Total Flow Interval."),
        NotNegativeCheck("capillaryRiseInterval", &S::capillaryRiseInterval,
                         "Invalid Soil Capillary Rise Interval."),
        NotNegativeCheck("percolationInterval", &S::percolationInterval,
                         "Invalid Soil Percipitation Interval."),
        NotNegativeCheck("satDeficitInterval", &S::satDeficitInterval,
                         "Invalid Soil Saturated Interval."),
        NotNegativeCheck("unsatStorageInterval", &S::unsatStorageInterval,
                         "Invalid Soil Unsaturated Interval."),
        NotNegativeCheck("waterTableInterval", &S::waterTableInterval,
                         "Invalid Soil Water Table Interval."),
        NotNegativeCheck("understoryTranspInterval", &S::understoryTranspInterval,
                         "Invalid Understory Transpiration Interval."),
        {{"outputDir"}, "Invalid Output Data Directory",
         [](const ProjectSettings& s) {
             const std::string dir = PathField(s.outputDir);
             std::error_code ec;
             // The empty path is refused explicitly. is_directory with an error_code yields false
             // for a missing or unreadable path instead of throwing.
             return !dir.empty() && std::filesystem::is_directory(dir, ec);
         }},
    };
}

// For example, maximum = false gives "landCoverRanges.", then the class key, then ".min".
std::string RangeFieldName(int classColumn, bool maximum) {
    return std::string("landCoverRanges.") + VegClassKey(classColumn) + (maximum ? ".max" : ".min");
}

std::vector<SettingsCheck> BuildVegetationPageChecks() {
    struct ClassRule {
        int column;
        const char* messageName;
        int lowest;  // Water may start at code 0, every other class at 1
    };
    // Checks are created in this order, min before max for each class, which fixes which message
    // appears first.
    static constexpr ClassRule kOrder[] = {
        {kConifer, "Conifer", 1},     {kDeciduous, "Decidious", 1},
        {kMixed, "Mixed", 1},         {kAgricultural, "Agricultural", 1},
        {kPasture, "Pasture", 1},     {kOpen, "Open Lands", 1},
        {kWater, "Water", 0},         {kUrban, "Urban", 1},
    };
    std::vector<SettingsCheck> c;
    for (const ClassRule& rule : kOrder) {
        // The pointer is dereferenced, so LandCoverRangeRowOfClass must return a row for every
        // class listed here.
        const LandCoverRangeRow& row = *LandCoverRangeRowOfClass(rule.column);
        const int minIndex = row.minIndex, maxIndex = row.maxIndex, lowest = rule.lowest;
        const std::string minName = RangeFieldName(rule.column, false);
        const std::string maxName = RangeFieldName(rule.column, true);
        c.push_back({{minName},
                     std::string("Invalid ") + rule.messageName + " Minimum.",
                     [minIndex, lowest](const ProjectSettings& s) {
                         return s.landCoverRanges[minIndex] >= lowest;
                     }});
        // The maximum must reach the class's lowest code and must not fall below the minimum: min
        // 5 and max 3 fails. The minimum's field is listed second.
        c.push_back({{maxName, minName},
                     std::string("Invalid ") + rule.messageName + " Maximum.",
                     [minIndex, maxIndex, lowest](const ProjectSettings& s) {
                         const int32_t max = s.landCoverRanges[maxIndex];
                         return max >= lowest && max >= s.landCoverRanges[minIndex];
                     }});
    }
    // Every ecophysiological parameter is a finite number.
    for (int r = 0; r < kVegParamRows; ++r)
        for (int column = 0; column < kVegClasses; ++column)
            c.push_back({{std::string("vegParams.") + VegClassKey(column) + "." + VegParamKey(r)},
                         std::string("Invalid ecophysiological parameter: ") + VegParamKey(r) +
                             " of " + VegClassKey(column) + " must be a number.",
                         [r, column](const ProjectSettings& s) {
                             // vegParams is indexed by parameter row first, then by class column.
                             return Finite(s.vegParams[r][column]);
                         }});
    return c;
}

std::optional<std::string> FirstFailure(const std::vector<SettingsCheck>& checks,
                                        const ProjectSettings& settings,
                                        const UnparsedFields& unparsed) {
    for (const SettingsCheck& check : checks)
        if (unparsed.count(check.fields.front()) || !check.passes(settings)) return check.message;
    return std::nullopt;
}

}  // namespace

const std::vector<SettingsCheck>& InputsPageChecks() {
    // Built on the first call; C++ initialises a function-local static only once, even with
    // concurrent callers.
    static const std::vector<SettingsCheck> checks = BuildInputsPageChecks();
    return checks;
}

const std::vector<SettingsCheck>& OutputsPageChecks() {
    static const std::vector<SettingsCheck> checks = BuildOutputsPageChecks();
    return checks;
}

const std::vector<SettingsCheck>& VegetationPageChecks() {
    static const std::vector<SettingsCheck> checks = BuildVegetationPageChecks();
    return checks;
}

std::optional<std::string> CheckInputsPage(const ProjectSettings& settings,
                                           const UnparsedFields& unparsed) {
    return FirstFailure(InputsPageChecks(), settings, unparsed);
}

std::optional<std::string> CheckOutputsPage(const ProjectSettings& settings) {
    const auto& checks = OutputsPageChecks();
    std::optional<std::string> last;
    // Every interval and total check runs; a later failure replaces an earlier message.
    for (std::size_t i = 0; i + 1 < checks.size(); ++i)
        if (!checks[i].passes(settings)) last = checks[i].message;
    if (last) return last;
    if (!checks.back().passes(settings)) return checks.back().message;
    return std::nullopt;
}

std::optional<std::string> CheckVegetationPage(const ProjectSettings& settings,
                                               const UnparsedFields& unparsed) {
    return FirstFailure(VegetationPageChecks(), settings, unparsed);
}

std::optional<std::string> StoreOutputsPage(ProjectSettings& settings) {
    // BuildOutputTemplates reports false when an output file name under the directory would exceed
    // kMaxPathLength, as the message says.
    if (BuildOutputTemplates(settings)) return std::nullopt;
    return "The output directory path is too long: the output file names below it would be "
           "longer than " + std::to_string(kMaxPathLength) + " bytes.";
}

std::optional<std::string> StorePathField(char (&field)[kPathSize], const std::string& value,
                                          const std::string& label) {
    if (SetPathField(field, value)) return std::nullopt;
    // SetPathField has refused the value. A NUL byte is tested first; otherwise the length is
    // reported, so a 5000-byte value yields "is 5000 bytes long".
    if (value.find('\0') != std::string::npos)
        return "The path of \"" + label + "\" contains a NUL byte.";
    return "The path of \"" + label + "\" is " + std::to_string(value.size()) +
           " bytes long; a project path holds at most " + std::to_string(kMaxPathLength) +
           " bytes.";
}

}  // namespace ostrel
