// The checks the settings wizard runs when the user leaves a page, as functions on the
// record, so that the desktop wizard and the command line refuse the same values with the
// same messages.
//
// Page 1 (inputs, site, soils) and page 3 (vegetation classes) stop at the first failing
// check. Page 2 (outputs) runs every check and reports the last failing one; its output
// directory check runs only when all others passed.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"

namespace ostrel {

// One row of a page's check table.
struct SettingsCheck {
    // fields[0] is the field the check belongs to; any further names are fields it also
    // reads (endDay reads startDay, a raster check reads lines and pixels, ...). Names are
    // those of the command line: "startDay", "demFile", "soilCarbonFiles[2]",
    // "landCoverRanges.Agricultural.min", ...
    std::vector<std::string> fields;
    std::string message;
    std::function<bool(const ProjectSettings&)> passes;
};

// Names of fields whose page text did not parse as a number; the check that belongs to such
// a field fails (the record still holds the old value, which must not be judged instead).
using UnparsedFields = std::set<std::string>;

// Page 1, in page order: days, NPP factor, grid, resolutions, snow, corners, then every
// raster with IsValidRasterFile on the record's lines and pixels, and the climate file.
const std::vector<SettingsCheck>& InputsPageChecks();

// Page 2, in page order, the output directory check last.
const std::vector<SettingsCheck>& OutputsPageChecks();

// Page 3 ("Finish"), in page order.
const std::vector<SettingsCheck>& VegetationPageChecks();

// The message of the first failing page-1 check, or nothing when the page may be left.
std::optional<std::string> CheckInputsPage(const ProjectSettings& settings,
                                           const UnparsedFields& unparsed = {});

// The message of the last failing page-2 check; the output directory is checked only when
// every other check passed.
std::optional<std::string> CheckOutputsPage(const ProjectSettings& settings);

// The message of the first failing page-3 range check.
std::optional<std::string> CheckVegetationPage(const ProjectSettings& settings,
                                               const UnparsedFields& unparsed = {});

// The page-2 store after the page's values are in the record: when outputDir is not empty,
// rebuilds every output template from it (slots 56 and 78 untouched). Returns a message and
// leaves the templates unchanged when a template would be longer than 259 bytes.
std::optional<std::string> StoreOutputsPage(ProjectSettings& settings);

// Stores a path typed on a page into its field. A path longer than 259 bytes is refused
// with a message naming `label`, and the field keeps its old value.
std::optional<std::string> StorePathField(char (&field)[kPathSize], const std::string& value,
                                          const std::string& label);

}  // namespace ostrel
