/*
 * Holds the fixed table of raster kinds that can be imported and looks kinds up by a loosely
 * written name. ImportKinds builds the table once, on its first call, and returns it by reference,
 * so the pointers FindImportKind hands out stay valid for the rest of the program. FindImportKind
 * folds the query and every name and alias the same way before comparing them. ImportKindNames
 * lists the primary names in table order. Each entry's field is a captureless lambda that returns
 * the matching path array of whichever ProjectSettings it is given, so a caller can read or fill
 * that field.
 */
#include "gis/ImportKinds.h"

#include <cctype>

#include "project/SentinelValues.h"

namespace ostrel {

namespace {

// Keeps only letters and digits and lowercases them, so "Land_Cover" becomes "landcover" and
// "C-cd" becomes "ccd". Each char is cast to unsigned char because isalnum and tolower are
// undefined for negative values. Text made only of punctuation folds to "".
std::string Folded(const std::string& text) {
    std::string out;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// No-data of each kind, in the terms the model reads them: 0 is outside for the byte kinds
// (land cover 0 and mask 0 make a pixel inactive), an elevation of 9999 is no data for the
// climate and the lateral flow, -9999 for the other float kinds (a soil depth of -9999 takes
// the texture table's depth, negative percentages give texture 0, a water table of -9999 the
// fallback state).
constexpr double kByteNoData = 0.0;
// Taken from the shared sentinel constants, so an imported raster and the model reading it agree
// on the value.
constexpr double kElevationNoData = kNoDataElevation;
constexpr double kFloatNoData = kSoilDepthNoData;

// The lambda captures nothing, so it converts to the plain function pointer in ImportKind::field.
// It returns the member by reference as char(&)[kPathSize], so the member, or an array element
// such as soilCarbonFiles[3], must be a path array of exactly that size.
#define OSTREL_FIELD(member) [](ProjectSettings& s) -> PathFieldRef { return s.member; }

}  // namespace

// The function-local static is built once, and thread-safely. Its order is the order
// ImportKindNames prints and the order FindImportKind searches. typeCode 0 marks a byte kind and 4
// a float kind.
const std::vector<ImportKind>& ImportKinds() {
    static const std::vector<ImportKind> kinds = {
        {"landcover", {"lc", "landuse"}, 0, kByteNoData, "land cover raster", OSTREL_FIELD(landCoverFile)},
        {"lai", {"leafareaindex"}, 0, kByteNoData, "leaf area index raster (tenths)", OSTREL_FIELD(laiFile)},
        {"mask", {"watershed", "boundary"}, 0, kByteNoData, "watershed mask raster", OSTREL_FIELD(watershedFile)},
        {"texture", {"soiltexture"}, 0, kByteNoData, "soil texture raster", OSTREL_FIELD(soilTextureFile)},
        {"dem", {"elevation"}, 4, kElevationNoData, "elevation raster", OSTREL_FIELD(demFile)},
        {"slope", {}, 4, kFloatNoData, "slope raster", OSTREL_FIELD(slopeFile)},
        {"aspect", {}, 4, kFloatNoData, "aspect raster", OSTREL_FIELD(aspectFile)},
        {"sand", {}, 4, kFloatNoData, "sand percentage raster", OSTREL_FIELD(sandFile)},
        {"silt", {}, 4, kFloatNoData, "silt percentage raster", OSTREL_FIELD(siltFile)},
        {"clay", {}, 4, kFloatNoData, "clay percentage raster", OSTREL_FIELD(clayFile)},
        {"om", {"organicmatter"}, 4, kFloatNoData, "organic matter percentage raster", OSTREL_FIELD(organicMatterFile)},
        {"watertable", {"initwatertable", "initialwatertable", "initialwt"}, 4, kFloatNoData, "initial water table raster", OSTREL_FIELD(initWaterTableFile)},
        {"soiltemp", {"initsoiltemp", "initialsoiltemp", "initialts"}, 4, kFloatNoData, "initial soil temperature raster", OSTREL_FIELD(initSoilTempFile)},
        {"soildepth", {"profiledepth", "depth"}, 4, kFloatNoData, "soil depth raster", OSTREL_FIELD(soilDepthFile)},
        {"c-cd", {}, 4, kFloatNoData, "soil carbon pool C-cd raster", OSTREL_FIELD(soilCarbonFiles[0])},
        {"c-ssd", {}, 4, kFloatNoData, "soil carbon pool C-ssd raster", OSTREL_FIELD(soilCarbonFiles[1])},
        {"c-smd", {}, 4, kFloatNoData, "soil carbon pool C-smd raster", OSTREL_FIELD(soilCarbonFiles[2])},
        {"c-fmd", {}, 4, kFloatNoData, "soil carbon pool C-fmd raster", OSTREL_FIELD(soilCarbonFiles[3])},
        {"c-fsd", {}, 4, kFloatNoData, "soil carbon pool C-fsd raster", OSTREL_FIELD(soilCarbonFiles[4])},
        {"c-m", {}, 4, kFloatNoData, "soil carbon pool C-m raster", OSTREL_FIELD(soilCarbonFiles[5])},
        {"c-s", {}, 4, kFloatNoData, "soil carbon pool C-s raster", OSTREL_FIELD(soilCarbonFiles[6])},
        {"c-p", {}, 4, kFloatNoData, "soil carbon pool C-p raster", OSTREL_FIELD(soilCarbonFiles[7])},
        {"c-sm", {}, 4, kFloatNoData, "soil carbon pool C-sm raster", OSTREL_FIELD(soilCarbonFiles[8])},
        {"wood", {"biowood"}, 4, kFloatNoData, "wood biomass raster", OSTREL_FIELD(biomassFiles[0])},
        {"croot", {"coarseroot", "biocroot"}, 4, kFloatNoData, "coarse root biomass raster", OSTREL_FIELD(biomassFiles[1])},
        {"foliage", {"leaves", "bioleafs"}, 4, kFloatNoData, "foliage biomass raster", OSTREL_FIELD(biomassFiles[2])},
        {"froot", {"fineroot", "biofroot"}, 4, kFloatNoData, "fine root biomass raster", OSTREL_FIELD(biomassFiles[3])},
    };
    // The reference stays valid because the table is never rebuilt or changed.
    return kinds;
}

// Linear search that folds every name and alias again on each call. The first kind in table order
// whose name or any alias folds to the query wins.
const ImportKind* FindImportKind(const std::string& nameOrStem) {
    const std::string wanted = Folded(nameOrStem);
    // A query with no letters or digits, such as "" or "--", would otherwise compare equal to
    // nothing useful, so it is rejected outright.
    if (wanted.empty()) return nullptr;
    for (const ImportKind& kind : ImportKinds()) {
        // The primary name is tested before the aliases, so "depth" matches only through the alias
        // list of soildepth.
        if (Folded(kind.name) == wanted) return &kind;
        for (const char* alias : kind.aliases)
            if (Folded(alias) == wanted) return &kind;
    }
    return nullptr;
}

// Separators go only between names, so no comma trails at the end.
std::string ImportKindNames() {
    std::string names;
    for (const ImportKind& kind : ImportKinds()) {
        if (!names.empty()) names += ", ";
        names += kind.name;
    }
    return names;
}

}  // namespace ostrel
