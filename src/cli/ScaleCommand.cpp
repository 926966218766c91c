// ostrel-cli scale PROJECT.qxps --factor F --inputs DIR --outputs DIR -o NEW.qxps: the scaling
// module from the terminal: the project's inputs aggregated by F into DIR, and a new project
// file for the coarser grid.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "DailyOutput.h"
#include "SettingsFile.h"
#include "TerminalJobRunner.h"
#include "project/ProjectInputFiles.h"
#include "scaling/ScaledProject.h"
#include "scaling/ScalingJob.h"
#include "project/ProjectSettings.h"
#include "project/TargetFile.h"

namespace ostrel::cli {

namespace {

// Filled in by the options of AddScaleCommand; factor stays 0 until --factor is parsed.
struct ScaleOptions {
    std::string project;
    int factor = 0;
    std::string inputs;
    std::string outputs;
    std::string out;
};

// The scaled project stores its folders, so they are made absolute: the project then runs
// from any working directory.
std::string AbsoluteFolder(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    // On an error or an empty argument the text comes back unchanged, so an empty folder stays
    // empty and is not created below.
    if (ec || folder.empty()) return folder;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Takes the options by value so the folders can be rewritten in place.
int RunScaleCommand(ScaleOptions o) {
    o.inputs = AbsoluteFolder(o.inputs);
    o.outputs = AbsoluteFolder(o.outputs);
    auto job = std::make_unique<Job>();
    job->jobKind = kJobScaling;
    if (!ReadProject("scale", o.project, job->settings)) return 1;
    // A copy that the checks and the scaled settings read, apart from the job's own settings.
    const ProjectSettings settings = job->settings;
    const std::string factorMessage = CheckScalingFactor(o.factor, settings.lines, settings.pixels);
    if (!factorMessage.empty()) {
        // The range shown is 2 up to the shorter side: for 200 × 250, 2..200.
        std::cerr << "scale: " << factorMessage << " (2.."
                  << std::min(settings.lines, settings.pixels) << ")\n";
        return 1;
    }
    // The new project file never replaces the project being scaled nor one of its inputs;
    // refused before any scaling.
    std::vector<ProtectedFile> inputs{{o.project, "the project being scaled"}};
    // The same protected list is passed to SaveSettings at the end, so the save refuses these
    // files too.
    for (ProtectedFile& input : ProjectInputFiles(settings)) inputs.push_back(std::move(input));
    if (auto refused = CheckWriteTarget(o.out, inputs)) {
        std::cerr << "scale: " << *refused << "\n";
        return 1;
    }
    // The command line creates the two folders when they are missing.
    std::error_code ec;
    // Errors are ignored here; a folder that still doesn't exist is refused by the checks below.
    for (const std::string& folder : {o.inputs, o.outputs})
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (!IsValidScaledInputDirectory(settings, o.inputs)) {
        std::cerr << "scale: Invalid scaled input files' directory. Select another directory. ("
                  << o.inputs << ": it must exist and hold none of the project's inputs)\n";
        return 1;
    }
    if (!IsValidScaledOutputDirectory(settings, o.outputs)) {
        std::cerr << "scale: Invalid scaled output files' directory. Select another directory. ("
                  << o.outputs << ": it must exist and differ from the project's outputs)\n";
        return 1;
    }
    ProjectSettings scaled{};
    // Built before the long scaling run, so a failing combination stops the command before any
    // file is scaled.
    if (auto reason = BuildScaledSettings(settings, o.factor, o.inputs, o.outputs, scaled)) {
        std::cerr << "scale: " << *reason << "\n";
        return 1;
    }
    auto parameters = std::make_unique<ScalingParameters>();
    if (auto reason = PrepareScaling(settings, o.factor, o.inputs, *parameters)) {
        std::cerr << "scale: " << *reason << "\n";
        return 1;
    }
    job->parameters = std::move(parameters);
    TerminalRunOptions run;
    run.overallFraction = [](const std::string& status, double bar) {
        // Progress maps into halves: with the "Scaling Remaining" status, bar 0.4 shows 0.7;
        // otherwise 0.4 shows 0.2.
        return status.rfind("Scaling Remaining", 0) == 0 ? 0.5 + bar / 2 : bar / 2;
    };
    const int status = RunJobInTerminal(*job, RunScalingThread, run);
    if (status != 0) return status;

    // A failed copy only warns; the scaled project is still saved.
    if (!CopyClimateFile(settings, o.inputs))
        std::cerr << "scale: Could not copy Base Station Climate file to new location. Try "
                     "copying it manually.\n";
    std::string error;
    if (!SaveSettings(o.out, scaled, error, inputs)) {
        std::cerr << "scale: Error saving scaled project settings to file.\nThe input files were "
                     "still properly scaled and placed in the directory:\n\""
                  << o.inputs << "\".\n(" << error << ")\n";
        return 1;
    }
    std::cout << o.out << ": " << scaled.lines << " lines x " << scaled.pixels << " pixels of "
              << scaled.horzResolution << " x " << scaled.vertResolution << " m\n";
    return 0;
}

}  // namespace

void AddScaleCommand(CLI::App& app) {
    // Shared so the callback keeps the options alive after this function returns; CLI11 writes
    // into them while parsing.
    auto o = std::make_shared<ScaleOptions>();
    auto* cmd = app.add_subcommand(
        "scale", "Aggregate a project's inputs to a grid coarser by an integer factor");
    cmd->add_option("project", o->project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    cmd->add_option("--factor", o->factor, "Scaling factor (2 or more)")->required();
    cmd->add_option("--inputs", o->inputs, "Folder of the scaled inputs")->required();
    cmd->add_option("--outputs", o->outputs, "Output directory of the scaled project")->required();
    cmd->add_option("-o,--out", o->out, "New project settings file (.qxps)")->required();
    cmd->callback([o] {
        const int status = RunScaleCommand(*o);
        // A nonzero status leaves as CLI::RuntimeError carrying that exit code.
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
