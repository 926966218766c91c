#include "CliCommands.h"

namespace ostrel::cli {

// Not yet available in this build.
void AddRenderCommand(CLI::App&) {}

}  // namespace ostrel::cli
