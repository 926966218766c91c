// The settings record as a JSON document and back. Every field of the record appears under
// its JSON pointer (see SettingsFields); numbers keep their exact binary value, non-finite
// numbers are written as the strings "NaN", "Infinity" and "-Infinity", and a path that is
// not valid UTF-8 is written as {"hex": "..."} so that its bytes survive. Padding and the
// bytes behind a path's NUL are not represented.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "project/ProjectSettings.h"

namespace ostrel::cli {

// The whole record, fields in record order. Each row of "vegParams" also carries its "name" and page "label".
nlohmann::ordered_json SettingsToJson(const ProjectSettings& settings);

// A record built from the start-up record (all zeros, intervals 1) with every field the
// document names. Unknown names, wrong types and out-of-range values are refused: nothing
// is returned and `error` lists every problem.
std::optional<ProjectSettings> SettingsFromJson(const nlohmann::json& document, std::string& error);

}  // namespace ostrel::cli
