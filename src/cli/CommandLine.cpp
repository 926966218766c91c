#include "CliCommands.h"

#include <cstring>
#include <iostream>

#include "StandardOutputBuffer.h"

namespace ostrel::cli {

namespace {

void AddEveryCommand(CLI::App& app) {
    AddSettingsCommands(app);
    AddClimateCommand(app);
    AddRunCommand(app);
    AddRecordCommand(app);
    AddSampleCommand(app);
    AddRenderCommand(app);
    AddDeriveCommand(app);
#ifdef OSTREL_HAVE_GIS
    AddGisCommandLaunchers(app);
#endif
    AddSeriesCommand(app);
    AddFramesCommand(app);
    AddPointCommand(app);
    AddCompareCommand(app);
    AddScaleCommand(app);
}

}  // namespace

int RunCommandLine(int argc, char** argv) { return RunCommandLine(argc, argv, &AddEveryCommand); }

int RunCommandLine(int argc, char** argv, void (*addCommands)(CLI::App& app)) {
    // Standard output goes through a buffer that keeps the first write error (see
    // FinishStandardOutput); the stream's own buffer comes back at the end.
    StandardOutputBuffer output;
    std::streambuf* previous = std::cout.rdbuf(&output);
    CLI::App app{"ostrel-cli: run the KOVA-Selvage V2.0. model and its tools from the terminal"};
    app.require_subcommand(1);
    addCommands(app);
    // A failing command throws CLI::RuntimeError(status) from its callback after printing its
    // reason; CLI11 turns that into the exit status without printing anything more.
    int status = 0;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        status = app.exit(e);
    }
    std::cout.flush();
    std::cout.rdbuf(previous);
    return FinishStandardOutput(status, output.Error());
}

int FinishStandardOutput(int status, int writeError) {
    // A command whose output did not reach its destination (a full disk, a closed file) has
    // not done its work.
    if (writeError == 0) return status;
    std::cerr << "error: cannot write to standard output: " << std::strerror(writeError) << '\n';
    return status != 0 ? status : 1;
}

}  // namespace ostrel::cli
