// ostrel-cli derive PROJECT.qxps slope|aspect: slope or aspect from the project's DEM, so
// that a project needs only an elevation raster; the project then names the new raster.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "CliCommands.h"
#include "SettingsFile.h"
#include "climate/TerrainGradient.h"
#include "project/PathRoutines.h"

namespace ostrel::cli {

namespace {

namespace fs = std::filesystem;

int RunDerive(const std::string& project, const std::string& what, std::string output) {
    std::string error;
    auto loaded = LoadSettings(project, error);
    if (!loaded) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    ProjectSettings settings = *loaded;
    const bool slope = what == "slope";
    if (output.empty()) {
        // Beside the DEM: dem.bin -> slope.bin / aspect.bin in the same directory.
        const auto directory = DirectoryOfPath(PathField(settings.demFile));
        output = directory.value_or("") + (slope ? "slope.bin" : "aspect.bin");
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(output, ec);
    if (!ec) output = absolute.lexically_normal().string();
    ProjectSettings changed = settings;
    if (!SetPathField(slope ? changed.slopeFile : changed.aspectFile, output)) {
        std::cerr << "error: the path " << output << " is longer than 259 bytes\n";
        return 1;
    }
    if (auto failed = DeriveTerrainRaster(
            settings, slope ? TerrainMeasure::Slope : TerrainMeasure::Aspect, output)) {
        std::cerr << "error: " << *failed << "\n";
        return 1;
    }
    if (!SaveSettings(project, changed, error)) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    std::cout << what << ": " << output << "\n";
    return 0;
}

}  // namespace

void AddDeriveCommand(CLI::App& app) {
    auto project = std::make_shared<std::string>();
    auto what = std::make_shared<std::string>();
    auto output = std::make_shared<std::string>();
    auto* command = app.add_subcommand(
        "derive",
        "Compute slope (degrees) or aspect (degrees, 0 = north, clockwise, -1 = flat) from the "
        "project's DEM with the project's pixel sizes (Horn's method), and set the project's "
        "slope or aspect path");
    command->add_option("project", *project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    command->add_option("what", *what, "slope or aspect")
        ->required()
        ->check(CLI::IsMember({"slope", "aspect"}));
    command->add_option("-o,--output", *output,
                        "Raster to write (default: slope.bin or aspect.bin beside the DEM)");
    command->callback([project, what, output] {
        const int status = RunDerive(*project, *what, *output);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
