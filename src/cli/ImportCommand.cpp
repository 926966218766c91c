// ostrel-cli import PROJECT.qxps KIND FILE | --all DIR: turns rasters that GIS tools write
// (GeoTIFF, ASCII grid, a NetCDF variable, anything GDAL reads) into the headerless inputs of
// a project, on the project's grid, and names them in the project file.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "GisCommandTexts.h"
#include "SettingsFile.h"
#include "gis/ImportKinds.h"
#include "gis/RasterImport.h"
#include "project/ProjectInputFiles.h"
#include "project/TargetFile.h"

namespace ostrel::cli {

namespace {

namespace fs = std::filesystem;

// The command line fills these fields; band 1, scale 1 and offset 0 import the source's first band
// with its values unchanged.
struct ImportOptions {
    std::string project, kind, file, all, output, resample;
    int band = 1;
    double scale = 1.0, offset = 0.0;
};

// Makes the path absolute and lexically normal, so that ./in/../dem.bin given in /data becomes
// /data/dem.bin; on an error the path comes back as it was given.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// With the error_code overload, a path that does not exist yet gives false rather than an
// exception, so a first import to a new destination passes.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// Imports one file and names it in the record; prints what happened. False on failure.
bool ImportOne(const std::string& project, ProjectSettings& settings, const ImportKind& kind,
               const std::string& source, const std::string& destination, Resampling resampling,
               int band, double scale, double offset) {
    if (SameFile(source, destination)) {
        std::cerr << "error: " << source << " would be overwritten by its own import; "
                  << "name another destination with -o\n";
        return false;
    }
    // The raster the kind's field names now is the one an import replaces; the project file
    // and every other input stay untouched.
    std::vector<ProtectedFile> inputs{{project, "the project file"}};
    // The path the kind's field holds now is left out of the protected list, so a repeated import
    // may overwrite its own earlier output while every other input of the project is refused as a
    // destination.
    const std::string replaced = PathField(kind.field(settings));
    for (ProtectedFile& input : ProjectInputFiles(settings))
        if (input.path != replaced) inputs.push_back(std::move(input));
    if (auto refused = CheckWriteTarget(destination, inputs)) {
        std::cerr << "error: " << kind.name << ": " << *refused << "\n";
        return false;
    }
    // The new path goes into a copy first: ImportRaster below still sees the old settings, and the
    // caller's settings change only once the raster was written.
    ProjectSettings probe = settings;
    if (!SetPathField(kind.field(probe), destination)) {
        std::cerr << "error: the path " << destination << " is longer than 259 bytes\n";
        return false;
    }
    std::string error;
    const auto result = ImportRaster(
        settings, kind, {source, destination, band, resampling, scale, offset}, error);
    if (!result) {
        std::cerr << "error: " << kind.name << ": " << error << "\n";
        return false;
    }
    settings = probe;
    std::cout << kind.name << ": " << source << " -> " << destination;
    if (result->noDataPixels)
        std::cout << " (" << result->noDataPixels << " pixels without data written as "
                  << kind.noData << ")";
    if (result->roundedPixels)
        std::cout << " (" << result->roundedPixels << " pixels with a fraction rounded to the "
                  << "nearest whole value: the " << kind.label << " holds whole numbers)";
    std::cout << "\n";
    return true;
}

// Extensions are compared in lower case, so DEM.HDR and dem.hdr alike are passed over without a
// skipped message; having .bin in the set keeps an --all run from taking the .bin files an earlier
// run wrote beside their sources.
bool IgnoredInDirectory(const fs::path& path) {
    static const std::set<std::string> ignored = {".bin", ".hdr", ".prj", ".xml", ".aux",
                                                  ".qxps", ".txt", ".json", ".importing",
                                                  ".ovr", ".md"};
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    return ignored.count(ext) != 0;
}

int RunImport(const ImportOptions& o) {
    std::string error;
    auto loaded = LoadSettings(o.project, error);
    if (!loaded) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    ProjectSettings settings = *loaded;
    Resampling resampling = Resampling::None;
    // The IsMember check in AddImportCommand limits --resample to nearest, average or mode; left
    // empty, Resampling::None stays.
    if (!o.resample.empty()) resampling = *ParseResampling(o.resample);

    bool ok = true;
    if (!o.all.empty()) {
        if (!o.kind.empty() || !o.file.empty() || !o.output.empty()) {
            std::cerr << "error: --all DIR takes no KIND, FILE or -o\n";
            return 1;
        }
        if (o.scale != 1.0 || o.offset != 0.0) {
            std::cerr << "error: --scale and --offset convert one file's values; import that "
                         "file on its own\n";
            return 1;
        }
        std::error_code ec;
        if (!fs::is_directory(o.all, ec)) {
            std::cerr << "error: " << o.all << " is not a directory\n";
            return 1;
        }
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(o.all, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
        // Sorting makes the outcome independent of the order in which the directory lists its
        // entries: which file is named first in a clash, and the order of the skipped messages.
        std::sort(files.begin(), files.end());
        // This map is keyed by the address FindImportKind returns, and the loop below looks keys
        // up by the addresses of ImportKinds() elements, so both must point into the same list.
        std::map<const ImportKind*, fs::path> chosen;
        for (const fs::path& file : files) {
            if (IgnoredInDirectory(file)) continue;
            const ImportKind* kind = FindImportKind(file.stem().string());
            if (!kind) {
                std::cout << "skipped " << file.string() << " (its name names no input kind)\n";
                continue;
            }
            // Two files that name one kind, such as dem.tif and dem.asc, stop the whole run before
            // anything is written.
            if (chosen.count(kind)) {
                std::cerr << "error: both " << chosen[kind].string() << " and " << file.string()
                          << " name the kind " << kind->name << "; nothing was imported\n";
                return 1;
            }
            chosen[kind] = file;
        }
        if (chosen.empty()) {
            std::cerr << "error: no file in " << o.all << " is named after an input kind ("
                      << ImportKindNames() << ")\n";
            return 1;
        }
        // Imports run in the order of ImportKinds(), not of the files, and one failure does not
        // stop the rest: ImportOne stands before && ok, so it is still called after an earlier
        // import failed.
        for (const ImportKind& kind : ImportKinds()) {
            auto it = chosen.find(&kind);
            if (it == chosen.end()) continue;
            fs::path destination = it->second;
            // The destination sits beside its source with the extension .bin, e.g. /d/dem.tif
            // gives /d/dem.bin.
            destination.replace_extension(".bin");
            ok = ImportOne(o.project, settings, kind, it->second.string(),
                           Absolute(destination.string()), resampling, o.band, 1.0, 0.0) &&
                 ok;
        }
    } else {
        if (o.kind.empty() || o.file.empty()) {
            std::cerr << "error: give KIND and FILE, or --all DIR\n";
            return 1;
        }
        const ImportKind* kind = FindImportKind(o.kind);
        if (!kind) {
            std::cerr << "error: unknown input kind '" << o.kind << "'; the kinds are "
                      << ImportKindNames() << "\n";
            return 1;
        }
        std::string destination = o.output;
        // lai.asc gives lai.bin here; a source that is already a .bin would name itself, which
        // SameFile in ImportOne refuses.
        if (destination.empty()) destination = fs::path(o.file).replace_extension(".bin").string();
        ok = ImportOne(o.project, settings, *kind, o.file, Absolute(destination), resampling,
                       o.band, o.scale, o.offset);
    }
    // The settings are saved even when an import failed, so the kinds that succeeded keep their
    // new paths; the exit status still reports the failure.
    if (!SaveSettings(o.project, settings, error)) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    return ok ? 0 : 1;
}

}  // namespace

void AddImportCommand(CLI::App& app) {
    // The options live in a shared_ptr that the callback captures, because CLI11 fills them after
    // this function has returned.
    auto o = std::make_shared<ImportOptions>();
    auto* command = app.add_subcommand(
        "import", std::string(kImportDescription) + " Kinds: " + ImportKindNames());
    command->add_option("project", o->project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    // kind and file are optional positionals because --all replaces them; RunImport checks which
    // of the two forms was given.
    command->add_option("kind", o->kind, "Input kind");
    command->add_option("file", o->file, "Raster to import");
    command->add_option("--all", o->all,
                        "Import every file of DIR whose name (without extension) names a kind, "
                        "e.g. dem.tif, landcover.tif, C-cd.asc");
    command->add_option("-o,--output", o->output,
                        "Headerless raster to write (default: FILE with the extension .bin)");
    command->add_option("--resample", o->resample,
                        "Warp a raster on another grid onto the project's grid")
        ->check(CLI::IsMember({"nearest", "average", "mode"}));
    command->add_option("--band", o->band, "Band of FILE to import (default 1)")
        ->check(CLI::Range(1, 100000));
    command->add_option("--scale", o->scale,
                        "Multiply every value by this before writing (e.g. 10 for LAI in m2/m2 "
                        "to the tenths the project holds)");
    command->add_option("--offset", o->offset, "Add this to every value after --scale");
    // A nonzero status is thrown as a CLI::RuntimeError that carries it as its exit code.
    command->callback([o] {
        const int status = RunImport(*o);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
