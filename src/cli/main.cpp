/*
 * Passes the arguments to RunCommandLine, whose result becomes the process's exit status.
 */
#include "CliCommands.h"

int main(int argc, char** argv) { return ostrel::cli::RunCommandLine(argc, argv); }
