// Which set of water rules a model run follows. The conserving model moves every drop it
// takes from one store into another (lateral exchange between active cells both ways, melt
// only from snow that is there, saturation excess to runoff, ...), so the water books of a
// run close; its soil carbon step likewise allocates the whole NPP and moves every carbon
// flow out of one pool into another, so the carbon books close too; the described model
// keeps the original rules, whose results earlier studies may have been compared with, leaks
// included.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

enum class WaterModel : int {
    Conserving,
    Described,
};

constexpr WaterModel kDefaultWaterModel = WaterModel::Conserving;

// "conserving" or "described": the word of the command line, the side file and run.json.
const char* WaterModelName(WaterModel model);
std::optional<WaterModel> ParseWaterModel(std::string_view word);

// The project keeps its choice beside its settings file (the settings record has no room
// for it): "P.qxps" -> "P.qxps.water", one word and a newline.
std::string WaterModelSidePath(const std::string& projectFile);
// The choice kept for the project: nothing when there is no side file; the reason when it
// cannot be read or holds another word.
struct KeptWaterModel {
    std::optional<WaterModel> model;
    std::optional<std::string> error;
};
KeptWaterModel ReadKeptWaterModel(const std::string& projectFile);
// Writes the side file (replacing one this program wrote); the reason when it cannot.
std::optional<std::string> KeepWaterModel(const std::string& projectFile, WaterModel model);

}  // namespace ostrel
