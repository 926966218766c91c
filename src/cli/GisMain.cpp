// ostrel-cli-gis: import and export, the commands that need GDAL and NetCDF. ostrel-cli runs
// this program in its own place when one of them is called (GisCommandLaunchers.cpp), so that
// no other command loads and binds those libraries and the hundred behind them at its start.
#include "CliCommands.h"

int main(int argc, char** argv) {
    return ostrel::cli::RunCommandLine(argc, argv, [](CLI::App& app) {
        ostrel::cli::AddImportCommand(app);
        ostrel::cli::AddExportCommand(app);
    });
}
