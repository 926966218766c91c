#include "viewer/OutputMapCommands.h"

#include <algorithm>
#include <cctype>

#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/RasterConventions.h"

namespace ostrel {

namespace {

using K = OutputFileKind;

constexpr OutputMapCommand kCommands[] = {
    {32855, kSlotSoilB, K::Static, 2, kFloat32, "Soil B"},
    {32859, kSlotSatDeficit, K::Day, 2, kFloat32, "Saturation Deficit"},
    {32862, kSlotMaxDepthZ, K::Static, 2, kFloat32, "Max Depth Z"},
    {32939, kSlotRadDirect, K::Day, 2, kInt16, "Incoming Direct Radiation (W/m^2/day)"},
    {32941, kSlotRadDiffuse, K::Day, 0, kInt16, "Incoming Diffused Radiation (W/m^2/day)"},
    {32864, kSlotTmin, K::Day, 2, kInt16, "Min. Temp. (0 C)"},
    {32865, kSlotTmax, K::Day, 2, kInt16, "Max. Temp. (0 C)"},
    {32866, kSlotPrecip, K::Day, 2, kInt16, "Precipitation (mm/day)"},
    {32867, kSlotDewPoint, K::Day, 2, kInt16, "Dew Point (0 C)"},
    {32908, kSlotGpp, K::Day, 2, kFloat32, "Daily GPP (g C/m^2/day)"},
    {32846, kSlotNpp, K::Day, 2, kFloat32, "Daily NPP (g C/m^2/day)"},
    {32919, kSlotNep, K::Day, 2, kFloat32, "Daily NEP (g C/m^2/day)"},
    {32910, kSlotRa, K::Day, 2, kFloat32, "Daily Ra (g C/m^2/day)"},
    {32911, kSlotRh, K::Day, 2, kFloat32, "Daily Rh (g C/m^2/day)"},
    {32931, kSlotGpp, K::Total, 2, kFloat32, ""},
    {32932, kSlotNpp, K::Total, 2, kFloat32, ""},
    {32933, kSlotNep, K::Total, 2, kFloat32, ""},
    {32913, kSlotNetRadiation, K::Day, 2, kFloat32, "Daily Average Net Radiation Flux (W .m^-2)"},
    {32914, kSlotSensibleHeat, K::Day, 2, kFloat32, "Daily Average Sensible Heat Flux (W m^-2)"},
    {32915, kSlotLatentHeat, K::Day, 2, kFloat32, "Daily Average Latent Heat Flux (W m^-2)"},
    {32916, kSlotSnowSwe, K::Day, 2, kFloat32, ""},
    {32917, kSlotSnowDensity, K::Day, 2, kFloat32, ""},
    {32918, kSlotSnowDepth, K::Day, 2, kFloat32, ""},
    {32847, kSlotEt, K::Day, 2, kFloat32, "Total Evapotranspiration (mm/day)"},
    {32935, kSlotEt, K::Total, 2, kFloat32, ""},
    {32849, kSlotRunoffTotal, K::Day, 2, kFloat32, "Total Runoff (mm/day)"},
    {32891, kSlotInflow, K::Day, 2, kFloat32, "Total Inflow (mm/day)"},
    {32892, kSlotOutflow, K::Day, 2, kFloat32, "Total Outflow (mm/day)"},
    {32887, kSlotBaseflow, K::Day, 8, kFloat32, "Base Flow (mm/day)"},
    {32860, kSlotUnsatStorage, K::Day, 2, kFloat32, "Unsaturated Storage"},
    {32861, kSlotWaterTable, K::Day, 2, kFloat32, "Water Table (m/day)"},
    {32890, kSlotPercolation, K::Day, 5, kFloat32, "Percolation (units)"},
    {32875, kSlotSoilEvap, K::Day, 2, kFloat32, "Soil Evaporation (mm/day)"},
    {32869, kSlotCanopyEvap, K::Day, 2, kFloat32, "Evaporation (mm/day)"},
    {32870, kSlotTranspUnsat, K::Day, 2, kFloat32, "Transp. Unsat. (mm/day)"},
    {32871, kSlotTranspSat, K::Day, 2, kFloat32, "Transp. Sat. (mm/day)"},
    {32873, kSlotLitterEvap, K::Day, 2, kFloat32, "Litter Evaporation (mm/day)"},
    {32848, kSlotUt, K::Day, 2, kFloat32, "Uderstory Transpiration (mm/day)"},
    {32888, kSlotCapillaryRise, K::Day, 5, kFloat32, "Capillary Rise (units)"},
    {32872, kSlotCanopyIntercepted, K::Day, 2, kFloat32, "Interception (mm/day)"},
    {32874, kSlotMossTransp, K::Day, 2, kFloat32, "Moss Transp. (mm/day)"},
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

const OutputMapCommand* FindOutputMapCommand(int slot, OutputFileKind kind) {
    for (const OutputMapCommand& c : kCommands) {
        if (c.slot == slot && c.kind == kind) return &c;
    }
    return nullptr;
}

const OutputMapCommand* FindOutputMapCommandById(int commandId) {
    for (const OutputMapCommand& c : kCommands) {
        if (c.commandId == commandId) return &c;
    }
    return nullptr;
}

int FindOutputSlotByName(const std::string& name) {
    const std::string wanted = Lower(name);
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        const std::string text = CatalogueEntryOf(slot).text;
        if (text.empty()) continue;
        const auto cut = text.find_last_of('\\');
        if (Lower(cut == std::string::npos ? text : text.substr(cut + 1)) == wanted) return slot;
    }
    return -1;
}

std::string OutputMapPath(const ProjectSettings& settings, int slot, OutputFileKind kind, int day) {
    const std::string outputTemplate = PathField(settings.outputPaths[slot]);
    switch (kind) {
        case OutputFileKind::Static: return outputTemplate;
        case OutputFileKind::Day: return BuildNumberedPath(outputTemplate, day);
        case OutputFileKind::Total: return TotalFileName(outputTemplate);
    }
    return outputTemplate;
}

}  // namespace ostrel
