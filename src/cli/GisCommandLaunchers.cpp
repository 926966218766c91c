// import and export as ostrel-cli lists them: called, ostrel-cli replaces itself (exec) with
// ostrel-cli-gis from its own directory, handing on the command and its arguments as they
// were given, so that the output, the exit status and a signal reach the caller as from one
// process. GDAL and NetCDF, with the hundred libraries behind them, take about 50 ms to load
// and bind; every other command starts without them.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "GisCommandTexts.h"

namespace ostrel::cli {

namespace {

// ostrel-cli-gis beside the running program (the build tree and an installed bin/ alike);
// empty when the running program cannot be found. Never a bare name: that would run whatever
// file of that name the working directory holds.
std::filesystem::path GisProgramPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.is_absolute()) return {};
    return self.parent_path() / "ostrel-cli-gis";
}

[[noreturn]] void RunGisProgram(const std::string& command, const std::vector<std::string>& rest) {
    const std::string program = GisProgramPath().string();
    if (program.empty()) {
        std::cerr << "error: cannot find the folder of this program, where ostrel-cli-gis (which "
                     "runs '"
                  << command << "') lives\n";
        throw CLI::RuntimeError(1);
    }
    std::vector<std::string> words = {"ostrel-cli", command};
    words.insert(words.end(), rest.begin(), rest.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::cout.flush();
    ::execv(program.c_str(), argv.data());
    std::cerr << "error: cannot start " << program << " (which runs '" << command
              << "'): " << std::strerror(errno) << '\n';
    throw CLI::RuntimeError(1);
}

}  // namespace

void AddGisCommandLaunchers(CLI::App& app) {
    const struct {
        const char* name;
        std::string description;
    } commands[] = {
        {"import", std::string(kImportDescription) + " Kinds: see 'import --help'."},
        {"export", kExportDescription},
    };
    for (const auto& c : commands) {
        CLI::App* command = app.add_subcommand(c.name, c.description);
        // Every word after the command's name, --help included, goes to ostrel-cli-gis as it is.
        command->prefix_command();
        command->allow_extras();
        command->set_help_flag();
        const std::string name = c.name;
        command->callback([command, name] { RunGisProgram(name, command->remaining()); });
    }
}

}  // namespace ostrel::cli
