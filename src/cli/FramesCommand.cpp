// ostrel-cli frames PROJECT.qxps OUTPUT -o DIR: the animation's frames of a daily output, one
// PNG per simulated day, classified with the colour classes a map window of the first day
// gets (the frames the desktop's animation plays), streamed a row at a time into the PNGs.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CliCommands.h"
#include "CompleteDaysLimit.h"
#include "DailyOutput.h"
#include "StopSignals.h"
#include "NumberLists.h"
#include "PngFrames.h"
#include "TerminalJobRunner.h"
#include "project/PathRoutines.h"
#include "viewer/Map.h"
#include "viewer/SessionTempDirectory.h"
#include "viewer/TimeSeries.h"

namespace ostrel::cli {

namespace {

struct FramesOptions {
    std::string project;
    std::string output;
    std::string out;
    std::string size;
};

int RunFramesCommand(const FramesOptions& o) {
    // Ctrl-C or SIGTERM outside the job waits until the temporary files are gone.
    StopSignals interrupts;
    SessionTempDirectoryScope sessionFiles;
    auto job = std::make_unique<Job>();
    job->jobKind = kJobAnimationFrames;
    if (!ReadProject("frames", o.project, job->settings)) return 1;
    if (!LimitToCompleteDays("frames", job->settings)) return 1;
    const ProjectSettings& s = job->settings;
    DailyOutput output;
    if (!ResolveDailyOutput("frames", s, o.output, output)) return 1;
    int availWidth = s.pixels, availHeight = s.lines;
    if (!o.size.empty()) {
        if (auto bad = ParseImageSize(o.size, "--size", kMaxFrameSide, availWidth, availHeight)) {
            std::cerr << "frames: " << *bad << "\n";
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    if (!std::filesystem::is_directory(o.out, ec)) {
        std::cerr << "frames: cannot create the directory " << o.out << "\n";
        return 1;
    }

    // The map of the first day that has a file gives the classes, palette and zoom.
    const int first = SeriesFirstDay(s, output.outputTemplate);
    std::string firstFile;
    for (int d = first; d <= s.endDay && firstFile.empty(); ++d) {
        const std::string path = BuildNumberedPath(output.outputTemplate, d);
        if (std::filesystem::exists(path, ec)) firstFile = path;
    }
    if (firstFile.empty()) {
        std::cerr << "frames: no day of " << first << " ... " << s.endDay << " has a file "
                  << FileNameOfPath(BuildNumberedPath(output.outputTemplate, first)) << "\n";
        return 1;
    }
    CMap map;
    map.m_strPath = firstFile;
    map.m_strName = FileNameOfPath(firstFile);
    map.m_strColorFile = ColorFilePath(map.m_strName);
    map.SetAvailableSize(availHeight, availWidth);
    map.SetSpecs(0, s.pixels, s.lines, output.typeCode, 0, output.decimals, output.title);
    map.SetClassesOnly(true);
    if (map.m_strColorFile.empty() || !map.Serialize(false)) {
        std::cerr << "frames: cannot load " << firstFile << ": " << map.GetErrorReason() << "\n";
        return 1;
    }

    // Every day that has a file becomes a PNG, classified a band of lines at a time by one of
    // the worker threads (one per core), which hands each row to its PNG encoder at once.
    const MapSize size = map.GetDisplaySize();
    auto parameters = std::make_unique<PngFramesParameters>();
    parameters->map = &map;
    parameters->threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int d = first; d <= s.endDay; ++d) {
        const std::string path = BuildNumberedPath(output.outputTemplate, d);
        if (!std::filesystem::exists(path, ec)) continue;
        parameters->frames.push_back({d, path, JoinPath(o.out, SplitPath(path).fileName + ".png")});
    }
    job->parameters = std::move(parameters);
    const int status = RunJobInTerminal(*job, RunPngFramesThread);
    const int written = job->ParametersAs<PngFramesParameters>()->written;
    DeleteColorFile(map.m_strColorFile);
    if (status != 0) return status;
    if (interrupts.Take()) return 130;
    std::cerr << "frames: " << written << " frames of " << size.width << " x " << size.height
              << " in " << o.out << "\n";
    return 0;
}

}  // namespace

void AddFramesCommand(CLI::App& app) {
    auto o = std::make_shared<FramesOptions>();
    auto* cmd = app.add_subcommand(
        "frames", "Draw one PNG per simulated day of a daily output, in the first day's colours");
    cmd->add_option("project", o->project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    cmd->add_option("output", o->output, "Output file prefix, e.g. Daily_NPP")->required();
    cmd->add_option("-o,--out", o->out, "Directory of the PNG frames (created when missing)")
        ->required();
    cmd->add_option("--size", o->size,
                    "Available size WIDTHxHEIGHT the map is fitted into (default: 100 %)");
    cmd->callback([o] {
        const int status = RunFramesCommand(*o);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
