// The map commands of the Input, Interim Outputs and Major Outputs menus: which raster each
// opens, with which element type, precision and title.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "gui/app/CommandTable.h"
#include "project/OutputDescriptions.h"
#include "project/ProjectSettings.h"

namespace ostrel::gui {

enum class MapCommandKind { Input, Static, Day, Total };

struct MapCommandInfo {
    CommandId id = CommandId::None;
    MapCommandKind kind = MapCommandKind::Input;
    int decimals = 0;
    int typeCode = 0;
    QString title;
};

// The command of `id`; false when it opens no map.
bool FindMapCommand(CommandId id, MapCommandInfo& info);
// The raster path a command opens for the project (day used by daily outputs).
std::string MapCommandPath(const ProjectSettings& settings, CommandId id, int day);
// The output slot of an output map command; nothing for inputs.
std::optional<int> MapCommandSlot(CommandId id);
// What the raster of an output command holds and its units; nothing for inputs.
std::optional<OutputDescription> MapCommandDescription(const ProjectSettings& settings, CommandId id);
// The fill value the model writes into the raster a command opens; nothing for inputs.
std::optional<double> MapCommandNoData(const ProjectSettings& settings, CommandId id);

}  // namespace ostrel::gui
