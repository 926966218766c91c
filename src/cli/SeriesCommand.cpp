// ostrel-cli series PROJECT.qxps OUTPUT: the daily average of an output over the watershed,
// a sub-region or a pixel, as the desktop's time-series window computes and saves it.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "StopSignals.h"
#include "CompleteDaysLimit.h"
#include "DailyOutput.h"
#include "GraphPainter.h"
#include "NumberLists.h"
#include "OutputSeries.h"
#include "project/PathRoutines.h"
#include "project/TargetFile.h"
#include "viewer/SeriesGraph.h"
#include "viewer/TimeSeries.h"

namespace ostrel::cli {

namespace {

struct SeriesOptions {
    std::string project;
    std::string output;
    std::string region;
    std::string point;
    std::string out;
    std::string plot;
    std::string plotSize = "800x500";
    int decimals = -1;
};

int RunSeriesCommand(const SeriesOptions& o) {
    // Ctrl-C or SIGTERM outside the job lets the command finish the file it is writing and
    // end as stopped, instead of dying in the middle of it.
    StopSignals interrupts;
    ProjectSettings s;
    if (!ReadProject("series", o.project, s)) return 1;
    if (!LimitToCompleteDays("series", s)) return 1;
    DailyOutput output;
    if (!ResolveDailyOutput("series", s, o.output, output)) return 1;

    // Columns and lines as the desktop shows them: 1-based, inclusive.
    int x0 = 1, y0 = 1, x1 = s.pixels, y1 = s.lines;
    if (!o.region.empty()) {
        const auto region = ParseIntegerList(o.region, ',', 4);
        if (!region) {
            std::cerr << "series: --region must be X0,Y0,X1,Y1 (columns and lines from 1), not '"
                      << o.region << "'\n";
            return 1;
        }
        x0 = (*region)[0], y0 = (*region)[1], x1 = (*region)[2], y1 = (*region)[3];
        if (x0 > x1 || y0 > y1) {
            std::cerr << "series: --region " << o.region << " is reversed: X0 must not exceed X1 "
                      << "nor Y0 exceed Y1\n";
            return 1;
        }
    }
    if (!o.point.empty()) {
        const auto point = ParseIntegerList(o.point, ',', 2);
        if (!point) {
            std::cerr << "series: --point must be X,Y (column and line from 1), not '" << o.point
                      << "'\n";
            return 1;
        }
        x0 = x1 = (*point)[0];
        y0 = y1 = (*point)[1];
    }
    if (x0 < 1 || y0 < 1 || x1 > s.pixels || y1 > s.lines) {
        std::cerr << "series: (" << x0 << "," << y0 << ")-(" << x1 << "," << y1
                  << ") lies outside the grid: columns 1.." << s.pixels << ", lines 1.."
                  << s.lines << "\n";
        return 1;
    }
    int width = 0, height = 0;
    if (!o.plot.empty()) {
        const auto size = ParseIntegerList(o.plotSize, 'x', 2);
        if (!size || (*size)[0] < 100 || (*size)[1] < 100 || (*size)[0] > 10000 ||
            (*size)[1] > 10000) {
            std::cerr << "series: --plot-size must be WIDTHxHEIGHT, 100..10000 each\n";
            return 1;
        }
        width = (*size)[0];
        height = (*size)[1];
    }
    // The files written never replace the project file; directories, pipes and devices of
    // their names are refused before the series is computed.
    const std::vector<ProtectedFile> inputs{{o.project, "the project file"}};
    for (const std::string* target : {&o.out, &o.plot}) {
        if (target->empty()) continue;
        if (auto refused = CheckWriteTarget(*target, inputs)) {
            std::cerr << "series: " << *refused << "\n";
            return 1;
        }
    }
    std::vector<SeriesPoint> points;
    const int status = AverageOutputSeries("series", s, output, x0, y0, x1, y1, points);
    if (status != 0) return status;

    // The graph keeps the values with the map window's decimals; the text is the graph's
    // points, as the time-series window saves them.
    SeriesGraph graph;
    graph.Reset(o.decimals >= 0 ? o.decimals : output.decimals);
    for (const SeriesPoint& p : points) graph.AddPoint(p.day, p.value);
    graph.SetTitles("Day of Year", output.title.empty() ? o.output : output.title);
    if (o.out.empty()) {
        std::cout << FormatSeriesText(graph.Points()) << std::flush;
    } else if (!WriteSeriesFile(o.out, graph.Points())) {
        std::cerr << "series: cannot write " << o.out << "\n";
        return 1;
    } else {
        std::cerr << "series: " << o.out << ": " << graph.GetCount() << " days\n";
    }
    if (!o.plot.empty()) {
        if (!WriteGraphPng(graph, o.plot, width, height)) {
            std::cerr << "series: cannot write " << o.plot << "\n";
            return 1;
        }
        std::cerr << "series: " << o.plot << " " << width << " x " << height << "\n";
    }
    return interrupts.Take() ? 130 : 0;
}

}  // namespace

void AddSeriesCommand(CLI::App& app) {
    auto o = std::make_shared<SeriesOptions>();
    auto* cmd = app.add_subcommand(
        "series", "Average a daily output over the watershed, a sub-region or a pixel, day by day");
    cmd->add_option("project", o->project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    cmd->add_option("output", o->output, "Output file prefix, e.g. Daily_NPP")->required();
    auto* region = cmd->add_option("--region", o->region,
                                   "Sub-region X0,Y0,X1,Y1: columns and lines from 1, inclusive");
    cmd->add_option("--point", o->point, "One pixel X,Y: column and line from 1")
        ->excludes(region);
    cmd->add_option("-o,--out", o->out, "Text file (\"%d\\t%.10f\" per day); default: stdout");
    cmd->add_option("--plot", o->plot, "Draw the graph into this PNG file");
    cmd->add_option("--decimals", o->decimals,
                    "Decimals the values are kept with, as the map window's precision "
                    "(default: the output's, 2 for most)")
        ->check(CLI::Range(0, 9));
    cmd->add_option("--plot-size", o->plotSize, "Size of the plot, WIDTHxHEIGHT (800x500)");
    cmd->callback([o] {
        const int status = RunSeriesCommand(*o);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
