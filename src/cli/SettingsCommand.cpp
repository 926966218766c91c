#include "CliCommands.h"

namespace ostrel::cli {

// Not yet available in this build.
void AddSettingsCommands(CLI::App&) {}

}  // namespace ostrel::cli
