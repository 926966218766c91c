/*
 * Drives the settings subcommands new, set, show, export and import as a child process. It checks
 * the binary project settings file they read and write, byte by byte, at fixed offsets. The file
 * is a record of exactly 32504 bytes. Put and Get place and read native values at an offset, so a
 * test can lay out or inspect a file without the settings type. Refused commands must exit
 * non-zero with a readable message and leave every file as it was. The later tests call
 * SaveSettings and LoadSettings in-process, with a file hook that makes a chosen file operation
 * fail.
 */
#include <gtest/gtest.h>

#include "PrivateTempDir.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

#include "SettingsFile.h"
#include "io/FileFaults.h"
#include "project/ProjectSettings.h"

namespace {

namespace fs = std::filesystem;

// status is the command's exit code, or −1 when it did not exit normally, for example on a signal.
// out and err hold what it wrote to standard output and standard error.
struct Result {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wraps an argument in single quotes for the shell. Each quote inside becomes '\'' which closes,
// adds an escaped quote and reopens, so it's becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class SettingsCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ostrel::testing::TestTempDir();
    }
    // A failed test leaves its directory in place, so the files can be looked at.
    void TearDown() override { if (!HasFailure()) fs::remove_all(dir_); }

    // Builds one shell command line from the quoted arguments and sends standard output and
    // standard error to files in the test directory. Those files are read back after the command
    // ends; each Run overwrites the pair left by the one before.
    Result Run(const std::vector<std::string>& args) {
        std::string command = OSTREL_CLI_PATH;
        for (const auto& a : args) {
            command += ' ';
            command += Quote(a);
        }
        command += " >";
        command += Quote((dir_ / "stdout").string());
        command += " 2>";
        command += Quote((dir_ / "stderr").string());
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "stdout"), Slurp(dir_ / "stderr")};
    }

    std::string File(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// Copies the bytes of value into bytes at offset, in native byte order, with memcpy, so no
// alignment is needed. The caller keeps offset + sizeof(T) within the string.
template <typename T>
void Put(std::string& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The reverse of Put: copies sizeof(T) bytes from offset into a value, with the same bounds rule.
template <typename T>
T Get(const std::string& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A file laid out by hand, offset by offset, reads back field by field.
TEST_F(SettingsCli, ShowJsonReadsAFileWrittenByRawOffsets) {
    // Starts from 32504 zero bytes, the size a settings file must have.
    std::string bytes(32504, '\0');
    Put<int32_t>(bytes, 0, 152);
    Put<int32_t>(bytes, 4, 200);
    Put<int32_t>(bytes, 12, 4800);
    Put<float>(bytes, 36, 45.5f);
    Put<float>(bytes, 48, -120.25f);
    bytes[52] = 1;
    // Path fields are 260 bytes apart: the test expects biomassFiles[3] at 6813 + 780 and
    // outputPaths[61] at 9172 + 15860.
    std::memcpy(bytes.data() + 1873, "dem.bin", 7);
    std::memcpy(bytes.data() + 6813 + 260 * 3, "fine_root.bin", 13);
    // Soil texture rows are 88 bytes apart, starting at 7856. Within a row the test reads
    // textureId at +0, porosity at +64 and ksHorizontal at +80, so row 3's porosity sits at 7856 +
    // 264 + 64 = 8184.
    Put<int32_t>(bytes, 7856 + 88 * 3, 40);
    Put<double>(bytes, 7856 + 88 * 3 + 64, 0.501);
    Put<double>(bytes, 7856 + 88 * 11 + 80, 10.0);
    std::memcpy(bytes.data() + 9172 + 260 * 61, "r/carbonflux/Daily_NPP.bin", 26);
    Put<int32_t>(bytes, 29712, 7);
    Put<int32_t>(bytes, 29812, 3);
    Put<int32_t>(bytes, 29840, 1);
    // The Agricultural maximum is at 29872 and its minimum at 29876, so the maximum comes first in
    // the layout.
    Put<int32_t>(bytes, 29872, 28);
    Put<int32_t>(bytes, 29876, 23);
    Put<int32_t>(bytes, 29904, 9);
    // Veg parameter rows are 72 bytes apart from 29912, with 8 bytes per column. Row 8, column 0
    // is the Conifer value. Row 35, column 8 is the Other value at 29912 + 2520 + 64 = 32496, the
    // last eight bytes of the file.
    Put<double>(bytes, 29912 + 72 * 8 + 8 * 0, 22.5);
    Put<double>(bytes, 29912 + 72 * 35 + 8 * 8, 0.35);
    std::ofstream(File("raw.qxps"), std::ios::binary).write(bytes.data(), 32504);

    const Result r = Run({"settings", "show", File("raw.qxps"), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["startDay"], 152);
    EXPECT_EQ(j["endDay"], 200);
    EXPECT_EQ(j["lines"], 4800);
    EXPECT_EQ(j["ulLatitude"], 45.5);
    EXPECT_EQ(j["lrLongitude"], -120.25);
    EXPECT_EQ(j["usePedotransfer"], 1);
    EXPECT_EQ(j["demFile"], "dem.bin");
    EXPECT_EQ(j["biomassFiles"][3], "fine_root.bin");
    EXPECT_EQ(j["soilTextures"][3]["textureId"], 40);
    EXPECT_EQ(j["soilTextures"][3]["porosity"], 0.501);
    EXPECT_EQ(j["soilTextures"][11]["ksHorizontal"], 10.0);
    EXPECT_EQ(j["outputPaths"][61], "r/carbonflux/Daily_NPP.bin");
    EXPECT_EQ(j["etInterval"], 7);
    EXPECT_EQ(j["waterTableInterval"], 3);
    EXPECT_EQ(j["saveTotalEt"], 1);
    EXPECT_EQ(j["landCoverRanges"]["Agricultural"]["min"], 23);
    EXPECT_EQ(j["landCoverRanges"]["Agricultural"]["max"], 28);
    EXPECT_EQ(j["landCoverRanges"]["Water"]["max"], 9);
    EXPECT_EQ(j["vegParams"][8]["Conifer"], 22.5);
    EXPECT_EQ(j["vegParams"][8]["label"], "Vmax at 25 0^C");
    EXPECT_EQ(j["vegParams"][35]["Other"], 0.35);

    const Result text = Run({"settings", "show", File("raw.qxps")});
    ASSERT_EQ(text.status, 0);
    // The text form prints the land cover ranges as a table, with the minimum before the maximum.
    EXPECT_NE(text.out.find("Agricultural Lands    23          28"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Vmax at 25 0^C"), std::string::npos);
}

// A file the command line writes has every value at its offset and zeros elsewhere.
TEST_F(SettingsCli, NewAndSetWriteTheByteLayout) {
    const std::string file = File("p.qxps");
    ASSERT_EQ(Run({"settings", "new", file}).status, 0);
    const Result r = Run({"settings", "set", file, "startDay=10", "endDay=20",
                          "landCoverRanges.Agricultural.min=23", "landCoverRanges.Agricultural.max=28",
                          "vegParams.Conifer.vmax25=22.5", "vegParams.Other[35]=0.5",
                          "soilTextures[3].porosity=0.25", "ulLatitude=45.5", "satDeficitInterval=0",
                          "outputDir=" + dir_.string(), "demFile=dem.bin"});
    // The first set includes a DEM file that does not fit the grid, so the whole set is refused
    // with status 1. The second set repeats it without demFile.
    ASSERT_EQ(r.status, 1) << "a DEM that does not fit the grid is refused";
    EXPECT_NE(r.err.find("Invalid DEM Data File."), std::string::npos) << r.err;

    const Result ok = Run({"settings", "set", file, "startDay=10", "endDay=20",
                           "landCoverRanges.Agricultural.min=23", "landCoverRanges.Agricultural.max=28",
                           "vegParams.Conifer.vmax25=22.5", "vegParams.Other[35]=0.5",
                           "soilTextures[3].porosity=0.25", "ulLatitude=45.5", "satDeficitInterval=0",
                           "outputDir=" + dir_.string()});
    ASSERT_EQ(ok.status, 0) << ok.err;
    std::string bytes = Slurp(file);
    ASSERT_EQ(bytes.size(), 32504u);
    EXPECT_EQ(Get<int32_t>(bytes, 0), 10);
    EXPECT_EQ(Get<int32_t>(bytes, 4), 20);
    EXPECT_EQ(Get<float>(bytes, 36), 45.5f);
    EXPECT_EQ(Get<double>(bytes, 7856 + 88 * 3 + 64), 0.25);
    EXPECT_EQ(Get<int32_t>(bytes, 29804), 0);
    EXPECT_EQ(Get<int32_t>(bytes, 29872), 28);
    EXPECT_EQ(Get<int32_t>(bytes, 29876), 23);
    EXPECT_EQ(Get<double>(bytes, 29912 + 72 * 8), 22.5);
    EXPECT_EQ(Get<double>(bytes, 29912 + 72 * 35 + 64), 0.5);
    // Setting outputDir also rewrites the output templates under it. Slot 61 becomes the directory
    // plus /carbonflux/Daily_NPP.bin, while slot 56 stays empty.
    const std::string expectedTemplate = dir_.string() + "/carbonflux/Daily_NPP.bin";
    EXPECT_EQ(std::string(bytes.data() + 9172 + 260 * 61), expectedTemplate);
    EXPECT_EQ(bytes[9172 + 260 * 56], '\0');

    // Clearing what was set leaves the start-up record: nothing else was touched.
    for (std::size_t o : {0, 4, 36, 7856 + 88 * 3 + 64, 29872, 29876, 29912 + 72 * 8, 29912 + 72 * 35 + 64})
        std::memset(bytes.data() + o, 0, o == 36 || o < 8 || o == 29872 || o == 29876 ? 4 : 8);
    // Puts back the 1 of the start-up record where satDeficitInterval=0 wrote 0.
    Put<int32_t>(bytes, 29804, 1);
    // Clears the 20800 path bytes from 8912 up to 29712, which hold the output directory and the
    // templates written from it.
    std::memset(bytes.data() + 8912, 0, 260 * 80);
    std::string startup(32504, '\0');
    // The start-up record is all zeros except a 1 in the first byte of each 4-byte field from
    // 29712 up to 29828. If the cleared bytes equal it, set touched no other byte.
    for (std::size_t o = 29712; o < 29828; o += 4) startup[o] = 1;
    EXPECT_TRUE(bytes == startup);
}

TEST_F(SettingsCli, RefusedChangesLeaveTheFileAsItWas) {
    const std::string file = File("p.qxps");
    ASSERT_EQ(Run({"settings", "new", file}).status, 0);
    ASSERT_EQ(Run({"settings", "set", file, "startDay=100", "endDay=200", "saveTotalNpp=1",
                   "landCoverRanges.Agricultural.min=23", "landCoverRanges.Agricultural.max=28"})
                  .status, 0);
    // Snapshot taken after a valid set, so each refused change below must leave exactly these
    // bytes.
    const std::string before = Slurp(file);
    struct Case {
        std::vector<std::string> assignments;
        std::string message;
    };
    // Each case gives assignments and part of the expected message. One refused assignment fails
    // the whole command, as with startDay=0 together with lines=5.
    const Case cases[] = {
        {{"endDay=367"}, "Invalid Day End."},
        {{"startDay=250"}, "Invalid Day End."},  // breaks the end day that was valid
        {{"startDay=0", "lines=5"}, "Invalid Day Start."},
        {{"nppInterval=2"}, "NPP interval must be 1 to save total NPP."},
        {{"landCoverRanges.Agricultural.max=22"}, "Invalid Agricultural Maximum."},
        {{"landCoverRanges[7]=0"}, "Invalid Agricultural Minimum."},
        {{"waterTableInterval=-1"}, "Invalid Soil Water Table Interval."},
        {{"outputDir=" + (dir_ / "missing").string()}, "Invalid Output Data Directory"},
        {{"demFile=" + std::string(260, 'p')}, "at most 259 bytes"},
        {{"lines=12x"}, "is not a whole number"},
        {{"ulLatitude=north"}, "is not a number"},
        {{"vegParams.Conifer.vmax52=1"}, "did you mean \"vegParams.Conifer.vmax25\""},
        {{"startDay"}, "expected name=value"},
        {{"startDay=5", "endDya=6"}, "did you mean \"endDay\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"settings", "set", file};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        const Result r = Run(args);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(Slurp(file) == before) << c.message;
    }
    // An unknown defaults table name is refused and also leaves the file unchanged.
    const Result bad = Run({"settings", "set", file, "--defaults", "trees"});
    EXPECT_NE(bad.status, 0);
    EXPECT_TRUE(Slurp(file) == before);
}

TEST_F(SettingsCli, UnreadableFilesAreReportedWithTheirReason) {
    // One byte short of a whole record; the error must name the size it found.
    std::ofstream(File("short.qxps"), std::ios::binary) << std::string(32503, 'x');
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {{File("short.qxps"), "32503 bytes"}, {File("none.qxps"), "no such file"},
                 {dir_.string(), "not a regular file"}};
    for (const auto& c : cases) {
        const Result r = Run({"settings", "show", c.file});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("Error Reading Ostrel Project Settings File."), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    ASSERT_EQ(Run({"settings", "new", File("a.qxps")}).status, 0);
    // new refuses an existing path instead of replacing it.
    EXPECT_NE(Run({"settings", "new", File("a.qxps")}).status, 0) << "new does not replace a file";
}

// Every field survives export and import bit for bit: odd floats, NaN, infinities, -0,
// denormals, and path bytes that are not UTF-8.
TEST_F(SettingsCli, ExportImportRoundTripIsByteIdentical) {
    // Fills every byte of the settings struct from a fixed-seed generator, so each run tests the
    // same values. It then clears or normalises only what JSON cannot carry.
    ostrel::ProjectSettings s;
    auto* raw = reinterpret_cast<unsigned char*>(&s);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < sizeof s; ++i) raw[i] = static_cast<unsigned char>(random());
    // What JSON does not carry: padding, bytes behind a path's NUL, NaN payloads.
    std::memset(s.padding1, 0, sizeof s.padding1);
    std::memset(s.padding2, 0, sizeof s.padding2);
    for (auto& row : s.soilTextures) std::memset(row.padding, 0, sizeof row.padding);
    // Finds the first NUL within the first kPathSize − 1 bytes and zeroes from there to the end,
    // so a path always ends in a NUL with nothing behind it.
    auto terminate = [](char* path) {
        const std::size_t length = strnlen(path, ostrel::kPathSize - 1);
        std::memset(path + length, 0, ostrel::kPathSize - length);
    };
    // Walks the path fields laid out one after another from sandFile up to padding1, kPathSize
    // bytes each.
    for (char* p = s.sandFile; p < reinterpret_cast<char*>(s.padding1); p += ostrel::kPathSize) terminate(p);
    terminate(s.outputDir);
    for (auto& p : s.outputPaths) terminate(p);
    // Any NaN, whatever its payload or sign, becomes the quiet NaN of its type, the one NaN that
    // the round trip restores.
    auto tame = [](auto& value) {
        if (std::isnan(value)) value = std::numeric_limits<std::remove_reference_t<decltype(value)>>::quiet_NaN();
    };
    // Walks the float fields from initSnowSwe to lrLongitude as consecutive floats. The soil rows'
    // doubles from k0DecayRate to ksHorizontal are walked the same way.
    for (float* f = &s.initSnowSwe; f <= &s.lrLongitude; ++f) tame(*f);
    for (auto& row : s.soilTextures)
        for (double* d = &row.k0DecayRate; d <= &row.ksHorizontal; ++d) tame(*d);
    for (auto& row : s.vegParams)
        for (double& d : row) tame(d);
    // The import refuses negative output intervals; every other value goes through.
    for (int32_t* i = &s.etInterval; i <= &s.snowDensityInterval; ++i) *i &= 0x7fffffff;
    // These are values whose text form is easy to get wrong: negative zero, the smallest denormal,
    // infinity, and a float with no exact decimal form.
    s.vegParams[0][0] = -0.0;
    s.vegParams[0][1] = 5e-324;
    s.vegParams[0][2] = std::numeric_limits<double>::infinity();
    s.ulLatitude = 0.1f;
    // Path bytes that are not valid UTF-8 must still come back as the same bytes.
    std::strcpy(s.demFile, "d\xe9m\xff.bin");
    terminate(s.demFile);
    ASSERT_TRUE(ostrel::WriteSettingsFile(File("a.qxps"), s));

    ASSERT_EQ(Run({"settings", "export", File("a.qxps"), "-o", File("a.json")}).status, 0);
    const Result r = Run({"settings", "import", File("a.json"), File("b.qxps")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Compared as whole strings, so a single changed bit fails the test.
    EXPECT_TRUE(Slurp(File("a.qxps")) == Slurp(File("b.qxps")));

    // A partial document starts from the start-up record; unknown names are refused.
    std::ofstream(File("part.json")) << R"({"startDay": 3, "vegParams": [{"Conifer": 1.5}]})";
    ASSERT_EQ(Run({"settings", "import", File("part.json"), File("c.qxps")}).status, 0);
    const std::string part = Slurp(File("c.qxps"));
    // A field named in the JSON takes its value: vegParams[0].Conifer lands at 29912, the first
    // veg parameter byte.
    EXPECT_EQ(Get<int32_t>(part, 0), 3);
    EXPECT_EQ(Get<double>(part, 29912), 1.5);
    // A field the JSON does not name keeps its start-up value of 1.
    EXPECT_EQ(Get<int32_t>(part, 29712), 1);
    // Empty containers name no field: {} is the start-up record; a null value is refused.
    std::ofstream(File("empty.json")) << R"({"vegParams": [], "soilTextures": [{}]})";
    ASSERT_EQ(Run({"settings", "import", File("empty.json"), File("e.qxps")}).status, 0);
    ASSERT_EQ(Run({"settings", "new", File("f.qxps")}).status, 0);
    EXPECT_TRUE(Slurp(File("e.qxps")) == Slurp(File("f.qxps")));
    std::ofstream(File("null.json")) << R"({"startDay": null})";
    EXPECT_NE(Run({"settings", "import", File("null.json"), File("g.qxps")}).status, 0);
    // Both errors in the document are reported, each by JSON pointer; the message names /demFile
    // for the misspelt key. No output file is written.
    std::ofstream(File("bad.json")) << R"({"startDay": 3.5, "demfile": "x"})";
    const Result bad = Run({"settings", "import", File("bad.json"), File("d.qxps")});
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("/demFile"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("/startDay: expected a whole number"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(File("d.qxps")));
}

TEST_F(SettingsCli, DefaultsLoadTablesAndKeepRanges) {
    const std::string file = File("p.qxps");
    ASSERT_EQ(Run({"settings", "new", file}).status, 0);
    ASSERT_EQ(Run({"settings", "set", file, "landCoverRanges.Conifer.min=4"}).status, 0);
    ASSERT_EQ(Run({"settings", "set", file, "--defaults", "soil", "--defaults", "veg"}).status, 0);
    const std::string bytes = Slurp(file);
    // Loading the soil and veg tables keeps the Conifer minimum written before, at 29848.
    EXPECT_EQ(Get<int32_t>(bytes, 29848), 4);
    // Row 11 of the soil table and row 17, column 1 of the veg table hold the defaults' values
    // after the load.
    EXPECT_EQ(Get<int32_t>(bytes, 7856 + 88 * 11), 120);
    EXPECT_EQ(Get<double>(bytes, 7856 + 88 * 11 + 64), 0.83);
    EXPECT_EQ(Get<double>(bytes, 29912 + 72 * 17 + 8), 0.429);
}

// What a hostile but fair user may do: every case ends with a clear message, a non-zero
// status where the work was not done, no crash, and the files as they were.
TEST_F(SettingsCli, HostileInputsFailClearlyAndChangeNothing) {
    const std::string project = File("p.qxps");
    ASSERT_EQ(Run({"settings", "new", project}).status, 0);
    const std::string original = Slurp(project);
    // Writes content to a file in the test directory and returns its path, so each case builds its
    // input only when its args are called.
    auto text = [this](const char* name, const std::string& content) {
        std::ofstream(File(name), std::ios::binary) << content;
        return File(name);
    };
    const struct {
        const char* what;
        std::function<std::vector<std::string>()> args;
        const char* inError;
    } cases[] = {
        {"number beyond a double in a float field",
         [&] { return std::vector<std::string>{"settings", "import", text("a.json", R"({"initSnowSwe": 1e400})"), File("n.qxps")}; },
         "a.json: the value of \"initSnowSwe\" cannot be read: [json.exception.out_of_range.406] number overflow"},
        {"number beyond a double in an integer field",
         [&] { return std::vector<std::string>{"settings", "import", text("b.json", R"({"startDay": 1, "lines": 1e400})"), File("n.qxps")}; },
         "the value of \"lines\" cannot be read"},
        {"broken JSON",
         [&] { return std::vector<std::string>{"settings", "import", text("e.json", R"({"lines": )"), File("n.qxps")}; },
         "e.json is not valid JSON"},
        {"import over an existing file", [&] {
             // This case also leaves c.json on disk, which the --force import after the loop uses.
             return std::vector<std::string>{"settings", "import", text("c.json", R"({"startDay": 3})"), project};
         }, "already exists; use --force"},
        {"infinite snow", [&] { return std::vector<std::string>{"settings", "set", project, "initSnowSwe=inf"}; },
         "Invalid Initial SWE value. (initSnowSwe)"},
        {"negative porosity", [&] { return std::vector<std::string>{"settings", "set", project, "soilTextures[3].porosity=-5"}; },
         "porosity of row 4 must be a number from 0 to 1."},
        {"NaN parameter", [&] { return std::vector<std::string>{"settings", "set", project, "vegParams.Conifer.vmax25=nan"}; },
         "vmax25 of Conifer must be a number. (vegParams.Conifer.vmax25)"},
        {"endless climate file", [&] { return std::vector<std::string>{"settings", "set", project, "climateFile=/dev/zero"}; },
         "Invalid Base Station Climate Data File. (climateFile)"},
    };
    // Every case must exit with 1, include its message, leave the project unchanged byte for byte,
    // and not create n.qxps, the target of the imports.
    for (const auto& c : cases) {
        const Result r = Run(c.args());
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.inError), std::string::npos) << c.what << ": " << r.err;
        EXPECT_TRUE(Slurp(project) == original) << c.what;
        EXPECT_FALSE(fs::exists(File("n.qxps"))) << c.what;
    }
    // With --force the import replaces the file.
    EXPECT_EQ(Run({"settings", "import", "--force", File("c.json"), project}).status, 0);
    EXPECT_EQ(Get<int32_t>(Slurp(project), 0), 3);
}

// A settings file is written into the file a path names: a symbolic link stays a link and
// its target changes; a device or a pipe is never replaced. A file of another size is not a
// settings file, for any command.
TEST_F(SettingsCli, WritesIntoTheNamedFileAndReadsOnlyWholeRecords) {
    const std::string target = File("target.qxps"), link = File("link.qxps");
    ASSERT_EQ(Run({"settings", "new", target}).status, 0);
    fs::create_symlink(target, link);
    // A set through the link writes into the target and keeps the link as a link.
    ASSERT_EQ(Run({"settings", "set", link, "startDay=5"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get<int32_t>(Slurp(target), 0), 5);

    std::ofstream(File("d.json")) << R"({"startDay": 3})";
    const std::string fifo = File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The import with --force must refuse the named pipe by its type, with status 1, and leave the
    // pipe in place.
    const Result pipe = Run({"settings", "import", "--force", File("d.json"), fifo});
    EXPECT_EQ(pipe.status, 1);
    EXPECT_NE(pipe.err.find("is a FIFO"), std::string::npos) << pipe.err;
    EXPECT_TRUE(fs::is_fifo(fifo));

    // One byte too long gives 32505 bytes, which show and export both refuse.
    std::string longer = Slurp(target) + "x";
    std::ofstream(File("long.qxps"), std::ios::binary) << longer;
    for (const char* command : {"show", "export"}) {
        const Result r = Run({"settings", command, File("long.qxps")});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_NE(r.err.find("the file holds 32505 bytes; a project settings file holds exactly 32504"),
                  std::string::npos) << r.err;
    }
    // set also refuses the long file and must not truncate it to 32504 bytes.
    const Result set = Run({"settings", "set", File("long.qxps"), "startDay=2"});
    EXPECT_EQ(set.status, 1);
    EXPECT_TRUE(Slurp(File("long.qxps")) == longer) << "set must not cut the file";
}

// Output that does not reach standard output (a full disk) fails the command.
TEST_F(SettingsCli, AFailedWriteToStandardOutputFailsTheCommand) {
    // Writes to /dev/full fail with no space left; the test is skipped where the device does not
    // exist.
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    const std::string project = File("p.qxps");
    ASSERT_EQ(Run({"settings", "new", project}).status, 0);
    for (const char* command : {"export", "show"}) {
        // Built by hand instead of through Run, so standard output goes to /dev/full.
        const std::string line = std::string(OSTREL_CLI_PATH) + " settings " + command + " " +
                                 Quote(project) + " >/dev/full 2>" + Quote(File("err"));
        const int raw = std::system(line.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << command;
        EXPECT_NE(Slurp(File("err")).find("cannot write to standard output: No space left on device"),
                  std::string::npos) << Slurp(File("err"));
    }
}

// Failures of the file layer while a settings file is saved: the save reports its reason,
// the previous file stays as it was with no temporary file left behind, and the next save
// succeeds.
TEST_F(SettingsCli, AFailedSaveKeepsThePreviousFile) {
    using ostrel::FileOperation;
    const std::string path = File("p.qxps");
    // The two records differ only in startDay, so the file shows which save took effect.
    ostrel::ProjectSettings first = ostrel::MakeStartupSettings(), second = first;
    first.startDay = 1;
    second.startDay = 2;
    std::string error;
    ASSERT_TRUE(ostrel::cli::SaveSettings(path, first, error)) << error;
    const std::string before = Slurp(path);
    const struct {
        FileOperation operation;
        const char* reason;
    } cases[] = {
        {FileOperation::Create, "No space left on device"},
        {FileOperation::Write, "No space left on device"},
        {FileOperation::Rename, "Input/output error"},
    };
    for (const auto& c : cases) {
        const FileOperation operation = c.operation;
        // The hook returns true only for the operation under test, and the save must report that
        // operation as failed.
        ostrel::SetFileFaultHook([operation](FileOperation op, const std::string&) { return op == operation; });
        error.clear();
        const bool saved = ostrel::cli::SaveSettings(path, second, error);
        // Cleared right after the save, so Slurp and the next case run without it.
        ostrel::SetFileFaultHook({});
        EXPECT_FALSE(saved);
        EXPECT_EQ(error.rfind("Error Writing Ostrel Project Settings File. " + path, 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(Slurp(path) == before);
        // No Run call in this test writes the stdout or stderr files, so p.qxps must be the only
        // entry in the directory.
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
        EXPECT_EQ(files, 1) << "a temporary file was left behind";
    }
    // A failing read makes LoadSettings fail with the reading error.
    ostrel::SetFileFaultHook([](FileOperation op, const std::string&) { return op == FileOperation::Read; });
    EXPECT_FALSE(ostrel::cli::LoadSettings(path, error));
    ostrel::SetFileFaultHook({});
    EXPECT_NE(error.find("Error Reading Ostrel Project Settings File."), std::string::npos) << error;
    // With the hook cleared, the next save goes through and stores startDay 2.
    ASSERT_TRUE(ostrel::cli::SaveSettings(path, second, error)) << error;
    EXPECT_EQ(Get<int32_t>(Slurp(path), 0), 2);
}

}  // namespace

namespace {

TEST_F(SettingsCli, ImportRebuildsTheTemplatesWhenTheJsonMovesTheOutputDirectory) {
    ASSERT_EQ(Run({"settings", "new", File("a.qxps")}).status, 0);
    fs::create_directories(dir_ / "old");
    ASSERT_EQ(Run({"settings", "set", File("a.qxps"), "outputDir=" + File("old")}).status, 0);
    // Export without -o prints the JSON to standard output, which is parsed once and then edited
    // per case.
    const Result exported = Run({"settings", "export", File("a.qxps")});
    ASSERT_EQ(exported.status, 0);
    auto document = nlohmann::json::parse(exported.out);

    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        const char* gppTemplate;
    };
    // A changed outputDir rebuilds the templates from it. A template edited by hand, with the
    // directory unchanged, is kept. With no templates in the JSON, they are built from its
    // outputDir.
    const Case cases[] = {
        {"outputDir edited", [](nlohmann::json& d) { d["outputDir"] = "/data/new/"; },
         "/data/new/carbonflux/Daily_GPP.bin"},
        {"one template edited by hand, same directory",
         [](nlohmann::json& d) { d["outputPaths"][60] = "/elsewhere/gpp.bin"; },
         "/elsewhere/gpp.bin"},
        {"no templates in the JSON",
         [](nlohmann::json& d) { d.erase("outputPaths"); d["outputDir"] = "/data/third"; },
         "/data/third/carbonflux/Daily_GPP.bin"},
    };
    for (const Case& c : cases) {
        nlohmann::json edited = document;
        c.edit(edited);
        std::ofstream(File("e.json")) << edited.dump();
        // --force lets each case replace the b.qxps written by the case before.
        const Result r = Run({"settings", "import", "--force", File("e.json"), File("b.qxps")});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        const std::string bytes = Slurp(File("b.qxps"));
        // Template slot 60 is the GPP output; EXPECT_STREQ reads it up to its NUL.
        EXPECT_STREQ(bytes.c_str() + 9172 + 260 * 60, c.gppTemplate) << c.what;
    }
}

}  // namespace
