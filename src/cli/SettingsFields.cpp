/*
 * Describes every addressable field of the ProjectSettings record as a name, a JSON pointer, a
 * kind, a byte offset and a label, and reads and writes the raw bytes at that offset. BuildFields
 * fills the table once, on the first call of SettingsFields. ByName and ByPointer index that table
 * by pointer, so lookups need it to stay unchanged. FindSettingsField accepts the listed names and
 * the index aliases CanonicalName rewrites; an unknown name gets a suggestion from the nearest
 * name by case-insensitive edit distance. FormatFieldValue and ParseFieldValue convert between
 * text and the stored bytes by the field's kind.
 */
#include "SettingsFields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>

#include "project/SettingsChecks.h"
#include "project/SettingsLabels.h"

namespace ostrel::cli {

namespace {

using S = ProjectSettings;

// Fields are appended in a fixed order, and that order is the order SettingsFields returns.
std::vector<SettingsField> BuildFields() {
    std::vector<SettingsField> f;
    auto add = [&f](std::string name, std::string pointer, FieldKind kind, std::size_t offset,
                    std::string label) {
        f.push_back({std::move(name), std::move(pointer), kind, offset, std::move(label)});
    };
    auto plain = [&add](const char* name, FieldKind kind, std::size_t offset, const char* label) {
        add(name, std::string("/") + name, kind, offset, label);
    };
// The member name is stringized, so each plain field's name equals its member and its pointer is
// that name after a slash, e.g. startDay and /startDay.
#define OSTREL_FIELD(member, kind, label) plain(#member, FieldKind::kind, offsetof(S, member), label)
    OSTREL_FIELD(startDay, Int32, "Start Day in Year [1,366]");
    OSTREL_FIELD(endDay, Int32, "End Day in Year [1,366]");
    OSTREL_FIELD(nppFactor, Int32, "NPP Multiplication Factor [20-20000]");
    OSTREL_FIELD(lines, Int32, "Lines (# of rows)");
    OSTREL_FIELD(pixels, Int32, "Pixels (# of columns)");
    OSTREL_FIELD(horzResolution, Int32, "Horizontal Pixel Resolution");
    OSTREL_FIELD(vertResolution, Int32, "Vertical Pixel Resolution");
    OSTREL_FIELD(initSnowSwe, Float32, "Initital Snow Equivalent Water (m)");
    OSTREL_FIELD(initSnowDensity, Float32, "Initital Snow Density (kg /m^3)");
    OSTREL_FIELD(ulLatitude, Float32, "UL Corner: Lat");
    OSTREL_FIELD(ulLongitude, Float32, "UL Corner: Longi");
    OSTREL_FIELD(lrLatitude, Float32, "LR Corner Lat");
    OSTREL_FIELD(lrLongitude, Float32, "LR Corner: Longi");
    OSTREL_FIELD(usePedotransfer, UInt8,
                 "0 = Use existing soil text file, 1 = Determine soil hydraulic properties "
                 "using PTFs");
    OSTREL_FIELD(sandFile, Path, "Sand (%)");
    OSTREL_FIELD(siltFile, Path, "Silt (%)");
    OSTREL_FIELD(clayFile, Path, "Clay (%)");
    OSTREL_FIELD(organicMatterFile, Path, "OM (%)");
    OSTREL_FIELD(landCoverFile, Path, "Land Cover");
    OSTREL_FIELD(laiFile, Path, "LAI");
    OSTREL_FIELD(watershedFile, Path, "Watershed Boundary.");
    OSTREL_FIELD(demFile, Path, "DEM");
    OSTREL_FIELD(slopeFile, Path, "Slope (degree)");
    OSTREL_FIELD(aspectFile, Path, "Aspect");
    OSTREL_FIELD(climateFile, Path, "Meteo. Data");
    OSTREL_FIELD(soilTextureFile, Path, "Soil Texture");
    OSTREL_FIELD(reservedPath1, Path, "unused");
    OSTREL_FIELD(initWaterTableFile, Path, "Initial WT");
    OSTREL_FIELD(initSoilTempFile, Path, "Initial Ts");
    OSTREL_FIELD(reservedPath2, Path, "unused");
    OSTREL_FIELD(soilDepthFile, Path, "Profile Depth");
    static constexpr const char* kPools[kSoilCarbonPools] = {
        "C-cd", "C-ssd", "C-smd", "C-fmd", "C-fsd", "C-m", "C-s", "C-p", "C-sm"};
    // Array elements get bracketed names and numeric pointer steps; soilCarbonFiles[2] is
    // /soilCarbonFiles/2 at the array's offset plus 2 * kPathSize.
    for (int i = 0; i < kSoilCarbonPools; ++i)
        add("soilCarbonFiles[" + std::to_string(i) + "]", "/soilCarbonFiles/" + std::to_string(i),
            FieldKind::Path, offsetof(S, soilCarbonFiles) + kPathSize * i, kPools[i]);
    static constexpr const char* kBiomass[kBiomassPools] = {"Wood", "Cr. Root", "Foliage",
                                                            "Fine Root"};
    for (int i = 0; i < kBiomassPools; ++i)
        add("biomassFiles[" + std::to_string(i) + "]", "/biomassFiles/" + std::to_string(i),
            FieldKind::Path, offsetof(S, biomassFiles) + kPathSize * i, kBiomass[i]);

    for (int r = 0; r < kSoilTextureRows; ++r) {
        // Each row's offset is the array's offset plus the whole rows before it; the value's
        // offset inside the row is added below.
        const std::size_t row = offsetof(S, soilTextures) + sizeof(SoilTextureRow) * r;
        const std::string name = "soilTextures[" + std::to_string(r) + "].";
        const std::string pointer = "/soilTextures/" + std::to_string(r) + "/";
        add(name + "textureId", pointer + "textureId", FieldKind::Int32,
            row + offsetof(SoilTextureRow, textureId), "Texture");
        for (int v = 0; v < kSoilValueFields; ++v) {
            const SoilValueField& value = SoilValueFieldAt(v);
            const char* heading = "";
            // The label is the heading of the list column with the same key; with no match it
            // stays empty, and when several match the last one wins.
            for (int c = 0; c < kSoilListColumns; ++c)
                if (std::strcmp(SoilListColumnAt(c).key, value.key) == 0)
                    heading = SoilListColumnAt(c).heading;
            // offsetof cannot take a pointer to member, so the offset inside the row is measured
            // on a value-initialized probe row.
            SoilTextureRow probe{};
            const std::size_t inRow = reinterpret_cast<const char*>(&(probe.*value.member)) -
                                      reinterpret_cast<const char*>(&probe);
            add(name + value.key, pointer + value.key, FieldKind::Double, row + inRow, heading);
        }
    }

    OSTREL_FIELD(outputDir, Path, "Output Data Directory Path");
    for (int k = 0; k < kOutputSlots; ++k)
        add("outputPaths[" + std::to_string(k) + "]", "/outputPaths/" + std::to_string(k),
            FieldKind::Path, offsetof(S, outputPaths) + kPathSize * k, "output template");

    OSTREL_FIELD(etInterval, Int32, "Evapotranspiration (ET)");
    OSTREL_FIELD(canopyEvapInterval, Int32, "Total Evaporation");
    OSTREL_FIELD(interceptedEvapInterval, Int32, "Eva. of Intercepted water");
    OSTREL_FIELD(litterEvapInterval, Int32, "Litter Evaporation");
    OSTREL_FIELD(soilEvapInterval, Int32, "Soil Evaporation");
    OSTREL_FIELD(mossTranspInterval, Int32, "Moss Transpiration");
    OSTREL_FIELD(satTranspInterval, Int32, "Saturated Transpiron");
    OSTREL_FIELD(unsatTranspInterval, Int32, "UnSaturated Transpiron");
    OSTREL_FIELD(understoryTranspInterval, Int32, "Understory Transpiration");
    OSTREL_FIELD(netRadiationInterval, Int32, "Net Radiation");
    OSTREL_FIELD(latentHeatInterval, Int32, "Latent Heat Flux");
    OSTREL_FIELD(sensibleHeatInterval, Int32, "Sensible Heat Flux");
    OSTREL_FIELD(gppInterval, Int32, "Daily GPP");
    OSTREL_FIELD(nppInterval, Int32, "Daily NPP");
    OSTREL_FIELD(nepInterval, Int32, "Daily NEP");
    OSTREL_FIELD(raInterval, Int32, "Daily Ra");
    OSTREL_FIELD(rhInterval, Int32, "Daily Rh");
    OSTREL_FIELD(runoffTotalInterval, Int32, "Total Surface Runoff");
    OSTREL_FIELD(baseflowInterval, Int32, "Daily Total BaseFlow");
    OSTREL_FIELD(inflowInterval, Int32, "Total Base InFlow");
    OSTREL_FIELD(outflowInterval, Int32, "Total Base OutFlow");
    OSTREL_FIELD(capillaryRiseInterval, Int32, "Capillary Rise");
    OSTREL_FIELD(percolationInterval, Int32, "Percol. to Saturated Zone");
    OSTREL_FIELD(satDeficitInterval, Int32, "Saturation Deficit");
    OSTREL_FIELD(unsatStorageInterval, Int32, "UnSaturated Storage");
    OSTREL_FIELD(waterTableInterval, Int32, "Water Table Depth");
    OSTREL_FIELD(snowSweInterval, Int32, "Snow Water Equ.");
    OSTREL_FIELD(snowDepthInterval, Int32, "Snow Depth");
    OSTREL_FIELD(snowDensityInterval, Int32, "Snow Density");
    OSTREL_FIELD(saveTotalGpp, Int32, "Total/Summed GPP");
    OSTREL_FIELD(saveTotalNpp, Int32, "Total/Summed NPP");
    OSTREL_FIELD(saveTotalNep, Int32, "Total/Summed NEP");
    OSTREL_FIELD(saveTotalEt, Int32, "Total/Summed ET");
#undef OSTREL_FIELD

    // Land-cover ranges in storage order, each named by its class and end.
    for (int i = 0; i < 16; ++i) {
        for (int row = 0; row < kLandCoverRangeRows; ++row) {
            const LandCoverRangeRow& r = LandCoverRangeRowAt(row);
            if (r.minIndex != i && r.maxIndex != i) continue;
            // When a row's min and max indexes are equal, the slot is named as a minimum.
            const char* end = r.minIndex == i ? "min" : "max";
            const std::string cls = VegClassKey(r.classColumn);
            add("landCoverRanges." + cls + "." + end, "/landCoverRanges/" + cls + "/" + end,
                FieldKind::Int32, offsetof(S, landCoverRanges) + sizeof(int32_t) * i,
                std::string(r.label) + (r.minIndex == i ? " minimum" : " maximum"));
        }
    }
    // Parameters are stored row by row, kVegClasses doubles to a row; the name uses the
    // parameter's key while the pointer uses its row number, so vegParams.X.key and /vegParams/r/X
    // address the same double.
    for (int r = 0; r < kVegParamRows; ++r)
        for (int c = 0; c < kVegClasses; ++c)
            add(std::string("vegParams.") + VegClassKey(c) + "." + VegParamKey(r),
                "/vegParams/" + std::to_string(r) + "/" + VegClassKey(c), FieldKind::Double,
                offsetof(S, vegParams) + sizeof(double) * (kVegClasses * r + c),
                std::string(VegParamLabel(r)) + ", " + VegClassColumnHeading(c));
    return f;
}

// The shortest text that reads back to the same value; plain decimals for everyday
// magnitudes (0.0003 rather than 3e-04), exponent notation only for very small or large.
template <typename T>
std::string Shortest(T value) {
    // to_chars writes no terminator, so the string is built from buffer up to result.ptr.
    char buffer[512];
    const T magnitude = value < 0 ? -value : value;
    // 0.0003 lies in [1e-6, 1e15) and is written fixed; 1e-7 or 1e20 take the shortest general
    // form, and a NaN fails both comparisons and takes the general form too.
    const bool plain = magnitude == 0 || (magnitude >= T(1e-6) && magnitude < T(1e15));
    const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value,
                                              std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename T>
bool ParseWhole(const std::string& text, T& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars refuses a leading '+', so one is skipped; the text must then be non-empty and
    // read to its end, so "", "+" and " 5" are refused, as is a value beyond the type's range.
    if (first != last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && first != last;
}

// Integer fields take digits only, so that "2.5" is refused rather than cut to 2.
std::optional<std::string> NotA(const SettingsField& field, const std::string& text,
                                const char* what) {
    // Builds the message from the field name, the quoted text and the expected form, e.g.
    // startDay: "x" is not a number.
    return field.name + ": \"" + text + "\" is not " + what + ".";
}

// Levenshtein distance kept in one row of the table; letters compare case-insensitively, so
// startday and startDay are 0 apart.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // diagonal holds the previous row's value at j-1, saved through up before row[j] is
        // overwritten.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// "vegParams.Conifer[8]" / "vegParams.Conifer.8" -> "vegParams.Conifer.vmax25";
// "landCoverRanges[6]" -> "landCoverRanges.Agricultural.max". Empty when not such a form.
std::string CanonicalName(std::string_view name) {
    constexpr std::string_view kVeg = "vegParams.";
    // For "vegParams.Conifer[8]", rest is Conifer[8] and the split falls on '['. The bracket is
    // dropped from 8], row 8 is checked against kVegParamRows and the class key, and the
    // parameter's key replaces the number.
    if (name.substr(0, kVeg.size()) == kVeg) {
        const std::string_view rest = name.substr(kVeg.size());
        const auto split = rest.find_first_of(".[");
        if (split == std::string_view::npos) return {};
        const std::string cls(rest.substr(0, split));
        std::string_view index = rest.substr(split + 1);
        if (rest[split] == '[') {
            if (index.empty() || index.back() != ']') return {};
            index.remove_suffix(1);
        }
        int row = -1;
        const auto result = std::from_chars(index.data(), index.data() + index.size(), row);
        // The index must be read whole as an integer; a negative or too large row, or an unknown
        // class, gives no alias.
        if (result.ec != std::errc() || result.ptr != index.data() + index.size()) return {};
        if (row < 0 || row >= kVegParamRows || VegClassOfKey(cls.c_str()) < 0) return {};
        return "vegParams." + cls + "." + VegParamKey(row);
    }
    constexpr std::string_view kRanges = "landCoverRanges[";
    // For landCoverRanges[6], the first range row whose min or max index is 6 gives the class and
    // the end; an index no row names gives no alias.
    if (name.substr(0, kRanges.size()) == kRanges && name.back() == ']') {
        const std::string_view index = name.substr(kRanges.size(), name.size() - kRanges.size() - 1);
        int i = -1;
        const auto result = std::from_chars(index.data(), index.data() + index.size(), i);
        if (result.ec != std::errc() || result.ptr != index.data() + index.size()) return {};
        for (int row = 0; row < kLandCoverRangeRows; ++row) {
            const LandCoverRangeRow& r = LandCoverRangeRowAt(row);
            if (r.minIndex == i || r.maxIndex == i)
                return std::string("landCoverRanges.") + VegClassKey(r.classColumn) +
                       (r.minIndex == i ? ".min" : ".max");
        }
    }
    return {};
}

// Built once on first use from SettingsFields; the pointers stay valid because that table is a
// static that is never changed. std::less<> lets find take a string_view without building a
// string, and on a repeated name emplace keeps the first field.
const std::map<std::string, const SettingsField*, std::less<>>& ByName() {
    static const auto map = [] {
        std::map<std::string, const SettingsField*, std::less<>> m;
        for (const SettingsField& f : SettingsFields()) m.emplace(f.name, &f);
        return m;
    }();
    return map;
}

const std::map<std::string, const SettingsField*, std::less<>>& ByPointer() {
    static const auto map = [] {
        std::map<std::string, const SettingsField*, std::less<>> m;
        for (const SettingsField& f : SettingsFields()) m.emplace(f.pointer, &f);
        return m;
    }();
    return map;
}

}  // namespace

const std::vector<SettingsField>& SettingsFields() {
    static const std::vector<SettingsField> fields = BuildFields();
    return fields;
}

// A listed name is found directly; only a miss is tried as an alias, and the alias must itself be
// a listed name.
const SettingsField* FindSettingsField(std::string_view name) {
    const auto& map = ByName();
    if (auto it = map.find(name); it != map.end()) return it->second;
    const std::string canonical = CanonicalName(name);
    if (canonical.empty()) return nullptr;
    auto it = map.find(canonical);
    return it == map.end() ? nullptr : it->second;
}

const SettingsField* FindSettingsFieldByPointer(std::string_view pointer) {
    const auto& map = ByPointer();
    auto it = map.find(pointer);
    return it == map.end() ? nullptr : it->second;
}

namespace {
// Scans every field through a pointer to member, so names and pointers share one search; ties keep
// the earlier field, and an empty table gives an empty string.
std::string Closest(std::string_view text, std::string SettingsField::*key) {
    std::string best;
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    for (const SettingsField& f : SettingsFields()) {
        const std::size_t d = EditDistance(text, f.*key);
        if (d < bestDistance) {
            bestDistance = d;
            best = f.*key;
        }
    }
    return best;
}
}  // namespace

std::string ClosestFieldName(std::string_view name) { return Closest(name, &SettingsField::name); }

std::string ClosestFieldPointer(std::string_view pointer) {
    return Closest(pointer, &SettingsField::pointer);
}

// Each kind reads its type from the offset through Load; floating values go through Shortest so
// the text reads back to the same value.
std::string FormatFieldValue(const ProjectSettings& s, const SettingsField& field) {
    switch (field.kind) {
        case FieldKind::Int32: return std::to_string(Load<int32_t>(s, field.offset));
        // The byte is widened by to_string, so it prints as a number, not as a character.
        case FieldKind::UInt8: return std::to_string(Load<uint8_t>(s, field.offset));
        case FieldKind::Float32: return Shortest(Load<float>(s, field.offset));
        case FieldKind::Double: return Shortest(Load<double>(s, field.offset));
        case FieldKind::Path: {
            const char* p = reinterpret_cast<const char*>(&s) + field.offset;
            // strnlen stops at kPathSize, so a path field that fills its array without a NUL is
            // still read only within the field.
            return std::string(p, strnlen(p, kPathSize));
        }
    }
    return {};
}

std::optional<std::string> ParseFieldValue(ProjectSettings& s, const SettingsField& field,
                                           const std::string& text) {
    // On a refused value the message is returned and nothing is stored; Store runs only after a
    // full parse.
    switch (field.kind) {
        case FieldKind::Int32: {
            int32_t v = 0;
            if (!ParseWhole(text, v)) return NotA(field, text, "a whole number in -2147483648..2147483647");
            Store(s, field.offset, v);
            return std::nullopt;
        }
        case FieldKind::UInt8: {
            // The value is read as an int and range-checked, so 256 or -1 is refused instead of
            // wrapping into the byte.
            int v = 0;
            if (!ParseWhole(text, v) || v < 0 || v > 255) return NotA(field, text, "a whole number in 0..255");
            Store(s, field.offset, static_cast<uint8_t>(v));
            return std::nullopt;
        }
        case FieldKind::Float32: {
            float v = 0;
            if (!ParseWhole(text, v)) return NotA(field, text, "a number");
            Store(s, field.offset, v);
            return std::nullopt;
        }
        case FieldKind::Double: {
            double v = 0;
            if (!ParseWhole(text, v)) return NotA(field, text, "a number");
            Store(s, field.offset, v);
            return std::nullopt;
        }
        case FieldKind::Path: {
            // The bytes at the offset are viewed as the path array, so StorePathField can write it
            // with the array's size.
            char(&target)[kPathSize] =
                *reinterpret_cast<char(*)[kPathSize]>(reinterpret_cast<char*>(&s) + field.offset);
            return StorePathField(target, text, field.name);
        }
    }
    return std::nullopt;
}

}  // namespace ostrel::cli
