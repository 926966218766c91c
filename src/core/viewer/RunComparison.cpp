/*
 * Compares the outputs of two model runs. FindOutputOfPath recognises a raster path as an output
 * of a project, and OutputTypeCode gives its element type. DifferenceOfMaps reads both rasters
 * plus project A's watershed mask and land cover, computes B - A in every cell and gathers
 * statistics over the active cells. DifferenceBytes turns the differences back into raster bytes,
 * and the Decimals functions pick a display precision. DifferenceOfSeries pairs two daily series
 * by day. Failures come back as message texts, success as no text.
 */
#include "viewer/RunComparison.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>

#include "project/OutputCatalogue.h"
#include "project/RasterConventions.h"
#include "viewer/Map.h"

namespace ostrel {

namespace {

// The file is opened at its end so that tellg gives its size. It must hold exactly the expected
// bytes, so a raster of another grid or element type is refused before any read.
std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t expected,
                                         std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return "cannot open " + path;
    const auto size = static_cast<long long>(in.tellg());
    if (size != static_cast<long long>(expected))
        return path + " holds " + std::to_string(size) + " bytes, not the " +
               std::to_string(expected) + " of its project's grid";
    in.seekg(0);
    bytes.resize(expected);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(expected)))
        return "cannot read " + path;
    return std::nullopt;
}

// Values keep their stored units: int16 climate tenths are not divided by 10. Float32 and int16
// are decoded in host byte order. Any other type code reads the unsigned byte at the start of each
// element.
std::optional<std::string> ReadValues(const std::string& path, int typeCode, std::size_t cells,
                                      std::vector<double>& values) {
    const auto size = static_cast<std::size_t>(ElementSize(typeCode));
    std::vector<char> bytes;
    if (auto failed = ReadFileBytes(path, cells * size, bytes)) return failed;
    values.resize(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        const char* at = bytes.data() + i * size;
        if (typeCode == kFloat32) {
            float v;
            std::memcpy(&v, at, sizeof v);
            values[i] = v;
        } else if (typeCode == kInt16) {
            int16_t v;
            std::memcpy(&v, at, sizeof v);
            values[i] = v;
        } else {
            values[i] = static_cast<uint8_t>(*at);
        }
    }
    return std::nullopt;
}

// %.9g gives enough significant digits to tell any two float32 values apart.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string DayList(const std::vector<int>& days) {
    std::string text;
    for (int day : days) text += (text.empty() ? "" : ", ") + std::to_string(day);
    return text;
}

}  // namespace

// Tries every slot that has a map command, Day before Total before Static. It returns the first
// whose path equals `path` exactly, with no normalisation. Day files are tried only for the given
// day and only when it is not negative. The returned day is 0 for the other kinds.
std::optional<ComparedOutput> FindOutputOfPath(const ProjectSettings& settings,
                                               const std::string& path, int day) {
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        for (OutputFileKind kind :
             {OutputFileKind::Day, OutputFileKind::Total, OutputFileKind::Static}) {
            if (!FindOutputMapCommand(slot, kind)) continue;
            const int fileDay = kind == OutputFileKind::Day ? day : 0;
            if (kind == OutputFileKind::Day && day < 0) continue;
            if (OutputMapPath(settings, slot, kind, fileDay) == path)
                return ComparedOutput{slot, kind, fileDay};
        }
    }
    return std::nullopt;
}

int OutputTypeCode(int slot, OutputFileKind kind) {
    if (const OutputMapCommand* command = FindOutputMapCommand(slot, kind))
        return command->typeCode;
    // Outputs without a map command: climate rasters are int16, everything else float32.
    const bool climate = std::string(CatalogueEntryOf(slot).text).rfind("climate\\", 0) == 0;
    return climate ? kInt16 : kFloat32;
}

std::optional<std::string> GridMismatch(const ProjectSettings& a, const std::string& nameA,
                                        const ProjectSettings& b, const std::string& nameB) {
    if (a.lines == b.lines && a.pixels == b.pixels) return std::nullopt;
    return "the grids differ: " + nameA + " is " + std::to_string(a.lines) + " x " +
           std::to_string(a.pixels) + ", " + nameB + " is " + std::to_string(b.lines) + " x " +
           std::to_string(b.pixels) + " (lines x pixels)";
}

// Only a's grid, watershed mask and land cover are used, and ReadFileBytes requires B to have
// exactly the same byte count. All four files are read before d is reset, so a failure leaves the
// caller's d as it was.
std::optional<std::string> DifferenceOfMaps(const ProjectSettings& a, const std::string& pathA,
                                            const std::string& pathB, int typeCode,
                                            MapDifference& d) {
    const std::size_t pixels = static_cast<std::size_t>(a.pixels);
    const std::size_t cells = static_cast<std::size_t>(a.lines) * pixels;
    std::vector<double> va, vb;
    std::vector<char> mask, cover;
    if (auto failed = ReadValues(pathA, typeCode, cells, va)) return failed;
    if (auto failed = ReadValues(pathB, typeCode, cells, vb)) return failed;
    if (auto failed = ReadFileBytes(PathField(a.watershedFile), cells, mask)) return failed;
    if (auto failed = ReadFileBytes(PathField(a.landCoverFile), cells, cover)) return failed;

    d = MapDifference();
    d.values.resize(cells);
    double sum = 0;
    d.minimum = std::numeric_limits<double>::infinity();
    d.maximum = -d.minimum;
    std::size_t largestAt = 0;
    // Every cell gets its difference, but only cells whose mask and land-cover bytes are both
    // nonzero count towards the statistics. The minimum starts at +infinity and the maximum at
    // -infinity, so the first active cell sets both. The strict > keeps the earliest cell when
    // several share the largest magnitude.
    for (std::size_t i = 0; i < cells; ++i) {
        const double diff = vb[i] - va[i];
        d.values[i] = diff;
        if (mask[i] == 0 || cover[i] == 0) continue;
        ++d.activePixels;
        sum += diff;
        d.minimum = std::fmin(d.minimum, diff);
        d.maximum = std::fmax(d.maximum, diff);
        if (diff != 0) ++d.differingPixels;
        if (std::fabs(diff) > std::fabs(d.largest)) {
            d.largest = diff;
            largestAt = i;
        }
    }
    if (d.activePixels == 0)
        return "the project of " + pathA + " has no active pixel (mask and land cover not 0)";
    d.mean = sum / static_cast<double>(d.activePixels);
    d.largestLine = static_cast<int>(largestAt / pixels) + 1;
    d.largestPixel = static_cast<int>(largestAt % pixels) + 1;
    return std::nullopt;
}

// Differences are written in host byte order. For int16 they are clamped to -32768..32767 before
// the cast, and the cast truncates fractions toward zero: 40000.7 becomes 32767 and -3.9 becomes
// -3. For the byte type they are clamped to 0..255, so every negative difference writes 0.
std::string DifferenceBytes(const std::vector<double>& values, int typeCode) {
    std::string bytes;
    bytes.reserve(values.size() * static_cast<std::size_t>(ElementSize(typeCode)));
    for (double d : values) {
        if (typeCode == kFloat32) {
            const float v = static_cast<float>(d);
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        } else if (typeCode == kInt16) {
            const auto v = static_cast<int16_t>(std::fmax(-32768.0, std::fmin(32767.0, d)));
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        } else {
            bytes.push_back(
                static_cast<char>(static_cast<uint8_t>(std::fmax(0.0, std::fmin(255.0, d)))));
        }
    }
    return bytes;
}

std::string FormatMapDifference(const std::string& output, const MapDifference& d) {
    const std::string summary = output + ", B - A over " + std::to_string(d.activePixels) +
                                " active pixels: mean " + Number(d.mean) + ", min " +
                                Number(d.minimum) + ", max " + Number(d.maximum) + "; ";
    // Where nothing differs there is no largest difference to place.
    if (d.differingPixels == 0) return summary + "no pixel differs";
    return summary + std::to_string(d.differingPixels) + " pixels differ; largest difference " +
           Number(d.largest) + " at line " + std::to_string(d.largestLine) + ", pixel " +
           std::to_string(d.largestPixel);
}

// Gives enough decimals to show about three significant digits of the magnitude, and never fewer
// than the output's own. A magnitude of 0.0042 gives ceil(2 + 2.38) = 5 decimals. A magnitude of
// 150 gives ceil(-0.18) = 0, so the output's decimals stay. Zero, negative and non-finite
// magnitudes keep the output's decimals, and the result is clamped to 0..CMap::kMaxDecimals.
int DifferenceDecimals(double magnitude, int outputDecimals) {
    int decimals = outputDecimals;
    if (magnitude > 0 && std::isfinite(magnitude))
        decimals = std::max(decimals, static_cast<int>(std::ceil(2.0 - std::log10(magnitude))));
    return std::clamp(decimals, 0, CMap::kMaxDecimals);
}

// Outputs that are not float32 keep the command's decimals, or 0 without a command. Float32
// outputs start from the command's decimals, or 2, and may gain more.
int DifferenceMapDecimals(int slot, OutputFileKind kind, double magnitude) {
    const OutputMapCommand* command = FindOutputMapCommand(slot, kind);
    if (OutputTypeCode(slot, kind) != kFloat32) return command ? command->decimals : 0;
    return DifferenceDecimals(magnitude, command ? command->decimals : 2);
}

// A day repeated within one series keeps its last value. std::map iterates in ascending day order,
// so rows, onlyA and onlyB all come out sorted by day. With no common day, the statistics keep
// their defaults. A largestDay of 0 marks that no row is taken yet, so the first row seeds the
// largest difference. Later rows replace it only with a strictly larger magnitude.
SeriesDifference DifferenceOfSeries(const std::vector<SeriesPoint>& a,
                                    const std::vector<SeriesPoint>& b) {
    std::map<int, double> byDayA, byDayB;
    for (const SeriesPoint& p : a) byDayA[p.day] = p.value;
    for (const SeriesPoint& p : b) byDayB[p.day] = p.value;
    SeriesDifference d;
    for (const auto& [day, value] : byDayA) {
        const auto other = byDayB.find(day);
        if (other == byDayB.end())
            d.onlyA.push_back(day);
        else
            d.rows.push_back({day, value, other->second});
    }
    for (const auto& [day, value] : byDayB)
        if (!byDayA.count(day)) d.onlyB.push_back(day);
    if (d.rows.empty()) return d;
    double sum = 0;
    d.minimum = std::numeric_limits<double>::infinity();
    d.maximum = -d.minimum;
    for (const SeriesDifferenceRow& row : d.rows) {
        const double diff = row.Difference();
        sum += diff;
        d.minimum = std::fmin(d.minimum, diff);
        d.maximum = std::fmax(d.maximum, diff);
        if (diff != 0) ++d.differingDays;
        if (d.largestDay == 0 || std::fabs(diff) > std::fabs(d.largest)) {
            d.largest = diff;
            d.largestDay = row.day;
        }
    }
    d.mean = sum / static_cast<double>(d.rows.size());
    return d;
}

std::string FormatSeriesDifference(const std::string& output, const SeriesDifference& d) {
    std::string text = "Day\tA\tB\tB - A\n";
    char line[160];
    // One tab-separated line per common day, with ten decimals. The summary and the lists of
    // unmatched days follow; each list is left out when it is empty.
    for (const SeriesDifferenceRow& row : d.rows) {
        std::snprintf(line, sizeof line, "%d\t%.10f\t%.10f\t%.10f\n", row.day, row.a, row.b,
                      row.Difference());
        text += line;
    }
    text += output + " basin mean, B - A over " + std::to_string(d.rows.size()) + " days: mean " +
            Number(d.mean) + ", min " + Number(d.minimum) + ", max " + Number(d.maximum) + "; ";
    if (d.differingDays == 0)
        text += "no day differs\n";
    else
        text += std::to_string(d.differingDays) + " days differ; largest difference " +
                Number(d.largest) + " on day " + std::to_string(d.largestDay) + "\n";
    if (!d.onlyA.empty()) text += "days only A has: " + DayList(d.onlyA) + "\n";
    if (!d.onlyB.empty()) text += "days only B has: " + DayList(d.onlyB) + "\n";
    return text;
}

}  // namespace ostrel
