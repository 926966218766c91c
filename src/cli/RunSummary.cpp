/*
 * Builds the closing summary of a run. Each land-cover code is mapped to a named vegetation class,
 * and the requested annual-total rasters are read row by row in step with the land cover and the
 * watershed mask. Per-class sums over active pixels then become means. ReadRunTotals fills the
 * RunTotals that PrintRunSummary formats as a speed line, a water-model line and a fixed-width
 * table. The order of kSummaryClasses decides both which class a code falls in and the order of
 * the rows, with "other" last.
 */
#include "RunSummary.h"

#include <array>
#include <cstdio>
#include <map>
#include <ostream>

#include "project/OutputCatalogue.h"
#include "io/RasterRows.h"
#include "processes/LandCoverClass.h"
#include "project/PixelRecords.h"

namespace ostrel::cli {

namespace {

// The classes in the order a code is tested and reported, with their names in the summary.
struct NamedClass {
    VegClass vegClass;
    const char* name;
};

// Both the classification list in LandCoverClassName and the report order follow this sequence.
constexpr std::array<NamedClass, 8> kSummaryClasses = {{
    {kConifer, "conifer"},
    {kDeciduous, "deciduous"},
    {kMixed, "mixed"},
    {kAgricultural, "agricultural"},
    {kPasture, "pasture"},
    {kOpen, "open"},
    {kUrban, "urban"},
    {kWater, "water"},
}};

// Pairs a column name with its output slot and a pointer to the settings flag that says whether
// the project saves that total.
struct TotalSource {
    const char* name;
    int slot;
    int32_t ProjectSettings::*flag;
};

// Table columns follow this array's order, keeping only the totals whose flag is non-zero.
constexpr TotalSource kTotalSources[] = {
    {"GPP", kSlotGpp, &ProjectSettings::saveTotalGpp},
    {"NPP", kSlotNpp, &ProjectSettings::saveTotalNpp},
    {"NEP", kSlotNep, &ProjectSettings::saveTotalNep},
    {"ET", kSlotEt, &ProjectSettings::saveTotalEt},
};

}  // namespace

// A code whose class matches none of the eight named entries is reported as "other".
std::string LandCoverClassName(const ProjectSettings& s, int code) {
    const int vegClass =
        landCoverClass(code, s.landCoverRanges, {kConifer, kDeciduous, kMixed, kAgricultural,
                                                 kPasture, kOpen, kUrban, kWater});
    for (const NamedClass& c : kSummaryClasses)
        if (c.vegClass == vegClass) return c.name;
    return "other";
}

std::optional<std::string> ReadRunTotals(const ProjectSettings& s, RunTotals& totals) {
    // Cleared first, so nothing from an earlier call mixes into the result.
    totals = {};
    std::vector<RasterRowReader> sources;
    for (const TotalSource& t : kTotalSources) {
        if (!(s.*t.flag)) continue;
        const std::string path = TotalFileName(PathField(s.outputPaths[t.slot]));
        // The reader is placed in the vector before it is opened, so the open reader is the one
        // kept.
        sources.emplace_back();
        if (!sources.back().Open(path)) return "cannot open the annual total '" + path + "'";
        totals.names.push_back(t.name);
    }
    // With no total requested, the land cover and mask are never opened and the result is nothing.
    if (sources.empty()) return std::nullopt;

    RasterRowReader landCover, mask;
    if (!landCover.Open(PathField(s.landCoverFile)))
        return "cannot open the land cover raster '" + PathField(s.landCoverFile) + "'";
    if (!mask.Open(PathField(s.watershedFile)))
        return "cannot open the watershed mask '" + PathField(s.watershedFile) + "'";

    const std::size_t n = static_cast<std::size_t>(s.pixels);
    std::vector<uint8_t> codes(n), maskRow(n);
    std::vector<std::vector<float>> rows(sources.size(), std::vector<float>(n));
    // Keyed by class name: the active-pixel count plus one running sum per requested total.
    std::map<std::string, std::pair<long long, std::vector<double>>> sums;
    std::array<std::string, 256> classOf;
    // Naming all 256 byte codes once lets the pixel loop do a table lookup instead of range tests
    // at every pixel.
    for (int code = 0; code < 256; ++code) classOf[code] = LandCoverClassName(s, code);

    // All rasters advance one row per grid line in lockstep. A file that runs out before s.lines
    // rows stops the read with a reason.
    for (int line = 0; line < s.lines; ++line) {
        if (!landCover.ReadRow(codes.data(), n) || !mask.ReadRow(maskRow.data(), n))
            return "the land cover or mask raster is shorter than the grid";
        for (std::size_t k = 0; k < sources.size(); ++k)
            if (!sources[k].ReadRow(rows[k].data(), n))
                return "the annual total '" + sources[k].Path() + "' is shorter than the grid";
        for (std::size_t i = 0; i < n; ++i) {
            if (!IsActivePixel(codes[i], maskRow[i])) continue;
            auto& [count, values] = sums[classOf[codes[i]]];
            // The first active pixel of a class sizes its sums to the number of requested totals.
            if (values.empty()) values.assign(sources.size(), 0.0);
            ++count;
            for (std::size_t k = 0; k < sources.size(); ++k) values[k] += rows[k][i];
        }
    }
    // Classes come out in kSummaryClasses order, and those without an active pixel are skipped.
    // E.g. 4 conifer pixels whose GPP sums to 20 give a mean of 5.
    for (const NamedClass& c : kSummaryClasses) {
        auto it = sums.find(c.name);
        if (it == sums.end()) continue;
        ClassMeans m{c.name, it->second.first, {}};
        for (double v : it->second.second) m.means.push_back(v / m.pixels);
        totals.classes.push_back(std::move(m));
    }
    // "other" is appended after the named classes, so it is always the last row.
    if (auto it = sums.find("other"); it != sums.end()) {
        ClassMeans m{"other", it->second.first, {}};
        for (double v : it->second.second) m.means.push_back(v / m.pixels);
        totals.classes.push_back(std::move(m));
    }
    return std::nullopt;
}

void PrintRunSummary(std::ostream& out, const ProjectSettings& s, double wallSeconds,
                     const RunTotals& totals, int firstDay, WaterModel water) {
    if (firstDay <= 0) firstDay = s.startDay;
    // E.g. startDay 166, endDay 196, resumed at 180: 196 - 180 + 1 = 17 days.
    const long long days = static_cast<long long>(s.endDay) - firstDay + 1;
    // Computed in double, so lines x pixels x days cannot overflow an int.
    const double pixelDays = static_cast<double>(s.lines) * s.pixels * days;
    char line[256];
    std::snprintf(line, sizeof line,
                  "Simulated %lld day%s (days %d..%d) on %d x %d pixels in %.1f s: %.0f pixel-days/s\n",
                  days, days == 1 ? "" : "s", firstDay, s.endDay, s.lines, s.pixels, wallSeconds,
                  wallSeconds > 0 ? pixelDays / wallSeconds : 0.0);
    out << line;
    out << "Water model: " << WaterModelName(water) << "\n";
    // Without requested totals, the summary stops after the speed and water-model lines.
    if (totals.names.empty()) return;
    out << "Mean annual totals per land-cover class (active pixels; carbon x nppFactor " << s.nppFactor
        << "):\n";
    // The header widths (13, 9, then 12 per total) match the row formats below, so the columns
    // line up.
    std::snprintf(line, sizeof line, "  %-13s %9s", "class", "pixels");
    out << line;
    for (const std::string& name : totals.names) {
        std::snprintf(line, sizeof line, " %12s", name.c_str());
        out << line;
    }
    out << "\n";
    for (const ClassMeans& c : totals.classes) {
        std::snprintf(line, sizeof line, "  %-13s %9lld", c.className.c_str(), c.pixels);
        out << line;
        for (double v : c.means) {
            std::snprintf(line, sizeof line, " %12.4f", v);
            out << line;
        }
        out << "\n";
    }
}

}  // namespace ostrel::cli
