// How the viewer opens the model's output rasters: for each output map, the slot of the
// output catalogue, whether the file is the template itself, a day file or the annual
// total, and the element type, decimal precision and title the map is opened with.
#pragma once

#include <string>

#include "project/ProjectSettings.h"

namespace ostrel {

enum class OutputFileKind { Static, Day, Total };

struct OutputMapCommand {
    int slot;
    OutputFileKind kind;
    int decimals;
    int typeCode;
    const char* title;  // empty where the command sets none
};

// The command of `slot` opening the given kind of file; null when there is none.
const OutputMapCommand* FindOutputMapCommand(int slot, OutputFileKind kind);

// The output slot whose catalogue file prefix equals `name` ("Daily_NPP", "ET", case
// ignored); -1 when none does.
int FindOutputSlotByName(const std::string& name);

// The raster path a command opens: the template, the template with the day inserted, or the
// template followed by ".total".
std::string OutputMapPath(const ProjectSettings& settings, int slot, OutputFileKind kind, int day);

}  // namespace ostrel
