#include "CliCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    // A failing command throws CLI::RuntimeError(status) from its callback after printing its
    // reason; CLI11 turns that into the exit status without printing anything more.
    int status = 0;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        status = app.exit(e);
    }
    return FinishStandardOutput(status);
}

int FinishStandardOutput(int status) {
    // A command whose output did not reach its destination (a full disk, a closed pipe) has
    // not done its work: the buffered rest is flushed here and any failed write fails the
    // command.
    errno = 0;
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed) return status;
    const int error = errno;
    std::cerr << "error: cannot write to standard output"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string())
              << '\n';
    return status != 0 ? status : 1;
}

}  // namespace ostrel::cli
