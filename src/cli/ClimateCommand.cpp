#include "CliCommands.h"

namespace ostrel::cli {

// Not yet available in this build.
void AddClimateCommand(CLI::App&) {}

}  // namespace ostrel::cli
