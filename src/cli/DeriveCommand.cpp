// ostrel-cli derive PROJECT.qxps slope|aspect: slope or aspect from the project's DEM, so
// that a project needs only an elevation raster; the project then names the new raster.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "SettingsFile.h"
#include "climate/TerrainGradient.h"
#include "project/PathRoutines.h"
#include "project/PixelMetres.h"
#include "project/ProjectInputFiles.h"
#include "project/TargetFile.h"

namespace ostrel::cli {

namespace {

namespace fs = std::filesystem;

int RunDerive(const std::string& project, const std::string& what, std::string output,
              bool resolutionFromSettings) {
    std::string error;
    auto loaded = LoadSettings(project, error);
    if (!loaded) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    ProjectSettings settings = *loaded;
    // Gradients are elevation differences over the stated pixel size: a wrong size scales
    // every slope, so a size the corners contradict is refused unless the user insists.
    if (auto mismatch = ResolutionMismatch(settings, 0.01)) {
        if (!resolutionFromSettings) {
            std::cerr << "error: " << *mismatch << "; correct the resolution (ostrel-cli "
                      << "settings set), or give --resolution-from-settings to use it as it is\n";
            return 1;
        }
        std::cerr << "note: " << *mismatch << "; the settings' resolution is used as asked\n";
    }
    const bool slope = what == "slope";
    if (output.empty()) {
        // Beside the DEM: dem.bin -> slope.bin / aspect.bin in the same directory.
        const auto directory = DirectoryOfPath(PathField(settings.demFile));
        output = directory.value_or("") + (slope ? "slope.bin" : "aspect.bin");
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(output, ec);
    if (!ec) output = absolute.lexically_normal().string();
    // The raster the field names now is the one this command replaces; every other input,
    // and the project file itself, is refused.
    std::vector<ProtectedFile> inputs{{project, "the project file"},
                                      {PathField(settings.demFile), "the elevation raster"}};
    const std::string replaced = PathField(slope ? settings.slopeFile : settings.aspectFile);
    for (ProtectedFile& input : ProjectInputFiles(settings))
        if (input.path != replaced) inputs.push_back(std::move(input));
    if (auto refused = CheckWriteTarget(output, inputs)) {
        std::cerr << "error: " << *refused << "\n";
        return 1;
    }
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
    auto fromSettings = std::make_shared<bool>(false);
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
    command->add_flag("--resolution-from-settings", *fromSettings,
                      "Use horzResolution and vertResolution even where they differ by more "
                      "than 1 % from the pixel size the corners give");
    command->callback([project, what, output, fromSettings] {
        const int status = RunDerive(*project, *what, *output, *fromSettings);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
