// The map commands of the Input, Interim Outputs and Major Outputs menus: which raster each
// opens, with which element type, precision and title, and the menus that hold them.
#pragma once

#include <QString>
#include <vector>

#include "project/ProjectSettings.h"

class QMenu;
class QMenuBar;
class QObject;

namespace ostrel::gui {

enum class MapCommandKind { Input, Static, Day, Total };

struct MapCommandInfo {
    int commandId = 0;
    MapCommandKind kind = MapCommandKind::Input;
    int decimals = 0;
    int typeCode = 0;
    QString title;
    // Input commands whose file is checked before they are offered (sand, silt, clay,
    // organic matter).
    bool checkFile = false;
};

// The command of `commandId`; false when it opens no map.
bool FindMapCommand(int commandId, MapCommandInfo& info);
// The raster path a command opens for the project (day used by daily outputs).
std::string MapCommandPath(const ProjectSettings& settings, int commandId, int day);

// Menu entries without a command behind them: shown, always disabled.
inline constexpr int kSurfacePorosityId = 32825;
inline constexpr int kSurfaceK0Id = 32826;
inline constexpr int kAwcId = 32808;

}  // namespace ostrel::gui
