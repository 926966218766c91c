/*
 * Builds the shell command that runs a project under MPI: ShellQuoted protects the project path,
 * and DistributedRunCommand joins the climate and run steps with &&, so the run starts only if the
 * climate step succeeds.
 */
#include "gui/app/DistributedRunCommand.h"

namespace ostrel::gui {

std::string ShellQuoted(const std::string& word) {
    // An empty word is never plain: it becomes '' so the shell still sees one argument.
    bool plain = !word.empty();
    for (char c : word) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' ||
                          c == ':' || c == '@' || c == '%';
        if (!safe) plain = false;
    }
    if (plain) return word;
    std::string quoted = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string DistributedRunCommand(const std::string& projectPath, int ranks) {
    const std::string mpirun = "mpirun -np " + std::to_string(ranks) + " ostrel-cli ";
    const std::string project = ShellQuoted(projectPath);
    return mpirun + "climate " + project + " && " + mpirun + "run " + project;
}

}  // namespace ostrel::gui
