/*
 * Checks a job's settings before it runs: the record's own ranges come first, then each output
 * slot the job needs must have a non-empty template whose directory exists. SlotsNeeded picks
 * those slots, so CheckJobSettings and CreateOutputDirectories walk the same list for the same
 * modelRun, and creating the directories first lets the existence check pass. Each check returns
 * the first failing reason and stops there.
 */
#include "jobs/JobSettingsCheck.h"

#include <filesystem>
#include <system_error>
#include <iterator>
#include <vector>

#include "project/FiniteSettings.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"

namespace ostrel {

namespace {

// The output slots whose template directory a job needs.
std::vector<int> SlotsNeeded(bool modelRun) {
    // A climate interpolation needs only the climate slots. A model run needs every catalogue slot
    // with a non-empty name, in slot order.
    if (!modelRun) return std::vector<int>(std::begin(kClimateSlot), std::end(kClimateSlot));
    std::vector<int> slots;
    for (int k = 0; k < kOutputSlots; ++k)
        if (CatalogueEntryOf(k).text[0] != '\0') slots.push_back(k);
    return slots;
}

// Builds, for example, "settings: lines is 0; allowed: 1..4800".
std::string OutOfRange(const char* field, long long value, const std::string& allowed) {
    return std::string("settings: ") + field + " is " + std::to_string(value) + "; allowed: " +
           allowed;
}

// The directory of a template with '\' separators turned into '/'.
std::string NativeDirectory(const std::string& path) {
    std::string dir = SplitPath(path).directory;
    for (char& c : dir)
        if (c == '\\') c = '/';
    return dir;
}

}  // namespace

std::optional<std::string> CheckJobRecordValues(const ProjectSettings& s) {
    // The order of these tests decides which reason is reported when several fields are wrong.
    // endDay is compared with startDay only after startDay has passed its own range.
    if (s.lines < 1 || s.lines > kMaxJobLines) return OutOfRange("lines", s.lines, "1..4800");
    if (s.pixels < 1 || s.pixels > kMaxJobPixels)
        return OutOfRange("pixels", s.pixels, "1..5700");
    if (s.startDay < 1 || s.startDay > 366)
        return OutOfRange("startDay", s.startDay, "1..366");
    if (s.endDay < s.startDay || s.endDay > 366)
        return OutOfRange("endDay", s.endDay,
                          std::to_string(s.startDay) + "..366 (startDay..366)");
    if (s.horzResolution < 1) return OutOfRange("horzResolution", s.horzResolution, ">= 1");
    if (s.vertResolution < 1) return OutOfRange("vertResolution", s.vertResolution, ">= 1");
    if (s.nppFactor < 1) return OutOfRange("nppFactor", s.nppFactor, ">= 1");
    // Non-finite floating values are looked at last, after every integer range has held.
    if (auto nonFinite = FirstNonFiniteValue(s)) return "settings: " + *nonFinite;
    return std::nullopt;
}

std::optional<std::string> CheckJobSettings(const ProjectSettings& s, bool modelRun) {
    if (auto reason = CheckJobRecordValues(s)) return reason;

    for (int slot : SlotsNeeded(modelRun)) {
        const std::string path = PathField(s.outputPaths[slot]);
        if (path.empty())
            return "settings: the output template of " +
                   std::string(CatalogueEntryOf(slot).text) +
                   " is empty; set the output directory of the project";
        // The reason shows the directory with '/' separators and names the template's file
        // separately.
        if (!DirectoryExists(path))
            return "output directory \"" + NativeDirectory(path) +
                   "\" does not exist (needed for " + FileNameOfPath(path) + ")";
    }
    return std::nullopt;
}

std::optional<std::string> CreateOutputDirectories(const ProjectSettings& s, bool modelRun) {
    for (int slot : SlotsNeeded(modelRun)) {
        const std::string path = PathField(s.outputPaths[slot]);
        if (path.empty()) continue;  // CheckJobSettings reports the empty template
        const std::string dir = NativeDirectory(path);
        // A template with no directory part, such as a bare file name, needs nothing created.
        if (dir.empty()) continue;
        std::error_code ec;
        // The error_code overload reports a failure through ec instead of throwing, and a
        // directory that already exists is not an error.
        std::filesystem::create_directories(dir, ec);
        if (ec) return "cannot create output directory \"" + dir + "\": " + ec.message();
    }
    return std::nullopt;
}

}  // namespace ostrel
