// The sub-commands of ostrel-cli. Each group registers itself on the application; the
// registration functions live in one file per group.
#pragma once

#include <CLI/CLI.hpp>

namespace ostrel::cli {

void AddSettingsCommands(CLI::App& app);  // settings new|show|set|export|import
void AddClimateCommand(CLI::App& app);    // climate PROJECT.qxps
void AddRunCommand(CLI::App& app);        // run PROJECT.qxps
void AddRecordCommand(CLI::App& app);     // record PROJECT.qxps [--previous]
void AddSampleCommand(CLI::App& app);     // sample DIR
void AddRenderCommand(CLI::App& app);     // render RASTER -o OUT
void AddDeriveCommand(CLI::App& app);     // derive PROJECT.qxps slope|aspect
#ifdef OSTREL_HAVE_GIS
// In the program ostrel-cli-gis, which alone links GDAL and NetCDF:
void AddImportCommand(CLI::App& app);     // import PROJECT.qxps KIND FILE | --all DIR
void AddExportCommand(CLI::App& app);     // export PROJECT.qxps OUTPUT -o FILE
// In ostrel-cli: import and export, each handing its arguments to ostrel-cli-gis.
void AddGisCommandLaunchers(CLI::App& app);
#endif
// Analysis tools.
void AddSeriesCommand(CLI::App& app);     // series PROJECT.qxps OUTPUT
void AddFramesCommand(CLI::App& app);     // frames PROJECT.qxps OUTPUT -o DIR
void AddPointCommand(CLI::App& app);      // point PROJECT.qxps ROW COL
void AddCompareCommand(CLI::App& app);    // compare A.qxps B.qxps OUTPUT [--day D | --total]
void AddScaleCommand(CLI::App& app);      // scale PROJECT.qxps --factor F ...

// Runs the command line with the commands that `addCommands` registers; returns the process
// exit status.
int RunCommandLine(int argc, char** argv, void (*addCommands)(CLI::App& app));
// The command line of ostrel-cli: every command.
int RunCommandLine(int argc, char** argv);

// `status`, or 1 with the reason on stderr when a write to standard output failed with
// `writeError` (an errno; 0 = none) and the command had not failed already.
int FinishStandardOutput(int status, int writeError);

}  // namespace ostrel::cli
