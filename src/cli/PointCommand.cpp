// ostrel-cli point PROJECT.qxps ROW COL: writes PointData.txt of one pixel, as the desktop's
// "Single Point" command does.
#include <iostream>
#include <memory>
#include <string>

#include "CliCommands.h"
#include "DailyOutput.h"
#include "NumberLists.h"
#include "viewer/PointRecord.h"

namespace ostrel::cli {

namespace {

int RunPointCommand(const std::string& project, const std::string& rowText,
                    const std::string& columnText) {
    ProjectSettings settings{};
    if (!ReadProject("point", project, settings)) return 1;
    int row = 0, column = 0;
    std::string invalid = ValidatePoint(settings, rowText, columnText, row, column);
    // The desktop reads the leading number of a typed text; on the command line a text with
    // anything after its number ("5x", "5,5junk") is a typing error, not that number.
    if (invalid.empty() && !ParseIntegerList(columnText, ',', 1)) invalid = "Invalid Column.";
    if (invalid.empty() && !ParseIntegerList(rowText, ',', 1)) invalid = "Invalid Row.";
    if (!invalid.empty()) {
        std::cerr << "point: " << invalid << " (rows 1.." << settings.lines << ", columns 1.."
                  << settings.pixels << ")\n";
        return 1;
    }
    const std::string failed = RecordPoint(settings, row, column);
    if (!failed.empty()) {
        std::cerr << "point: " << failed << " " << PointRecordPath(settings) << "\n";
        return 1;
    }
    std::cout << PointRecordPath(settings) << "\n";
    return 0;
}

}  // namespace

void AddPointCommand(CLI::App& app) {
    auto project = std::make_shared<std::string>();
    auto row = std::make_shared<std::string>();
    auto column = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand(
        "point", "Record every day's values of 25 outputs at one pixel into PointData.txt");
    cmd->add_option("project", *project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    cmd->add_option("row", *row, "Row (line) from 1")->required();
    cmd->add_option("column", *column, "Column (pixel) from 1")->required();
    cmd->callback([project, row, column] {
        const int status = RunPointCommand(*project, *row, *column);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
