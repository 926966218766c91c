#include "CliCommands.h"

namespace ostrel::cli {

// Not yet available in this build.
void AddSampleCommand(CLI::App&) {}

}  // namespace ostrel::cli
