// ostrel-cli run PROJECT.qxps: the model run of a project in the terminal, with live
// progress, Ctrl-C, the failure reason, and a closing summary.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "CliCommands.h"
#include "NumberLists.h"
#include "MpiPeers.h"
#include "ProjectJob.h"
#include "SettingsJson.h"
#include "RunSummary.h"
#include "CarbonBalanceSummary.h"
#include "WaterBalanceSummary.h"
#include "TerminalJobRunner.h"
#include "jobs/Job.h"
#include "model/ModelRun.h"
#include "project/WaterModel.h"

namespace ostrel::cli {

namespace {

// The water model of the run: the one asked for on the command line, else the one kept
// beside the project, else the default. Nothing (with the reason printed) when the kept
// choice cannot be read.
std::optional<WaterModel> ChooseWaterModel(const std::string& projectPath,
                                           const std::string& asked) {
    // An explicit --water value wins outright, so the kept choice beside the project is not read
    // at all in that case.
    if (!asked.empty()) return ParseWaterModel(asked);
    const KeptWaterModel kept = ReadKeptWaterModel(projectPath);
    // A kept choice that exists but cannot be read stops the command with status 1 rather than
    // falling back to the default.
    if (kept.error) {
        std::cerr << "error: " << *kept.error << "\n";
        return std::nullopt;
    }
    // With no kept choice and no read error, the run uses kDefaultWaterModel.
    return kept.model.value_or(kDefaultWaterModel);
}

// Returns 1 for a setup failure, the runner's status when the run fails, and 0 otherwise. Only
// rank 0 of a successful run goes on to print the summaries.
int RunModelCommand(const std::string& projectPath, int threads, bool sidecars, int resumeDay,
                    double balanceTolerance, const std::string& water) {
    const auto waterModel = ChooseWaterModel(projectPath, water);
    if (!waterModel) return 1;
    // Under an MPI launcher this process is one rank of a distributed run: rank 0 shows the
    // progress and the summary, every rank reports a failure.
    MpiSession mpi;
    // The MPI session is checked before any job is built, so a broken launch fails before the
    // project is read.
    if (!mpi.Error().empty()) {
        std::cerr << "error: " << mpi.Error() << "\n";
        return 1;
    }
    auto job = std::make_unique<Job>();
    job->jobKind = kJobModelRun;
    job->threads = threads;
    job->sidecars = sidecars;
    job->resumeDay = resumeDay;
    job->waterModel = *waterModel;
    job->peers = mpi.Peers();
    // If preparation fails, this rank leaves the session with a message naming the project before
    // the distributed run starts.
    if (!PrepareProjectJob(projectPath, *job)) {
        mpi.LeaveBeforeStart("cannot prepare the project " + projectPath + " (see this rank's error)");
        return 1;
    }
    std::error_code ec;
    // If the absolute path cannot be formed, the path is kept as given. Otherwise it is
    // normalised, e.g. "a/../p.qxps" run from /w becomes "/w/p.qxps".
    const auto absolute = std::filesystem::absolute(projectPath, ec);
    job->projectFile = ec ? projectPath : absolute.lexically_normal().string();
    // This runs after PrepareProjectJob has filled job->settings, and serialises them with an
    // indent of 2.
    job->settingsJson = SettingsToJson(job->settings).dump(2);
    // The clock starts after preparation, so the reported seconds and speed cover the run itself,
    // not the reading of the project.
    const auto start = std::chrono::steady_clock::now();
    // A stream with a null buffer discards every write; ranks other than 0 send their progress
    // here.
    std::ostream quiet(nullptr);
    TerminalRunOptions options;
    options.overallFraction = OverallFractionOfDayBar;  // each day takes its share of the bar
    if (mpi.Rank() != 0) options.out = &quiet;
    const int status = RunJobInTerminal(*job, RunModelThread, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Every rank returns a failing status. Ranks other than 0 also return here on success, so only
    // rank 0 prints the summaries.
    if (status != 0 || mpi.Rank() != 0) return status;

    RunTotals totals;
    // ReadRunTotals returns a reason only on failure. A missing per-class table is just a warning,
    // and the command still succeeds.
    if (auto reason = ReadRunTotals(job->settings, totals))
        std::cerr << "warning: no per-class summary: " << *reason << "\n";
    PrintRunSummary(std::cout, job->settings, seconds, totals, resumeDay, job->waterModel);
    std::ifstream balance(WaterBalancePath(job->settings));
    // The CSV is parsed only if the stream opened. A failed open or an empty parse result both
    // lead to the same warning.
    if (auto days = balance ? ReadWaterBalanceCsv(balance) : std::nullopt)
        PrintWaterBalanceSummary(std::cout, std::cerr, *days, balanceTolerance);
    else
        std::cerr << "warning: cannot read " << WaterBalancePath(job->settings) << "\n";
    std::ifstream carbon(CarbonBalancePath(job->settings));
    if (auto days = carbon ? ReadCarbonBalanceCsv(carbon) : std::nullopt)
        PrintCarbonBalanceSummary(std::cout, *days);
    else
        std::cerr << "warning: cannot read " << CarbonBalancePath(job->settings) << "\n";
    return 0;
}

}  // namespace

// Each option value lives in a shared_ptr captured by the callback, because CLI11 binds options to
// variables that must outlive this function.
void AddRunCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "run", "Run the KOVA-Selvage model over the days of a project (climate rasters first)");
    auto project = std::make_shared<std::string>();
    command->add_option("project", *project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    // The default 0 lies outside the checked range 1..1024, so it only arises when --threads is
    // left out, the case the help calls all cores.
    auto threads = std::make_shared<int>(0);
    command->add_option("--threads", *threads,
                        "Threads that share the bands of lines (default: all cores); the files written "
                        "are the same for every count")
        ->check(CLI::Range(1, 1024));
    auto sidecars = std::make_shared<bool>(false);
    command->add_flag("--sidecars", *sidecars,
                      "Write an ESRI .hdr and .prj beside every raster the run leaves on disk "
                      "(GIS tools then open the outputs directly)");
    // 0 means no resume. PrintRunSummary treats a firstDay of 0 or less as the project's startDay.
    auto resume = std::make_shared<int>(0);
    command->add_option("--resume", *resume,
                        "Continue an interrupted run at day DAY from the state of day DAY - 1 "
                        "on disk; the files of the resumed days equal those of a whole run")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // Only the first parsed number is range-checked: e.g. "45" passes, "0" and "400"
                // fail the range test, and "abc" fails the parse.
                const auto day = ParseIntegerList(text, ',', 1);
                if (!day) return "--resume takes a day of the year, not '" + text + "'";
                if ((*day)[0] < 1 || (*day)[0] > 366)
                    return "--resume " + text + " is no day of the year (1..366)";
                // An empty string tells CLI11 the value is accepted.
                return {};
            },
            "DAY"));
    auto tolerance = std::make_shared<double>(kDefaultBalanceTolerance);
    command->add_option("--balance-tolerance", *tolerance,
                        "Largest absolute daily residual of the water balance (mm/day) that "
                        "passes without a warning")
        ->check(CLI::NonNegativeNumber);
    auto water = std::make_shared<std::string>();
    command->add_option("--water", *water,
                        "Water rules: 'conserving' (every flux moves water between stores, "
                        "the books close) or 'described' (the original rules, leaks included); "
                        "default: the choice kept beside the project (P.qxps.water), else " +
                            std::string(WaterModelName(kDefaultWaterModel)))
        ->check(CLI::IsMember({"conserving", "described"}));
    command->callback([project, threads, sidecars, resume, tolerance, water] {
        const int status =
            RunModelCommand(*project, *threads, *sidecars, *resume, *tolerance, *water);
        // A non-zero status becomes a CLI::RuntimeError, so the process exit code carries it.
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
