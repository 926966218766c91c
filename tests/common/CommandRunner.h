// Runs a shell command or ostrel-cli from a test and returns its exit status and what it
// printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace ostrel::testing {

struct CommandResult {
    int status;          // the exit status; -1 when the command did not exit normally
    std::string output;  // standard output, with standard error unless it was discarded
};

enum class ErrorStream { kMerged, kDiscarded };

inline CommandResult RunCommand(const std::string& command,
                                ErrorStream error = ErrorStream::kMerged) {
    const std::string line =
        command + (error == ErrorStream::kMerged ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string output;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int raw = pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

// The same, with the exit status in `status` (for tests that look at the text first).
inline std::string Capture(const std::string& command, int& status) {
    CommandResult result = RunCommand(command);
    status = result.status;
    return std::move(result.output);
}

#ifdef OSTREL_CLI_PATH
// ostrel-cli with `arguments` (already quoted for the shell).
inline CommandResult RunCli(const std::string& arguments,
                            ErrorStream error = ErrorStream::kMerged) {
    return RunCommand(std::string(OSTREL_CLI_PATH) + " " + arguments, error);
}
#endif

}  // namespace ostrel::testing
