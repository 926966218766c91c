// Every command that writes a file the user names, against targets it must not touch: a
// directory, a FIFO, a device, the project file and the command's own inputs. Each case must
// fail before any work, name the target, and leave every file that existed byte-identical.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "PrivateTempDir.h"
#include "common/CommandRunner.h"

namespace {

namespace fs = std::filesystem;

using Outcome = ostrel::testing::CommandResult;
using ostrel::testing::RunCli;

// Kind and content hash of everything below `root` (FIFOs and devices are never opened).
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::file_status status = entry.symlink_status();
        std::string value = std::to_string(static_cast<int>(status.type()));
        if (fs::is_regular_file(status)) {
            std::ifstream in(entry.path(), std::ios::binary);
            value += ":" + std::to_string(std::hash<std::string>{}(
                               std::string(std::istreambuf_iterator<char>(in), {})));
        }
        files[entry.path().string()] = value;
    }
    return files;
}

class WriteTargets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = ostrel::testing::TestTempDir("write-targets");
        project = (dir / "p/sample.qxps").string();
        ready = RunCli("sample " + (dir / "p").string() + " --lines 20 --pixels 24").status == 0 &&
                RunCli("settings set " + project + " startDay=180 endDay=181").status == 0 &&
                RunCli("climate " + project).status == 0 && RunCli("run " + project).status == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    static std::string P(const std::string& name) { return (dir / "p" / name).string(); }

    static inline fs::path dir;
    static inline std::string project;
    static inline bool ready = false;
};

// A target of each kind that is not a regular file, made fresh for each case; false when the
// kind cannot be made here (a device node needs root).
bool MakeTarget(const std::string& kind, const std::string& path) {
    if (kind == "directory") return fs::create_directory(path);
    if (kind == "fifo") return ::mkfifo(path.c_str(), 0600) == 0;
    if (kind == "device") return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    return false;
}

TEST_F(WriteTargets, NoCommandWritesOverWhatItDidNotMake) {
    ASSERT_TRUE(ready);
    const std::string npp = P("output/carbonflux/Daily_NPP180.bin");
    ASSERT_TRUE(fs::is_regular_file(npp));
    struct Command {
        const char* name;
        std::function<std::string(const std::string& target)> args;
        const char* extension;  // of the target, for commands that choose the format by it
    };
    const std::vector<Command> commands = {
#ifdef OSTREL_HAVE_GIS
        {"export", [&](auto t) { return "export " + project + " Daily_NPP --format gtiff -o " + t; }, ".tif"},
        {"import", [&](auto t) { return "import " + project + " lai " + P("exported.tif") + " -o " + t; }, ".bin"},
#endif
        {"derive", [&](auto t) { return "derive " + project + " slope -o " + t; }, ".bin"},
        {"scale", [&](auto t) { return "scale " + project + " --factor 2 --inputs " + P("s/in") + " --outputs " + P("s/out") + " -o " + t; }, ".qxps"},
        {"render", [&](auto t) { return "render --project " + project + " --output Daily_NPP --day 180 -o " + t; }, ".png"},
        {"series", [&](auto t) { return "series " + project + " Daily_NPP -o " + t; }, ".txt"},
        {"series --plot", [&](auto t) { return "series " + project + " Daily_NPP --plot " + t; }, ".png"},
        {"settings export", [&](auto t) { return "settings export " + project + " -o " + t; }, ".json"},
    };
#ifdef OSTREL_HAVE_GIS
    ASSERT_EQ(RunCli("export " + project + " Daily_NPP --days 180 -o " + P("exported.tif")).status, 0);
#endif
    // Targets that are files the command reads (or the project file): each is refused.
    const std::map<std::string, std::vector<std::string>> ownInputs = {
        {"export", {npp, project}},
        {"import", {P("exported.tif"), project, P("dem.bin")}},
        {"derive", {P("dem.bin"), project, P("landcover.bin")}},
        {"scale", {project, P("dem.bin")}},
        {"series", {project}},
        {"series --plot", {project}},
        {"settings export", {project}},
    };
    for (const Command& command : commands) {
        std::vector<std::pair<std::string, std::string>> cases;  // kind, target
        for (const char* kind : {"directory", "fifo", "device"})
            cases.push_back({kind, (dir / (std::string("target-") + kind + command.extension)).string()});
        if (auto it = ownInputs.find(command.name); it != ownInputs.end())
            for (const std::string& input : it->second) cases.push_back({"input", input});
        for (const auto& [kind, target] : cases) {
            if (kind != "input" && !MakeTarget(kind, target)) continue;
            const auto before = Snapshot(dir);
            const Outcome outcome = RunCli(command.args(target));
            EXPECT_NE(outcome.status, 0) << command.name << " onto " << kind << ": " << outcome.output;
            EXPECT_NE(outcome.output.find(target), std::string::npos)
                << command.name << " onto " << kind << " does not name the target: " << outcome.output;
            EXPECT_EQ(Snapshot(dir), before) << command.name << " onto " << kind << " changed files";
            if (kind != "input") fs::remove(target);
        }
    }
}

// point writes PointData.txt and sample its project files at fixed places: a directory or
// FIFO there is refused and left as it was.
TEST_F(WriteTargets, FixedTargetsAreCheckedToo) {
    ASSERT_TRUE(ready);
    const std::string record = P("output/PointData.txt");
    ASSERT_TRUE(MakeTarget("fifo", record));
    auto before = Snapshot(dir);
    EXPECT_NE(RunCli("point " + project + " 5 5").status, 0);
    EXPECT_EQ(Snapshot(dir), before);
    fs::remove(record);

    const fs::path sample = dir / "other";
    fs::create_directories(sample / "sample.qxps");
    before = Snapshot(dir);
    const Outcome outcome = RunCli("sample " + sample.string() + " --lines 20 --pixels 20");
    EXPECT_NE(outcome.status, 0) << outcome.output;
    EXPECT_TRUE(fs::is_directory(sample / "sample.qxps"));
    fs::remove_all(sample);
}

// frames under SIGTERM (what a batch system sends) once its first PNG is there: the command
// ends as stopped, and its private temporary directory is gone with every frame file. On a
// loaded machine the signal may come only after the last frame: then the command has
// reported its frames, and either exited already (status 0) or is killed on its way out
// (143, once the command no longer holds the signal), its files tidied up all the same.
TEST_F(WriteTargets, FramesStoppedByASignalLeaveNoTemporaryFiles) {
    ASSERT_TRUE(ready);
    const fs::path tmp = dir / "tmp";
    const fs::path out = dir / "frames";
    const fs::path messages = dir / "frames.err";
    fs::create_directories(tmp);
    const std::string script =
        "TMPDIR=" + tmp.string() + " " + OSTREL_CLI_PATH + " frames " + project +
        " Daily_NPP --size 4096x4096 -o " + out.string() + " >/dev/null 2>" +
        messages.string() + " & pid=$!; "
        "while [ -z \"$(ls " + out.string() + " 2>/dev/null)\" ] && kill -0 $pid 2>/dev/null; "
        "do sleep 0.01; done; kill -TERM $pid 2>/dev/null; wait $pid; echo status $?";
    FILE* pipe = popen(script.c_str(), "r");
    char buffer[256] = {};
    std::string text;
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    std::ifstream in(messages);
    const std::string err((std::istreambuf_iterator<char>(in)), {});
    const bool finished = err.find("frames: 2 frames of") != std::string::npos;
    EXPECT_TRUE(text == "status 130\n" ||
                (finished && (text == "status 0\n" || text == "status 143\n")))
        << text << err;
    EXPECT_TRUE(fs::is_empty(tmp)) << "temporary files left after " << text << err;
}

}  // namespace
