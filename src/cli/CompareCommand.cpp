// ostrel-cli compare A.qxps B.qxps OUTPUT [--day D | --total | --series] [-o diff.bin]
// [--plot diff.png]: one output of two runs of the same grid. A map: B - A per pixel with the
// statistics of the difference over the active pixels of A (watershed mask and land cover
// not 0), optionally written as a raster of the output's type with its .hdr, and drawn with a
// diverging colour scale centred on 0. --series: the two basin-mean series day by day.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "CliCommands.h"
#include "CompleteDaysLimit.h"
#include "DailyOutput.h"
#include "StopSignals.h"
#include "GraphPainter.h"
#include "MapLegendImage.h"
#include "OutputSeries.h"
#include "SettingsFile.h"
#include "jobs/JobSettingsCheck.h"
#include "project/EsriHeader.h"
#include "project/Georeference.h"
#include "project/OutputCatalogue.h"
#include "project/ProjectSettings.h"
#include "project/RasterConventions.h"
#include "project/TargetFile.h"
#include "viewer/DivergingColors.h"
#include "viewer/Map.h"
#include "viewer/OutputMapCommands.h"
#include "viewer/RunComparison.h"
#include "viewer/SeriesGraph.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel::cli {

namespace {

// An empty out or plot means that option was not given, and day 0 means no --day.
struct CompareOptions {
    std::string projectA, projectB, output, out, plot;
    int day = 0;
    bool total = false;
    bool series = false;
};

// The plotted map is fitted into this many pixels; the legend goes beside it.
constexpr int kPlotWidth = 640, kPlotHeight = 480;

// Never returns. The thrown status 1 becomes the process exit status without further output.
[[noreturn]] void Refuse(const std::string& reason) {
    std::cerr << "compare: " << reason << "\n";
    throw CLI::RuntimeError(1);
}

// Refuses when the file cannot be read or its record values fail the check. Only the check's
// message is prefixed with the path.
ProjectSettings Load(const std::string& path) {
    std::string error;
    auto loaded = LoadSettings(path, error);
    if (!loaded) Refuse(error);
    if (auto reason = CheckJobRecordValues(*loaded)) Refuse(path + ": " + *reason);
    return *loaded;
}

// The files written never replace an input; directories, pipes and devices of their names
// are refused before anything is computed.
void CheckTargets(const CompareOptions& o, const std::vector<ProtectedFile>& inputs) {
    std::error_code ec;
    // Both names are compared in weakly canonical form, so "x.png" and "./x.png" count as the same
    // file.
    if (!o.out.empty() && !o.plot.empty() &&
        std::filesystem::weakly_canonical(o.out, ec) ==
            std::filesystem::weakly_canonical(o.plot, ec))
        Refuse("-o and --plot name the same file: " + o.plot);
    for (const std::string* target : {&o.out, &o.plot})
        if (!target->empty())
            if (auto refused = CheckWriteTarget(*target, inputs)) Refuse(*refused);
}

// The difference map drawn as a map window shows it, coloured blue below 0 and red above.
void PlotDifference(const CompareOptions& o, const ProjectSettings& a, const std::string& raster,
                    int type, int decimals, const std::vector<ProtectedFile>& inputs) {
    // The difference is drawn by reading it back from the raster file through a map, as the viewer
    // does.
    CMap map;
    map.m_strPath = raster;
    map.m_strName = std::filesystem::path(raster).filename().string();
    map.m_strColorFile = ColorFilePath(map.m_strName);
    if (map.m_strColorFile.empty()) Refuse("cannot create a private temporary directory");
    map.SetAvailableSize(kPlotHeight, kPlotWidth);
    // Uses header 0 and A's grid; B's grid was already checked to match.
    map.SetSpecs(0, a.pixels, a.lines, type, 0, decimals, "");
    if (!map.Serialize(false) || !ApplyDivergingColors(map))
        Refuse("cannot draw the difference: " + map.GetErrorReason());
    // For example, the title reads "Daily_NPP, day 200: B - A" or "Daily_NPP, annual total: B -
    // A".
    const std::string title =
        o.output + (o.total ? ", annual total" : ", day " + std::to_string(o.day)) + ": B - A";
    if (auto failed = WriteMapWithLegendPng(map, title, o.plot, inputs)) Refuse(*failed);
    std::cout << "difference drawn into " << o.plot << "\n";
}

void CompareMaps(const CompareOptions& o) {
    const ProjectSettings a = Load(o.projectA);
    const ProjectSettings b = Load(o.projectB);
    if (auto mismatch = GridMismatch(a, o.projectA, b, o.projectB)) Refuse(*mismatch);
    const int slot = FindOutputSlotByName(o.output);
    if (slot < 0)
        Refuse("no output named \"" + o.output + "\" (use a file prefix such as Daily_NPP)");
    // This holds when both or neither of --day and --total are given. For example, with neither,
    // false == false, so the command is refused.
    if (o.total == (o.day != 0)) Refuse("give either --day D, --total or --series");
    const OutputFileKind kind = o.total ? OutputFileKind::Total : OutputFileKind::Day;
    const OutputMapCommand* command = FindOutputMapCommand(slot, kind);
    // Only a total needs a map command; a daily output without one is still compared.
    if (o.total && !command) Refuse("output " + o.output + " has no annual total");
    const int type = OutputTypeCode(slot, kind);

    const std::string pathA = OutputMapPath(a, slot, kind, o.day);
    const std::string pathB = OutputMapPath(b, slot, kind, o.day);
    // These four files are protected from -o and --plot, so neither option can overwrite a project
    // file or a compared raster.
    const std::vector<ProtectedFile> inputs{{o.projectA, "the project file of A"},
                                            {o.projectB, "the project file of B"},
                                            {pathA, "the raster of A"},
                                            {pathB, "the raster of B"}};
    // Targets are checked before the difference is computed, so a bad name fails before any work
    // is done.
    CheckTargets(o, inputs);
    MapDifference difference;
    if (auto failed = DifferenceOfMaps(a, pathA, pathB, type, difference)) Refuse(*failed);
    std::cout << "A: " << pathA << "\nB: " << pathB << "\n"
              << FormatMapDifference(o.output, difference) << "\n";

    // The difference values are encoded in the output's own type, the same type named in the .hdr.
    const std::string bytes = DifferenceBytes(difference.values, type);
    std::string raster = o.out;
    if (!o.out.empty()) {
        if (auto failed = WriteTargetFile(o.out, bytes, inputs)) Refuse(*failed);
        if (auto failed = WriteEsriSidecar(o.out, GeoreferenceOf(a), type, std::nullopt))
            Refuse(*failed);
        std::cout << "difference written to " << o.out << "\n";
    } else if (!o.plot.empty()) {
        // The map is drawn from a file: a private one when no raster is asked for.
        const std::string directory = SessionTempDirectory();
        if (directory.empty()) Refuse("cannot create a private temporary directory");
        // With --plot alone, the raster goes into the session directory as OUTPUT-difference.bin,
        // with no protected inputs to check.
        raster = directory + o.output + "-difference.bin";
        if (auto failed = WriteTargetFile(raster, bytes)) Refuse(*failed);
    }
    // Without --plot, only the statistics (and any -o raster) are produced.
    if (o.plot.empty()) return;
    PlotDifference(o, a, raster, type,
                   DifferenceMapDecimals(slot, kind, std::fabs(difference.largest)), inputs);
}

void CompareSeries(const CompareOptions& o) {
    // CLI11 already excludes these flags; this check repeats the rule in the command's own words.
    if (o.total || o.day != 0)
        Refuse("--series compares every day; it goes with neither --day nor --total");
    if (!o.out.empty()) Refuse("-o writes a difference map; --series prints its table");
    ProjectSettings a = Load(o.projectA);
    ProjectSettings b = Load(o.projectB);
    if (auto mismatch = GridMismatch(a, o.projectA, b, o.projectB)) Refuse(*mismatch);
    // No raster paths are resolved yet, so only the project files are protected, and only --plot
    // can be a target here.
    CheckTargets(o, {{o.projectA, "the project file of A"}, {o.projectB, "the project file of B"}});
    // These failures throw status 1 with no message of their own here.
    if (!LimitToCompleteDays("compare", a) || !LimitToCompleteDays("compare", b))
        throw CLI::RuntimeError(1);
    DailyOutput outputA, outputB;
    if (!ResolveDailyOutput("compare", a, o.output, outputA) ||
        !ResolveDailyOutput("compare", b, o.output, outputB))
        throw CLI::RuntimeError(1);
    std::vector<SeriesPoint> seriesA, seriesB;
    // The pointers let one loop body fill each run's series in place.
    for (auto [settings, output, series] :
         {std::tuple{&a, &outputA, &seriesA}, std::tuple{&b, &outputB, &seriesB}}) {
        // The averaging window spans the whole grid, from 1, 1 to pixels, lines. A non-zero status
        // is passed on as the exit status.
        const int status = AverageOutputSeries("compare", *settings, *output, 1, 1,
                                               settings->pixels, settings->lines, *series);
        if (status != 0) throw CLI::RuntimeError(status);
    }
    const SeriesDifference difference = DifferenceOfSeries(seriesA, seriesB);
    // With no day in common, there is nothing to print or draw.
    if (difference.rows.empty()) Refuse("the two runs have no day of " + o.output + " in common");
    std::cout << "A: " << o.projectA << "\nB: " << o.projectB << "\n"
              << FormatSeriesDifference(o.output, difference) << std::flush;
    if (o.plot.empty()) return;

    SeriesGraph graph;
    graph.Reset(DifferenceDecimals(std::fabs(difference.largest), outputA.decimals));
    for (const SeriesDifferenceRow& row : difference.rows)
        graph.AddPoint(row.day, static_cast<float>(row.Difference()));
    // Falls back to the output's file prefix when the output has no title.
    graph.SetTitles("Day of Year", (outputA.title.empty() ? o.output : outputA.title) + ": B - A");
    if (!WriteGraphPng(graph, o.plot, 800, 500)) Refuse("cannot write " + o.plot);
    std::cout << "difference drawn into " << o.plot << "\n";
}

}  // namespace

void AddCompareCommand(CLI::App& app) {
    // The options live in a shared pointer so the callback keeps them alive after this function
    // returns.
    auto options = std::make_shared<CompareOptions>();
    auto* cmd = app.add_subcommand(
        "compare",
        "One output of two runs on the same grid: B - A per pixel and its statistics, "
        "or the two basin-mean series day by day");
    cmd->add_option("A", options->projectA, "Project settings file of run A (.qxps)")->required();
    cmd->add_option("B", options->projectB, "Project settings file of run B (.qxps)")->required();
    cmd->add_option("OUTPUT", options->output, "Output, by its file prefix, e.g. Daily_NPP")
        ->required();
    auto* day = cmd->add_option("--day", options->day, "Day of year of a daily output")
                    ->check(CLI::Range(1, 366));
    auto* total =
        cmd->add_flag("--total", options->total, "The annual total of the output")->excludes(day);
    cmd->add_flag("--series", options->series,
                  "Compare the basin-mean series of a daily output, day by day")
        ->excludes(day)
        ->excludes(total);
    cmd->add_option("-o,--out", options->out, "Write the difference as a raster with its .hdr");
    cmd->add_option("--plot", options->plot,
                    "Draw the difference map (or, with --series, the daily difference) into "
                    "this PNG file");
    cmd->callback([options] {
        // Ctrl-C or SIGTERM lets the command finish the file it is writing and remove its
        // private temporary directory.
        StopSignals interrupts;
        SessionTempDirectoryScope sessionFiles;
        if (options->series)
            CompareSeries(*options);
        else
            CompareMaps(*options);
        // A stop request received during the command gives exit status 130 once the command has
        // finished.
        if (interrupts.Take()) throw CLI::RuntimeError(130);
    });
}

}  // namespace ostrel::cli
