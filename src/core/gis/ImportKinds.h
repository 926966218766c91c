// The input kinds a raster can be imported as: the name a user types (and a file name that
// --all recognises), the project field it fills, its element type and the value that marks a
// pixel without data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"

namespace ostrel {

using PathFieldRef = char (&)[kPathSize];

struct ImportKind {
    const char* name;               // "landcover", "dem", "c-cd", ...
    std::vector<const char*> aliases;
    int typeCode;                   // 0 uint8, 4 float32
    double noData;                  // written where the source has no data
    const char* label;              // "land cover raster"
    PathFieldRef (*field)(ProjectSettings&);  // the project field the kind fills
};

const std::vector<ImportKind>& ImportKinds();

// The kind a name or a file stem stands for, ignoring case and every character that is not a
// letter or a digit ("Land_Cover", "landcover", "C-cd" and "ccd" all match).
const ImportKind* FindImportKind(const std::string& nameOrStem);

// "landcover, lai, mask, ..." for messages and help texts.
std::string ImportKindNames();

}  // namespace ostrel
