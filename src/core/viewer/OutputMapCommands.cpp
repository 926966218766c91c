#include "viewer/OutputMapCommands.h"

#include <algorithm>
#include <cctype>

#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"

namespace ostrel {

namespace {

using K = OutputFileKind;

constexpr OutputMapCommand kCommands[] = {
    {32855, 43, K::Static, 2, 4, "Soil B"},
    {32859, 71, K::Day, 2, 4, "Saturation Deficit"},
    {32862, 41, K::Static, 2, 4, "Max Depth Z"},
    {32939, 0, K::Day, 2, 2, "Incoming Direct Radiation (W/m^2/day)"},
    {32941, 1, K::Day, 0, 2, "Incoming Diffused Radiation (W/m^2/day)"},
    {32864, 2, K::Day, 2, 2, "Min. Temp. (0 C)"},
    {32865, 3, K::Day, 2, 2, "Max. Temp. (0 C)"},
    {32866, 4, K::Day, 2, 2, "Precipitation (mm/day)"},
    {32867, 39, K::Day, 2, 2, "Dew Point (0 C)"},
    {32908, 60, K::Day, 2, 4, "Daily GPP (g C/m^2/day)"},
    {32846, 61, K::Day, 2, 4, "Daily NPP (g C/m^2/day)"},
    {32919, 62, K::Day, 2, 4, "Daily NEP (g C/m^2/day)"},
    {32910, 63, K::Day, 2, 4, "Daily Ra (g C/m^2/day)"},
    {32911, 64, K::Day, 2, 4, "Daily Rh (g C/m^2/day)"},
    {32931, 60, K::Total, 2, 4, ""},
    {32932, 61, K::Total, 2, 4, ""},
    {32933, 62, K::Total, 2, 4, ""},
    {32913, 59, K::Day, 2, 4, "Daily Average Net Radiation Flux (W .m^-2)"},
    {32914, 57, K::Day, 2, 4, "Daily Average Sensible Heat Flux (W m^-2)"},
    {32915, 58, K::Day, 2, 4, "Daily Average Latent Heat Flux (W m^-2)"},
    {32916, 77, K::Day, 2, 4, ""},
    {32917, 76, K::Day, 2, 4, ""},
    {32918, 75, K::Day, 2, 4, ""},
    {32847, 47, K::Day, 2, 4, "Total Evapotranspiration (mm/day)"},
    {32935, 47, K::Total, 2, 4, ""},
    {32849, 65, K::Day, 2, 4, "Total Runoff (mm/day)"},
    {32891, 67, K::Day, 2, 4, "Total Inflow (mm/day)"},
    {32892, 68, K::Day, 2, 4, "Total Outflow (mm/day)"},
    {32887, 66, K::Day, 8, 4, "Base Flow (mm/day)"},
    {32860, 72, K::Day, 2, 4, "Unsaturated Storage"},
    {32861, 73, K::Day, 2, 4, "Water Table (m/day)"},
    {32890, 70, K::Day, 5, 4, "Percolation (units)"},
    {32875, 52, K::Day, 2, 4, "Soil Evaporation (mm/day)"},
    {32869, 48, K::Day, 2, 4, "Evaporation (mm/day)"},
    {32870, 54, K::Day, 2, 4, "Transp. Unsat. (mm/day)"},
    {32871, 53, K::Day, 2, 4, "Transp. Sat. (mm/day)"},
    {32873, 50, K::Day, 2, 4, "Litter Evaporation (mm/day)"},
    {32848, 55, K::Day, 2, 4, "Uderstory Transpiration (mm/day)"},
    {32888, 69, K::Day, 5, 4, "Capillary Rise (units)"},
    {32872, 49, K::Day, 2, 4, "Interception (mm/day)"},
    {32874, 51, K::Day, 2, 4, "Moss Transp. (mm/day)"},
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
