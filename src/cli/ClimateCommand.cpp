// ostrel-cli climate PROJECT.qxps: the climate interpolation of a project, in the terminal.
#include <iostream>
#include <memory>
#include <string>

#include "CliCommands.h"
#include "MpiPeers.h"
#include "ProjectJob.h"
#include "TerminalJobRunner.h"
#include "jobs/Job.h"
#include "climate/ClimateInterpolation.h"

namespace ostrel::cli {

namespace {

int RunClimateCommand(const std::string& projectPath, bool sidecars) {
    // Under an MPI launcher this process is one rank of a distributed interpolation; rank 0
    // shows the progress.
    MpiSession mpi;
    if (!mpi.Error().empty()) {
        std::cerr << "error: " << mpi.Error() << "\n";
        return 1;
    }
    auto job = std::make_unique<Job>();
    job->jobKind = kJobClimate;
    job->sidecars = sidecars;
    job->peers = mpi.Peers();
    if (!PrepareProjectJob(projectPath, *job)) {
        mpi.LeaveBeforeStart("cannot prepare the project " + projectPath + " (see this rank's error)");
        return 1;
    }
    std::ostream quiet(nullptr);
    TerminalRunOptions options;
    options.overallFraction = OverallFractionOfDayBar;  // each day takes its share of the bar
    if (mpi.Rank() != 0) options.out = &quiet;
    return RunJobInTerminal(*job, RunClimateThread, options);
}

}  // namespace

void AddClimateCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "climate", "Interpolate the station weather of a project into daily climate rasters");
    auto project = std::make_shared<std::string>();
    command->add_option("project", *project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    auto sidecars = std::make_shared<bool>(false);
    command->add_flag("--sidecars", *sidecars,
                      "Write an ESRI .hdr and .prj beside every climate raster (GIS tools then "
                      "open them directly)");
    command->callback([project, sidecars] {
        const int status = RunClimateCommand(*project, *sidecars);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
