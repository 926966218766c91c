#include "CliCommands.h"

namespace ostrel::cli {

// Not yet available in this build.
void AddRunCommand(CLI::App&) {}

}  // namespace ostrel::cli
