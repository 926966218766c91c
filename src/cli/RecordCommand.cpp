// ostrel-cli record PROJECT.qxps [--previous]: prints the record of the project's last model
// run (run.json in its output directory), or of the run before it (run.prev.json).
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "CliCommands.h"
#include "SettingsFile.h"
#include "model/RunRecord.h"

namespace ostrel::cli {

namespace {

// Loads the project only to find where its run records live. The record is copied byte for byte to
// stdout without being parsed. Status 1 covers an unreadable project, a missing or unreadable
// record, and a failed write to stdout.
int PrintRecord(const std::string& projectPath, bool previous) {
    std::string error;
    const auto settings = LoadSettings(projectPath, error);
    if (!settings) {
        std::cerr << "record: " << error << "\n";
        return 1;
    }
    const std::string path = previous ? PreviousRunRecordPath(*settings) : RunRecordPath(*settings);
    // Opened in binary so the record's bytes reach stdout unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "record: " << projectPath << " has no "
                  << (previous ? "record of an earlier run" : "run record") << " (" << path
                  << " does not exist or cannot be read); `ostrel-cli run` writes one\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::cout << text.str();
    // The stream state is tested after the flush, so a write error on stdout, such as a full disk,
    // gives status 1 rather than 0.
    std::cout.flush();
    return std::cout ? 0 : 1;
}

}  // namespace

void AddRecordCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "record", "Print the record of the project's last model run (run.json: settings, inputs "
                  "with their SHA-256, times, warnings, water balance)");
    // The values live in shared_ptrs that the callback captures, so they outlive this function
    // while CLI11 parses into them.
    auto project = std::make_shared<std::string>();
    command->add_option("project", *project, "Project settings file (.qxps)")->required();
    auto previous = std::make_shared<bool>(false);
    command->add_flag("--previous", *previous,
                      "Print the record of the run before the last one (run.prev.json)");
    // A nonzero status is thrown as CLI::RuntimeError, which carries it out as the exit code.
    command->callback([project, previous] {
        const int status = PrintRecord(*project, *previous);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
