// The README's GIS walk-through, run as written in an empty directory: the commands are read
// from the README itself, so the page and the program cannot drift apart.
#include "common/CommandRunner.h"
#include "PrivateTempDir.h"
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The indented command block that starts with "ostrel-cli sample demo", comments removed.
std::vector<std::string> WalkthroughCommands() {
    std::ifstream in(OSTREL_README);
    std::vector<std::string> commands;
    std::string line;
    while (std::getline(in, line)) {
        const bool first = line.rfind("    ostrel-cli sample demo", 0) == 0;
        if (commands.empty() && !first) continue;
        if (line.rfind("    ", 0) != 0) break;
        std::string command = line.substr(4, line.find('#') == std::string::npos
                                                 ? std::string::npos
                                                 : line.find('#') - 4);
        while (!command.empty() && command.back() == ' ') command.pop_back();
        commands.push_back(command);
    }
    return commands;
}

std::vector<float> Values(const fs::path& path, const char* var) {
    int id = -1, v = -1, rank = 0, dims[NC_MAX_VAR_DIMS];
    std::vector<float> values;
    if (nc_open(path.c_str(), NC_NOWRITE, &id) != NC_NOERR) return values;
    nc_inq_varid(id, var, &v);
    nc_inq_varndims(id, v, &rank);
    nc_inq_vardimid(id, v, dims);
    size_t n = 1;
    for (int k = 0; k < rank; ++k) {
        size_t length = 0;
        nc_inq_dimlen(id, dims[k], &length);
        n *= length;
    }
    values.resize(n);
    nc_get_var_float(id, v, values.data());
    nc_close(id);
    return values;
}

TEST(ReadmeWalkthrough, RunsAsWritten) {
    const auto commands = WalkthroughCommands();
    ASSERT_GE(commands.size(), 10u) << "the walk-through block of README.md";
    const fs::path dir = ostrel::testing::TestTempDir();
    for (std::string command : commands) {
        if (command.rfind("ostrel-cli ", 0) == 0)
            command = std::string(OSTREL_CLI_PATH) + command.substr(std::string("ostrel-cli").size());
        int status = 0;
        const std::string output =
            ostrel::testing::Capture("cd '" + dir.string() + "' && " + command, status);
        ASSERT_EQ(status, 0) << command << "\n" << output;
    }
    // The two day ranges joined along time are the one export of all days.
    for (const char* var : {"time", "time_bnds", "Daily_NPP"}) {
        const auto whole = Values(dir / "npp.nc", var);
        EXPECT_FALSE(whole.empty()) << var;
        EXPECT_EQ(Values(dir / "ab.nc", var), whole) << var;
    }
    fs::remove_all(dir);
}

}  // namespace
