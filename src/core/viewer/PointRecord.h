// The single point record: the daily values of 25 model outputs at one pixel over the
// simulated days, written as the text file PointData.txt in the project's output directory.
// Climate outputs are stored in tenths as int16 and are printed in their unit; the static
// soil rasters (K0 decay, saturated suction, saturated Kv) have no day files and repeat their
// one value on every line; a value whose file could not be read prints -9999.000000.
#pragma once

#include <string>

#include "project/ProjectSettings.h"
#include "project/SentinelValues.h"

namespace ostrel {

// Row and column (1-based) scanned with "%d" from the typed texts and checked against the
// grid. Empty message when both are inside; otherwise "Invalid Row." or "Invalid Column."
// (the column's message when both are wrong). A text that does not start with a number is
// out of range.
std::string ValidatePoint(const ProjectSettings& settings, const std::string& rowText,
                          const std::string& columnText, int& row, int& column);

// The whole text of PointData.txt for the pixel (row, column), 1-based and inside the grid.
std::string FormatPointRecord(const ProjectSettings& settings, int row, int column);

// outputDir + "/PointData.txt".
std::string PointRecordPath(const ProjectSettings& settings);

// Writes the record to PointRecordPath (created or overwritten). Empty on success, otherwise
// the message "Couldn't open output file" (also for a failed write).
std::string RecordPoint(const ProjectSettings& settings, int row, int column);

}  // namespace ostrel
