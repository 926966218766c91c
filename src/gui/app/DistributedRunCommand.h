// The command line that runs a project on a cluster: users set projects up on their desktop
// and run them with MPI where the files are shared (see the README's section on clusters).
#pragma once

#include <string>

namespace ostrel::gui {

// `word` quoted for a POSIX shell: unchanged when it holds only characters no shell treats
// specially, else in single quotes (a single quote inside written as '\'').
std::string ShellQuoted(const std::string& word);

// "mpirun -np RANKS ostrel-cli climate P && mpirun -np RANKS ostrel-cli run P" for the project
// file P: the climate rasters first (the run needs them), then the model run.
std::string DistributedRunCommand(const std::string& projectPath, int ranks);

}  // namespace ostrel::gui
