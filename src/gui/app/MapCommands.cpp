/*
 * Maps each map command to the raster it opens. Input commands are looked up in a local table that
 * gives the settings field holding their path, their precision and their element type. Output
 * commands are looked up in a table of slot and file kind, and that pair is then resolved by the
 * viewer's output lookup, which supplies type, decimals and title. Every public function tries the
 * input table first and then the output table, so an id in neither gives false, an empty path or
 * nullopt. Both tables are scanned linearly on each call.
 */
#include "gui/app/MapCommands.h"

#include "project/OutputCatalogue.h"
#include "project/OutputDescriptions.h"
#include "project/RasterConventions.h"
#include "viewer/OutputMapCommands.h"

namespace ostrel::gui {

namespace {

using Id = CommandId;

// One Input-menu command: a pointer to the ProjectSettings char array that holds its raster path,
// the decimals shown, and the element type code.
struct InputCommand {
    CommandId id;
    char (ProjectSettings::*field)[kPathSize];
    int decimals;
    int typeCode;
};

// Rasters of measured quantities (elevation, depths, fractions) use 2 decimals with kFloat32;
// classed rasters use 0 decimals with kUInt8.
constexpr InputCommand kInputs[] = {
    {Id::LandCover, &ProjectSettings::landCoverFile, 0, kUInt8},
    {Id::Lai, &ProjectSettings::laiFile, 0, kUInt8},
    {Id::Watershed, &ProjectSettings::watershedFile, 0, kUInt8},
    {Id::Dem, &ProjectSettings::demFile, 2, kFloat32},
    {Id::TextureName, &ProjectSettings::soilTextureFile, 0, kUInt8},
    {Id::InitialZ, &ProjectSettings::initWaterTableFile, 2, kFloat32},
    {Id::SoilDepth, &ProjectSettings::soilDepthFile, 2, kFloat32},
    {Id::Slope, &ProjectSettings::slopeFile, 2, kFloat32},
    {Id::Aspect, &ProjectSettings::aspectFile, 2, kFloat32},
    {Id::Sand, &ProjectSettings::sandFile, 2, kFloat32},
    {Id::Silt, &ProjectSettings::siltFile, 2, kFloat32},
    {Id::Clay, &ProjectSettings::clayFile, 2, kFloat32},
    {Id::OrganicMatter, &ProjectSettings::organicMatterFile, 2, kFloat32},
};

// The output each output command opens; type, precision and title come from the viewer's
// output table.
struct OutputCommand {
    CommandId id;
    // One slot can serve two commands under different kinds, so only the pair of slot and kind
    // picks the raster.
    int slot;
    OutputFileKind kind;
};

using K = OutputFileKind;

// kSlotGpp, for example, appears as DailyGpp with K::Day and as TotalGpp with K::Total; these open
// different files of the same quantity.
constexpr OutputCommand kOutputs[] = {
    {Id::SoilB, kSlotSoilB, K::Static},
    {Id::SaturationDeficit, kSlotSatDeficit, K::Day},
    {Id::MaxDepthZ, kSlotMaxDepthZ, K::Static},
    {Id::DirectRadiation, kSlotRadDirect, K::Day},
    {Id::DiffusedRadiation, kSlotRadDiffuse, K::Day},
    {Id::MinTemperature, kSlotTmin, K::Day},
    {Id::MaxTemperature, kSlotTmax, K::Day},
    {Id::Precipitation, kSlotPrecip, K::Day},
    {Id::DewPoint, kSlotDewPoint, K::Day},
    {Id::DailyGpp, kSlotGpp, K::Day},
    {Id::DailyNpp, kSlotNpp, K::Day},
    {Id::DailyNep, kSlotNep, K::Day},
    {Id::DailyRa, kSlotRa, K::Day},
    {Id::DailyRh, kSlotRh, K::Day},
    {Id::TotalGpp, kSlotGpp, K::Total},
    {Id::TotalNpp, kSlotNpp, K::Total},
    {Id::TotalNep, kSlotNep, K::Total},
    {Id::NetRadiation, kSlotNetRadiation, K::Day},
    {Id::SensibleHeat, kSlotSensibleHeat, K::Day},
    {Id::LatentHeat, kSlotLatentHeat, K::Day},
    {Id::SnowWaterEquivalent, kSlotSnowSwe, K::Day},
    {Id::SnowDensity, kSlotSnowDensity, K::Day},
    {Id::SnowDepth, kSlotSnowDepth, K::Day},
    {Id::DailyEt, kSlotEt, K::Day},
    {Id::TotalEt, kSlotEt, K::Total},
    {Id::SurfaceRunoff, kSlotRunoffTotal, K::Day},
    {Id::SubsurfaceInflow, kSlotInflow, K::Day},
    {Id::SubsurfaceOutflow, kSlotOutflow, K::Day},
    {Id::BaseFlow, kSlotBaseflow, K::Day},
    {Id::UnsaturatedStorage, kSlotUnsatStorage, K::Day},
    {Id::WaterTable, kSlotWaterTable, K::Day},
    {Id::Percolation, kSlotPercolation, K::Day},
    {Id::SoilEvaporation, kSlotSoilEvap, K::Day},
    {Id::CanopyEvaporation, kSlotCanopyEvap, K::Day},
    {Id::TranspirationUnsaturated, kSlotTranspUnsat, K::Day},
    {Id::TranspirationSaturated, kSlotTranspSat, K::Day},
    {Id::UnderEvaporation, kSlotLitterEvap, K::Day},
    {Id::UnderstoryTranspiration, kSlotUt, K::Day},
    {Id::CapillaryRise, kSlotCapillaryRise, K::Day},
    {Id::Interception, kSlotCanopyIntercepted, K::Day},
    {Id::MossTranspiration, kSlotMossTransp, K::Day},
};

// Returns the first row whose id matches, or nullptr when the id is not an input command.
const InputCommand* FindInput(CommandId id) {
    for (const InputCommand& c : kInputs)
        if (c.id == id) return &c;
    return nullptr;
}

// For the first matching row, returns whatever the viewer's lookup gives for its slot and kind;
// every caller treats a null result as "not an output map command".
const OutputMapCommand* FindOutput(CommandId id) {
    for (const OutputCommand& c : kOutputs)
        if (c.id == id) return FindOutputMapCommand(c.slot, c.kind);
    return nullptr;
}

}  // namespace

// Input commands get an empty title.
bool FindMapCommand(CommandId id, MapCommandInfo& info) {
    if (const InputCommand* input = FindInput(id)) {
        info = {id, MapCommandKind::Input, input->decimals, input->typeCode, QString()};
        return true;
    }
    const OutputMapCommand* output = FindOutput(id);
    if (!output) return false;
    info.id = id;
    // Converts the file kind three ways; any kind other than Static or Day becomes Total.
    info.kind = output->kind == OutputFileKind::Static ? MapCommandKind::Static
                : output->kind == OutputFileKind::Day  ? MapCommandKind::Day
                                                       : MapCommandKind::Total;
    info.decimals = output->decimals;
    info.typeCode = output->typeCode;
    info.title = QString::fromLatin1(output->title);
    return true;
}

// An input path is read through the member pointer, and the day is ignored. An output path is
// built from slot, kind and day. An unknown id gives an empty string, which callers check for.
std::string MapCommandPath(const ProjectSettings& settings, CommandId id, int day) {
    if (const InputCommand* input = FindInput(id)) return PathField(settings.*(input->field));
    const OutputMapCommand* output = FindOutput(id);
    if (!output) return {};
    return OutputMapPath(settings, output->slot, output->kind, day);
}

std::optional<int> MapCommandSlot(CommandId id) {
    const OutputMapCommand* output = FindOutput(id);
    if (!output) return std::nullopt;
    return output->slot;
}

std::optional<OutputDescription> MapCommandDescription(const ProjectSettings& settings, CommandId id) {
    const OutputMapCommand* output = FindOutput(id);
    if (!output) return std::nullopt;
    // Run totals are described by DescribeRunTotal; static and daily outputs by DescribeOutput.
    return output->kind == OutputFileKind::Total ? DescribeRunTotal(output->slot, settings)
                                                 : DescribeOutput(output->slot, settings);
}

std::optional<double> MapCommandNoData(const ProjectSettings& settings, CommandId id) {
    const OutputMapCommand* output = FindOutput(id);
    if (!output) return std::nullopt;
    // Run totals have their own fill value; other outputs take noData from their description.
    return output->kind == OutputFileKind::Total ? TotalNoDataValue(output->slot, settings)
                                                 : DescribeOutput(output->slot, settings).noData;
}

}  // namespace ostrel::gui
