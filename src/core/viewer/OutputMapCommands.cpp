/*
 * Maps each viewable model output to how the viewer opens it. FindOutputMapCommand scans the
 * constant table kCommands for an entry matching both slot and file kind. FindOutputSlotByName
 * goes the other way: it compares a typed name with the last backslash-separated part of each
 * catalogue text and returns the matching slot. OutputMapPath turns the slot's output template
 * from the project settings into the file for the kind and day. The table is read-only and needs
 * no setup, so the calls can come in any order.
 */
#include "viewer/OutputMapCommands.h"

#include <algorithm>
#include <cctype>

#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/RasterConventions.h"

namespace ostrel {

namespace {

using K = OutputFileKind;

// A slot can have one entry for each kind it is opened as; GPP, NPP, NEP and ET each have both a
// Day and a Total entry. The lookup returns the first entry that matches both slot and kind.
constexpr OutputMapCommand kCommands[] = {
    {kSlotSoilB, K::Static, 2, kFloat32, "Soil B"},
    {kSlotSatDeficit, K::Day, 2, kFloat32, "Saturation Deficit"},
    {kSlotMaxDepthZ, K::Static, 2, kFloat32, "Max Depth Z"},
    // The climate rasters hold tenths of their unit in 16-bit integers: one decimal shows
    // them in their unit, on the map, in its data window and in a series.
    {kSlotRadDirect, K::Day, 1, kInt16, "Incoming Direct Radiation (W/m^2/day)"},
    {kSlotRadDiffuse, K::Day, 1, kInt16, "Incoming Diffused Radiation (W/m^2/day)"},
    {kSlotTmin, K::Day, 1, kInt16, "Min. Temp. (0 C)"},
    {kSlotTmax, K::Day, 1, kInt16, "Max. Temp. (0 C)"},
    {kSlotPrecip, K::Day, 1, kInt16, "Precipitation (mm/day)"},
    {kSlotDewPoint, K::Day, 1, kInt16, "Dew Point (0 C)"},
    {kSlotGpp, K::Day, 2, kFloat32, "Daily GPP (g C/m^2/day)"},
    {kSlotNpp, K::Day, 2, kFloat32, "Daily NPP (g C/m^2/day)"},
    {kSlotNep, K::Day, 2, kFloat32, "Daily NEP (g C/m^2/day)"},
    {kSlotRa, K::Day, 2, kFloat32, "Daily Ra (g C/m^2/day)"},
    {kSlotRh, K::Day, 2, kFloat32, "Daily Rh (g C/m^2/day)"},
    {kSlotGpp, K::Total, 2, kFloat32, ""},
    {kSlotNpp, K::Total, 2, kFloat32, ""},
    {kSlotNep, K::Total, 2, kFloat32, ""},
    {kSlotNetRadiation, K::Day, 2, kFloat32, "Daily Average Net Radiation Flux (W .m^-2)"},
    {kSlotSensibleHeat, K::Day, 2, kFloat32, "Daily Average Sensible Heat Flux (W m^-2)"},
    {kSlotLatentHeat, K::Day, 2, kFloat32, "Daily Average Latent Heat Flux (W m^-2)"},
    {kSlotSnowSwe, K::Day, 2, kFloat32, ""},
    {kSlotSnowDensity, K::Day, 2, kFloat32, ""},
    {kSlotSnowDepth, K::Day, 2, kFloat32, ""},
    {kSlotEt, K::Day, 2, kFloat32, "Total Evapotranspiration (mm/day)"},
    {kSlotEt, K::Total, 2, kFloat32, ""},
    {kSlotRunoffTotal, K::Day, 2, kFloat32, "Total Runoff (mm/day)"},
    {kSlotInflow, K::Day, 2, kFloat32, "Total Inflow (mm/day)"},
    {kSlotOutflow, K::Day, 2, kFloat32, "Total Outflow (mm/day)"},
    {kSlotBaseflow, K::Day, 8, kFloat32, "Base Flow (mm/day)"},
    {kSlotUnsatStorage, K::Day, 2, kFloat32, "Unsaturated Storage"},
    {kSlotWaterTable, K::Day, 2, kFloat32, "Water Table (m/day)"},
    {kSlotPercolation, K::Day, 5, kFloat32, "Percolation (units)"},
    {kSlotSoilEvap, K::Day, 2, kFloat32, "Soil Evaporation (mm/day)"},
    {kSlotCanopyEvap, K::Day, 2, kFloat32, "Evaporation (mm/day)"},
    {kSlotTranspUnsat, K::Day, 2, kFloat32, "Transp. Unsat. (mm/day)"},
    {kSlotTranspSat, K::Day, 2, kFloat32, "Transp. Sat. (mm/day)"},
    {kSlotLitterEvap, K::Day, 2, kFloat32, "Litter Evaporation (mm/day)"},
    {kSlotUt, K::Day, 2, kFloat32, "Uderstory Transpiration (mm/day)"},
    {kSlotCapillaryRise, K::Day, 5, kFloat32, "Capillary Rise (units)"},
    {kSlotCanopyIntercepted, K::Day, 2, kFloat32, "Interception (mm/day)"},
    {kSlotMossTransp, K::Day, 2, kFloat32, "Moss Transp. (mm/day)"},
};

// Each byte goes through unsigned char because std::tolower is undefined for negative values other
// than EOF, and a plain char above 127 would give one. The string is taken by value, so the
// caller's copy is untouched.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// A linear scan of kCommands. The returned pointer refers into the static table, so it stays valid
// for the program's life.
const OutputMapCommand* FindOutputMapCommand(int slot, OutputFileKind kind) {
    for (const OutputMapCommand& c : kCommands) {
        if (c.slot == slot && c.kind == kind) return &c;
    }
    return nullptr;
}


// Both sides are lowercased, and only the part after the last backslash of the catalogue text
// counts. So a catalogue text "x\\Daily_NPP" matches both "daily_npp" and "DAILY_NPP". Slots whose
// text is empty are skipped, and the lowest matching slot wins.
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

// slot indexes settings.outputPaths unchecked, so it must be a valid output slot. Only Day uses
// `day`, passing it to BuildNumberedPath. The return after the switch is reached only by a value
// outside the three enumerators.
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
