// ostrel-cli run PROJECT.qxps: the model run of a project in the terminal, with live
// progress, Ctrl-C, the failure reason, and a closing summary.
#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "CliCommands.h"
#include "RunSummary.h"
#include "jobs/Job.h"
#include "model/ModelRun.h"
#include "TerminalJobRunner.h"
#include "jobs/JobSettingsCheck.h"
#include "project/VEROD_ProjectSettings.h"

namespace ostrel::cli {

namespace {

int RunModelCommand(const std::string& projectPath) {
    auto job = std::make_unique<Job>();
    job->jobKind = kJobModelRun;
    if (!ReadSettingsFile(projectPath, job->settings)) {
        std::cerr << "error: cannot read project settings file " << projectPath
                  << " (missing, or shorter than " << kSettingsFileSize << " bytes)\n";
        return 1;
    }
    // The record's values first: nothing is created for a project that cannot run.
    if (auto reason = CheckJobRecordValues(job->settings)) {
        std::cerr << "error: " << projectPath << ": " << *reason << "\n";
        return 1;
    }
    if (auto reason = CreateOutputDirectories(job->settings, true)) {
        std::cerr << "error: " << *reason << "\n";
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const int status = RunJobInTerminal(*job, RunModelThread);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) return status;

    RunTotals totals;
    if (auto reason = ReadRunTotals(job->settings, totals))
        std::cerr << "warning: no per-class summary: " << *reason << "\n";
    PrintRunSummary(std::cout, job->settings, seconds, totals);
    return 0;
}

}  // namespace

void AddRunCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "run", "Run the KOVA-Selvage model over the days of a project (climate rasters first)");
    auto project = std::make_shared<std::string>();
    command->add_option("project", *project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    command->callback([project] {
        const int status = RunModelCommand(*project);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
