// The GIS path end to end through ostrel-cli: GeoTIFF inputs imported with --all, slope
// derived, a run with sidecars, an interrupted run resumed, outputs exported; and the
// commands' refusals.
#include "PrivateTempDir.h"
#include "common/CommandRunner.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "project/EsriHeader.h"
#include "project/Georeference.h"
#include "project/ProjectSettings.h"

namespace {

namespace fs = std::filesystem;
using ostrel::testing::Capture;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// GDAL and NetCDF cost every process that links them about 50 ms to bind at its start: only
// the program behind import and export links them, and ostrel-cli hands those commands over
// with their arguments (--help included) and their exit status.
TEST(GisCommands, OnlyImportAndExportLoadGdalAndNetcdf) {
    const std::string cli = OSTREL_CLI_PATH;
    int status = 0;
    const std::string libraries = Capture("ldd " + cli, status);
    ASSERT_EQ(status, 0) << libraries;
    EXPECT_EQ(libraries.find("libgdal"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libnetcdf"), std::string::npos) << libraries;

    std::string out = Capture(cli + " export --help", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("--deflate"), std::string::npos) << out;
    EXPECT_NE(out.find("Usage: ostrel-cli export"), std::string::npos) << out;
    out = Capture(cli + " import --help", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Kinds: landcover"), std::string::npos) << out;
    out = Capture(cli + " export --days 1-2 /no/such/project.qxps Daily_NPP", status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("/no/such/project.qxps"), std::string::npos) << out;
}

TEST(GisCommands, FromGeoTiffInputsToExportedOutputs) {
    const fs::path dir = ostrel::testing::TestTempDir();
    fs::create_directories(dir / "gis");
    const std::string cli = OSTREL_CLI_PATH;
    const std::string project = (dir / "p/sample.qxps").string();
    int status = 0;
    std::string out = Capture(cli + " sample --lines 20 --pixels 24 " + (dir / "p").string(), status);
    ASSERT_EQ(status, 0) << out;
    ostrel::ProjectSettings s{};
    ASSERT_TRUE(ostrel::ReadSettingsFile(project, s));
    s.endDay = s.startDay + 3;
    // A run resumes from a state it kept: the water state of every day.
    s.satDeficitInterval = s.unsatStorageInterval = s.waterTableInterval = 1;
    ASSERT_TRUE(ostrel::WriteSettingsFile(project, s));

    // GeoTIFFs of the sample's DEM and land cover, as a GIS tool would hand them over.
    const ostrel::GridGeoreference grid = ostrel::GeoreferenceOf(s);
    for (const auto& [name, type] : {std::pair{"dem", 4}, std::pair{"landcover", 0}}) {
        const std::string raw = (dir / "p" / (std::string(name) + ".bin")).string();
        ASSERT_FALSE(ostrel::WriteEsriSidecar(raw, grid, type, std::nullopt));
        const std::string tif = (dir / "gis" / (name == std::string("dem") ? "DEM.tif" : "Land_Cover.tif")).string();
        out = Capture("gdal_translate -q " + raw + " " + tif, status);
        ASSERT_EQ(status, 0) << out;
    }
    std::ofstream(dir / "gis/notes.tif") << "not a raster of any kind";

    out = Capture(cli + " import " + project + " --all " + (dir / "gis").string(), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("skipped"), std::string::npos) << out;
    ASSERT_TRUE(ostrel::ReadSettingsFile(project, s));
    EXPECT_EQ(ostrel::PathField(s.demFile), (dir / "gis/DEM.bin").string());
    EXPECT_EQ(ostrel::PathField(s.landCoverFile), (dir / "gis/Land_Cover.bin").string());
    EXPECT_TRUE(Bytes(dir / "gis/DEM.bin") == Bytes(dir / "p/dem.bin"));
    EXPECT_TRUE(Bytes(dir / "gis/Land_Cover.bin") == Bytes(dir / "p/landcover.bin"));

    out = Capture(cli + " derive " + project + " slope", status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(ostrel::ReadSettingsFile(project, s));
    EXPECT_EQ(ostrel::PathField(s.slopeFile), (dir / "gis/slope.bin").string());

    out = Capture(cli + " climate " + project + " --sidecars", status);
    ASSERT_EQ(status, 0) << out;
    out = Capture(cli + " run " + project + " --sidecars --threads 1", status);
    ASSERT_EQ(status, 0) << out;
    const fs::path npp = fs::path(ostrel::PathField(s.outputDir)) / "carbonflux";
    const std::string day2 = "Daily_NPP" + std::to_string(s.startDay + 2);
    EXPECT_TRUE(fs::exists(npp / (day2 + ".hdr")));
    const std::string whole = Bytes(npp / (day2 + ".bin"));

    // Resume at the third day after removing what it wrote: the same bytes again.
    fs::remove(npp / (day2 + ".bin"));
    out = Capture(cli + " run " + project + " --resume " + std::to_string(s.startDay + 2), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(Bytes(npp / (day2 + ".bin")) == whole);

    for (const char* format : {"npp.nc", "npp.tif"}) {
        out = Capture(cli + " export " + project + " Daily_NPP -o " + (dir / format).string(), status);
        EXPECT_EQ(status, 0) << out;
        out = Capture("gdalinfo " + (dir / format).string(), status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("NoData Value=-999"), std::string::npos) << out;
    }

    struct Refusal {
        std::string args;
        const char* expected;
    };
    const Refusal refusals[] = {
        {" import " + project + " rainfall x.tif", "unknown input kind 'rainfall'"},
        {" export " + project + " Daily_XYZ -o x.tif", "no output of the model"},
        {" export " + project + " Daily_NPP -o x.png", "--format"},
        {" run " + project + " --resume 1", "the project simulates days"},
    };
    for (const Refusal& r : refusals) {
        out = Capture(cli + r.args, status);
        EXPECT_NE(status, 0) << r.args;
        EXPECT_NE(out.find(r.expected), std::string::npos) << out;
    }
    fs::remove_all(dir);
}

}  // namespace
