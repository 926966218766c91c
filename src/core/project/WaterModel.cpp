/*
 * Maps each water model to its word and back, and keeps a project's choice in a side file named
 * after the project file. Reading gives nothing when the side file cannot be opened, the model
 * when the file's first word names one, and an error otherwise. Writing goes through
 * WriteTargetFile with the project file protected.
 */
#include "project/WaterModel.h"

#include <fstream>
#include <sstream>

#include "project/TargetFile.h"

namespace ostrel {

const char* WaterModelName(WaterModel model) {
    // Any value other than Described gives "conserving".
    return model == WaterModel::Described ? "described" : "conserving";
}

std::optional<WaterModel> ParseWaterModel(std::string_view word) {
    if (word == "conserving") return WaterModel::Conserving;
    if (word == "described") return WaterModel::Described;
    return std::nullopt;
}

std::string WaterModelSidePath(const std::string& projectFile) { return projectFile + ".water"; }

KeptWaterModel ReadKeptWaterModel(const std::string& projectFile) {
    const std::string path = WaterModelSidePath(projectFile);
    std::ifstream in(path);
    // A side file that cannot be opened, missing or not, gives neither a model nor an error.
    if (!in) return {};
    std::string word;
    in >> word;
    if (auto model = ParseWaterModel(word)) return {model, std::nullopt};
    return {std::nullopt, path + ": '" + word +
                              "' names no water model (conserving or described)"};
}

std::optional<std::string> KeepWaterModel(const std::string& projectFile, WaterModel model) {
    return WriteTargetFile(WaterModelSidePath(projectFile),
                           std::string(WaterModelName(model)) + "\n",
                           {{projectFile, "the project file"}});
}

}  // namespace ostrel
