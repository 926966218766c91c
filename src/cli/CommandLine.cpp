#include "CliCommands.h"

#include <iostream>

namespace ostrel::cli {

int RunCommandLine(int argc, char** argv) {
    CLI::App app{"ostrel-cli: run the KOVA-Selvage V2.0. model and its tools from the terminal"};
    app.require_subcommand(1);
    AddSettingsCommands(app);
    AddClimateCommand(app);
    AddRunCommand(app);
    AddSampleCommand(app);
    AddRenderCommand(app);
    AddDeriveCommand(app);
#ifdef OSTREL_HAVE_GIS
    AddImportCommand(app);
    AddExportCommand(app);
#endif
    AddSeriesCommand(app);
    AddFramesCommand(app);
    AddPointCommand(app);
    AddScaleCommand(app);
    // A failing command throws CLI::RuntimeError(status) from its callback after printing its
    // reason; CLI11 turns that into the exit status without printing anything more.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return 0;
}

}  // namespace ostrel::cli
