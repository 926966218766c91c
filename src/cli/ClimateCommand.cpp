// ostrel-cli climate PROJECT.qxps: the climate interpolation of a project, in the terminal.
#include <memory>
#include <string>

#include "CliCommands.h"
#include "ProjectJob.h"
#include "TerminalJobRunner.h"
#include "jobs/Job.h"
#include "model/ClimateInterpolation.h"

namespace ostrel::cli {

namespace {

int RunClimateCommand(const std::string& projectPath) {
    auto job = std::make_unique<Job>();
    job->jobKind = kJobClimate;
    if (!PrepareProjectJob(projectPath, *job)) return 1;
    return RunJobInTerminal(*job, RunClimateThread);
}

}  // namespace

void AddClimateCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "climate", "Interpolate the station weather of a project into daily climate rasters");
    auto project = std::make_shared<std::string>();
    command->add_option("project", *project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    command->callback([project] {
        const int status = RunClimateCommand(*project);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
