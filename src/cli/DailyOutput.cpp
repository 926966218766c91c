/*
 * Resolves what the daily-output commands are given, printing each failure to stderr behind the
 * command name. ResolveDailyOutput maps a file prefix to a catalogue slot and refuses outputs that
 * are only written once. It takes the element type, decimals and title from the slot's day map
 * command when there is one, and falls back to type and default decimals otherwise. ReadProject
 * loads the settings file and then checks its job record values.
 */
#include "DailyOutput.h"

#include <iostream>

#include "jobs/JobSettingsCheck.h"
#include "project/OutputCatalogue.h"
#include "project/RasterConventions.h"
#include "viewer/OutputMapCommands.h"

namespace ostrel::cli {

bool ResolveDailyOutput(const std::string& command, const ProjectSettings& settings,
                        const std::string& name, DailyOutput& output) {
    const int slot = FindOutputSlotByName(name);
    if (slot < 0) {
        std::cerr << command << ": no output named \"" << name
                  << "\" (use a file prefix such as Daily_NPP)\n";
        return false;
    }
    const OutputMapCommand* map = FindOutputMapCommand(slot, OutputFileKind::Day);
    // An output with neither a day nor a static map command passes on to the catalogue check; only
    // a static-only output is refused here.
    if (!map && FindOutputMapCommand(slot, OutputFileKind::Static)) {
        std::cerr << command << ": output " << name << " is written once, not per day\n";
        return false;
    }
    const std::string text = CatalogueEntryOf(slot).text;
    if (text.empty()) {
        std::cerr << command << ": output " << name << " has no files\n";
        return false;
    }
    // Outputs without a map command: climate rasters are int16, everything else float32.
    const bool climate = text.rfind("climate\\", 0) == 0;
    output.slot = slot;
    output.outputTemplate = PathField(settings.outputPaths[slot]);
    // These fields are set before the template check, so a call that fails there leaves the output
    // partly filled.
    output.typeCode = map ? map->typeCode : (climate ? kInt16 : kFloat32);
    output.decimals = map ? map->decimals : DefaultDecimals(output.typeCode);
    output.title = map ? map->title : "";
    if (output.outputTemplate.empty()) {
        std::cerr << command << ": the project has no template for output " << name << "\n";
        return false;
    }
    return true;
}

bool ReadProject(const std::string& command, const std::string& path, ProjectSettings& settings) {
    std::string reason;
    if (!ReadSettingsFile(path, settings, &reason)) {
        std::cerr << command << ": cannot read project settings file " << path << " (" << reason
                  << ")\n";
        return false;
    }
    // Runs only after a successful read; when the check returns text, that text is the whole
    // reason printed.
    if (auto reason = CheckJobRecordValues(settings)) {
        std::cerr << command << ": " << path << ": " << *reason << "\n";
        return false;
    }
    return true;
}

}  // namespace ostrel::cli
