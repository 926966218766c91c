// Runs a shell command and returns what it printed (standard output and error together).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace ostrel::test {

inline std::string Capture(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    status = WEXITSTATUS(pclose(pipe));
    return output;
}

}  // namespace ostrel::test
