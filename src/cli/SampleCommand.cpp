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
    auto args = std::make_shared<Args>();
    command->add_option("dir", args->directory, "Directory to write the sample into")->required();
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
    command->callback([args] {
        std::string project;
        if (auto reason = BuildSampleProject(args->directory, args->options, project)) {
            std::cerr << "error: " << *reason << "\n";
            throw CLI::RuntimeError(1);
        }
        std::cout << "Sample project written: " << project << "\n"
                  << "Next: ostrel-cli climate " << project << "\n"
                  << "      ostrel-cli run " << project << "\n";
    });
}

}  // namespace ostrel::cli
