// ostrel-cli sample DIR: writes the bundled sample watershed project.
#include <iostream>
#include <memory>

#include "CliCommands.h"
#include "SampleTables.h"
#include "SampleWatershed.h"

namespace ostrel::cli {

void AddSampleCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "sample", "Write a deterministic sample watershed project (rasters, station file, "
                  "settings) into DIR");
    struct Args {
        std::string directory;
        SampleOptions options;
    };
    // Args sits in a shared_ptr, so the bound option targets and the --terrain lambda that
    // captures it stay valid after this function returns.
    auto args = std::make_shared<Args>();
    command->add_option("dir", args->directory, "Directory to write the sample into")->required();
    // capture_default_str shows the initial SampleOptions value as the default in the help.
    command->add_option("--lines", args->options.lines, "Grid lines (rows)")
        ->check(CLI::Range(20, 4800))
        ->capture_default_str();
    command->add_option("--pixels", args->options.pixels, "Grid pixels (columns)")
        ->check(CLI::Range(20, 5700))
        ->capture_default_str();
    command->add_flag("--full-year", args->options.fullYear,
                      "Simulate days 1..365 instead of days 166..196");
    command->add_option("--days", args->options.days,
                        "Simulated days from the first one (default: the whole month, or the "
                        "whole year with --full-year)")
        ->check(CLI::Range(1, 365));
    command->add_flag("--all-inside", args->options.allInside,
                      "Put every pixel inside the watershed mask (benchmarks)");
    // Only "rough" sets roughTerrain. default_str affects the help alone: without --terrain this
    // function is not called and roughTerrain keeps its initial value.
    command->add_option_function<std::string>(
               "--terrain",
               [args](const std::string& kind) { args->options.roughTerrain = kind == "rough"; },
               "smooth: landforms with a few metres of roughness over tens of cells; rough: "
               "besides, relief, soils and cover that change from cell to cell as on a real "
               "30 m elevation model")
        ->check(CLI::IsMember({"smooth", "rough"}))
        ->default_str("smooth");
    command->callback([args] {
        std::string project;
        // BuildSampleProject returns a reason on failure. On success it sets project to the path
        // printed below.
        if (auto reason = BuildSampleProject(args->directory, args->options, project)) {
            std::cerr << "error: " << *reason << "\n";
            throw CLI::RuntimeError(1);
        }
        // The suggested order runs climate before run, as the run command needs the climate
        // rasters first.
        std::cout << "Sample project written: " << project << "\n"
                  << "Next: ostrel-cli climate " << project << "\n"
                  << "      ostrel-cli run " << project << "\n";
    });
}

}  // namespace ostrel::cli
