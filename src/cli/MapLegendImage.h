// A map as its window shows it with its colour legend beside it, in one PNG: a title above,
// the map at the left, and for each colour class (highest at the top) a swatch and the value
// the class starts at.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/TargetFile.h"
#include "viewer/Map.h"

namespace ostrel::cli {

// Nothing on success; otherwise the reason, naming the file.
std::optional<std::string> WriteMapWithLegendPng(const CMap& map, const std::string& title,
                                                 const std::string& path,
                                                 const std::vector<ProtectedFile>& inputs);

}  // namespace ostrel::cli
