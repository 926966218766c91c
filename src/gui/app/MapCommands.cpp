#include "gui/app/MapCommands.h"

#include "project/RasterConventions.h"
#include "viewer/OutputMapCommands.h"

namespace ostrel::gui {

namespace {

struct InputCommand {
    int commandId;
    char (ProjectSettings::*field)[kPathSize];
    int decimals;
    int typeCode;
    bool checkFile;
};

constexpr InputCommand kInputs[] = {
    {32809, &ProjectSettings::landCoverFile, 0, kUInt8, false},
    {32810, &ProjectSettings::laiFile, 0, kUInt8, false},
    {32811, &ProjectSettings::watershedFile, 0, kUInt8, false},
    {32812, &ProjectSettings::demFile, 2, kFloat32, false},
    {32824, &ProjectSettings::soilTextureFile, 0, kUInt8, false},
    {32827, &ProjectSettings::initWaterTableFile, 2, kFloat32, false},
    {32828, &ProjectSettings::soilDepthFile, 2, kFloat32, false},
    {32814, &ProjectSettings::slopeFile, 2, kFloat32, false},
    {32815, &ProjectSettings::aspectFile, 2, kFloat32, false},
    {32899, &ProjectSettings::sandFile, 2, kFloat32, true},
    {32900, &ProjectSettings::siltFile, 2, kFloat32, true},
    {32901, &ProjectSettings::clayFile, 2, kFloat32, true},
    {32902, &ProjectSettings::organicMatterFile, 2, kFloat32, true},
};

const InputCommand* FindInput(int commandId) {
    for (const InputCommand& c : kInputs)
        if (c.commandId == commandId) return &c;
    return nullptr;
}

}  // namespace

bool FindMapCommand(int commandId, MapCommandInfo& info) {
    if (const InputCommand* input = FindInput(commandId)) {
        info = {commandId, MapCommandKind::Input, input->decimals, input->typeCode, QString(),
                input->checkFile};
        return true;
    }
    const OutputMapCommand* output = FindOutputMapCommandById(commandId);
    if (!output) return false;
    info.commandId = commandId;
    info.kind = output->kind == OutputFileKind::Static ? MapCommandKind::Static
                : output->kind == OutputFileKind::Day  ? MapCommandKind::Day
                                                       : MapCommandKind::Total;
    // The climate rasters hold tenths of their unit in 16-bit integers: one decimal shows
    // them in their unit.
    info.decimals = output->typeCode == kInt16 ? 1 : output->decimals;
    info.typeCode = output->typeCode;
    info.title = QString::fromLatin1(output->title);
    info.checkFile = false;
    return true;
}

std::string MapCommandPath(const ProjectSettings& settings, int commandId, int day) {
    if (const InputCommand* input = FindInput(commandId)) return PathField(settings.*(input->field));
    const OutputMapCommand* output = FindOutputMapCommandById(commandId);
    if (!output) return {};
    return OutputMapPath(settings, output->slot, output->kind, day);
}

}  // namespace ostrel::gui
