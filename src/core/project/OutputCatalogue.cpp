/*
 * Holds the fixed table of output slots and the rules built on it. Each slot pairs a string id
 * with a sub-directory and a file prefix. BuildOutputTemplates turns these into per-slot ".bin"
 * path templates under the project's output directory. The retention functions decide which day's
 * file of a slot is deleted at the end of each simulated day. RetentionMember is the one switch
 * that maps slots to interval fields, and RetentionInterval, RetainedSlots and
 * RetentionDayToDelete all derive from it.
 */
#include "project/OutputCatalogue.h"

#include <stdexcept>

#include "project/PathRoutines.h"

namespace ostrel {

namespace {

// The table is indexed by slot number, so row order must match the OutputSlot enum. The two rows
// with id 0 and empty text are slots 56 and 78, which get no template.
constexpr std::array<CatalogueEntry, kOutputSlots> kCatalogue = {{
    {62010, "climate\\Climate_Rad_r"},
    {62046, "climate\\Climate_Rad_f"},
    {62011, "climate\\Climate_Ti"},
    {62012, "climate\\Climate_Tm"},
    {62013, "climate\\Climate_Prec"},
    {62035, "soilwaterflux\\Climate_WaterIn"},
    {62048, "soiltemp\\Surface_Temp-"},
    {62063, "CN_Ratio\\Nitrogen-"},
    {62049, "soilcarbon\\Ccd"},
    {62050, "soilcarbon\\Cssd"},
    {62051, "soilcarbon\\Csmd"},
    {62052, "soilcarbon\\Cfmd"},
    {62053, "soilcarbon\\Cfsd"},
    {62054, "soilcarbon\\Cm"},
    {62055, "soilcarbon\\Cs"},
    {62056, "soilcarbon\\Cp"},
    {62057, "soilcarbon\\Csm"},
    {62059, "soilcarbon\\Bio_Wood-"},
    {62060, "soilcarbon\\Bio_C.Root-"},
    {62061, "soilcarbon\\Bio_Leafs-"},
    {62062, "soilcarbon\\Bio_F.Root-"},
    {62064, "CN_Ratio\\CNcd-"},
    {62065, "CN_Ratio\\CNssd-"},
    {62066, "CN_Ratio\\CNsmd-"},
    {62067, "CN_Ratio\\CNfsd-"},
    {62068, "CN_Ratio\\CNfmd-"},
    {62069, "CN_Ratio\\CNsm-"},
    {62070, "CN_Ratio\\CNm-"},
    {62071, "CN_Ratio\\CNs-"},
    {62072, "CN_Ratio\\CNp-"},
    {62073, "CN_Ratio\\CNw-"},
    {62074, "CN_Ratio\\CNfr-"},
    {62075, "CN_Ratio\\CNl-"},
    {62076, "soiltemp\\ST_Lyr1_"},
    {62077, "soiltemp\\ST_Lyr2_"},
    {62078, "soiltemp\\ST_Lyr3_"},
    {62079, "soiltemp\\ST_Lyr4_"},
    {62080, "soiltemp\\ST_Lyr5_"},
    {62081, "soiltemp\\ST_Lyr6_"},
    {62014, "climate\\Climate_Dew"},
    {62029, "climate\\Climate_Wind"},
    {62007, "soilwaterflux\\Soil_MaxDepthZ"},
    {62000, "soilwaterflux\\Soil_K0DecayM"},
    {62001, "soilwaterflux\\Soil_B"},
    {62002, "soilwaterflux\\Soil_SatSuction"},
    {62003, "soilwaterflux\\Soil_SatKv"},
    {62047, "soilwaterflux\\Soil_SatKh"},
    {62023, "canopywaterflux\\ET"},
    {62015, "canopywaterflux\\Canopy_Evap"},
    {62018, "canopywaterflux\\Canopy_Intercepted"},
    {62019, "canopywaterflux\\Canopy_LitterEvap"},
    {62020, "canopywaterflux\\Canopy_MossTransp"},
    {62021, "canopywaterflux\\Canopy_SoilEvap"},
    {62017, "canopywaterflux\\Canopy_TranspSat"},
    {62016, "canopywaterflux\\Canopy_TranspUnsat"},
    {62024, "canopywaterflux\\UT"},
    {0, ""},
    {62033, "energyflux\\SensibleHeatFlux"},
    {62034, "energyflux\\LatentHeatFlux"},
    {62032, "energyflux\\NR"},
    {62041, "carbonflux\\Daily_GPP"},
    {62042, "carbonflux\\Daily_NPP"},
    {62043, "carbonflux\\Daily_NEP"},
    {62044, "carbonflux\\Daily_Ra"},
    {62045, "carbonflux\\Daily_Rh"},
    {62025, "soilwaterflux\\Runoff_Total"},
    {62026, "soilwaterflux\\Runoff_Baseflow"},
    {62027, "soilwaterflux\\Runoff_TotalInflow"},
    {62028, "soilwaterflux\\Runoff_TotalOutflow"},
    {62008, "soilwaterflux\\Soil_CapillaryRise"},
    {62009, "soilwaterflux\\Soil_Percolation"},
    {62004, "soilwaterflux\\Soil_SatDeficit"},
    {62005, "soilwaterflux\\Soil_UnsatStorage"},
    {62006, "soilwaterflux\\Soil_WaterTable"},
    {62083, "soilwaterflux\\PondWater-"},
    {62030, "snow\\Climate_SnowDepth"},
    {62037, "snow\\Climate_SnowDensity"},
    {62036, "snow\\Climate_SnowSWE"},
    {0, ""},
}};

// Does no range check, so only 0..kOutputSlots-1 may be passed; CatalogueEntryOf is the checked
// accessor.
bool HasText(int slot) { return kCatalogue[slot].text[0] != '\0'; }

}  // namespace

const CatalogueEntry& CatalogueEntryOf(int slot) {
    // A slot outside 0..78 throws std::out_of_range instead of returning an entry.
    if (slot < 0 || slot >= kOutputSlots) throw std::out_of_range("output slot out of range");
    return kCatalogue[slot];
}

const std::vector<std::string>& OutputSubdirectories() {
    static const std::vector<std::string> dirs = {
        "climate",        "soilwaterflux", "soiltemp",   "soilcarbon", "CN_Ratio",
        "canopywaterflux", "energyflux",   "carbonflux", "snow"};
    return dirs;
}

std::string JoinCatalogueText(const std::string& directory, const std::string& text) {
    // Backslashes in the catalogue text become '/'. For example, "climate\\Climate_Ti" under
    // "/out" is joined as JoinPath("/out", "climate/Climate_Ti").
    std::string relative = text;
    for (char& c : relative)
        if (c == '\\') c = '/';
    return JoinPath(directory, relative);
}

bool BuildOutputTemplates(ProjectSettings& settings) {
    const std::string dir = PathField(settings.outputDir);
    // An empty output directory changes no template and still counts as success.
    if (dir.empty()) return true;
    // Templates are built into this local array first and copied into settings only after every
    // one passes the length check, so a single overlong path leaves all slots as they were.
    std::array<std::string, kOutputSlots> built;
    for (int k = 0; k < kOutputSlots; ++k) {
        if (!HasText(k)) continue;
        built[k] = JoinCatalogueText(dir, kCatalogue[k].text) + ".bin";
        if (built[k].size() > kMaxPathLength) return false;
    }
    for (int k = 0; k < kOutputSlots; ++k)
        if (HasText(k)) SetPathField(settings.outputPaths[k], built[k]);
    return true;
}

// For example, "Daily_NPP.bin" gives "Daily_NPP.bin.total"; the ".bin" extension stays in the
// name.
std::string TotalFileName(const std::string& outputTemplate) { return outputTemplate + ".total"; }

namespace {
// The interval member that governs a slot's retention, or nullptr for slots that are kept.
int32_t ProjectSettings::*RetentionMember(int slot) {
    // Twenty slots have an interval: the canopy water fluxes 48..55, slots 57..59 and the soil
    // water slots 65..73. Any other slot returns nullptr, and its files are kept.
    switch (slot) {
        case kSlotCanopyEvap: return &ProjectSettings::canopyEvapInterval;
        case kSlotCanopyIntercepted: return &ProjectSettings::interceptedEvapInterval;
        case kSlotLitterEvap: return &ProjectSettings::litterEvapInterval;
        case kSlotMossTransp: return &ProjectSettings::mossTranspInterval;
        case kSlotSoilEvap: return &ProjectSettings::soilEvapInterval;
        case kSlotTranspSat: return &ProjectSettings::satTranspInterval;
        case kSlotTranspUnsat: return &ProjectSettings::unsatTranspInterval;
        case kSlotUt: return &ProjectSettings::understoryTranspInterval;
        case kSlotSensibleHeat: return &ProjectSettings::sensibleHeatInterval;
        case kSlotLatentHeat: return &ProjectSettings::latentHeatInterval;
        case kSlotNetRadiation: return &ProjectSettings::netRadiationInterval;
        case kSlotRunoffTotal: return &ProjectSettings::runoffTotalInterval;
        case kSlotBaseflow: return &ProjectSettings::baseflowInterval;
        case kSlotInflow: return &ProjectSettings::inflowInterval;
        case kSlotOutflow: return &ProjectSettings::outflowInterval;
        case kSlotCapillaryRise: return &ProjectSettings::capillaryRiseInterval;
        case kSlotPercolation: return &ProjectSettings::percolationInterval;
        case kSlotSatDeficit: return &ProjectSettings::satDeficitInterval;
        case kSlotUnsatStorage: return &ProjectSettings::unsatStorageInterval;
        case kSlotWaterTable: return &ProjectSettings::waterTableInterval;
        default: return nullptr;
    }
}

// The state of day d-1 of these outputs is released only once day d has read it.
bool RetainsPreviousDay(int slot) {
    return slot == kSlotSatDeficit || slot == kSlotUnsatStorage || slot == kSlotWaterTable;
}
}  // namespace

const int32_t* RetentionInterval(const ProjectSettings& s, int slot, bool* previousDay) {
    // previousDay is written only when the pointer is non-null, and it is written even for slots
    // that have no interval.
    if (previousDay) *previousDay = RetainsPreviousDay(slot);
    const auto member = RetentionMember(slot);
    // The result points into s, so it is valid only as long as s lives.
    return member ? &(s.*member) : nullptr;
}

const std::vector<int>& RetainedSlots() {
    // Built once, on the first call, by asking RetentionMember about every slot, which yields the
    // 20 slots in ascending order.
    static const std::vector<int> slots = [] {
        std::vector<int> v;
        for (int k = 0; k < kOutputSlots; ++k)
            if (RetentionMember(k)) v.push_back(k);
        return v;
    }();
    return slots;
}

std::optional<int> RetentionDayToDelete(int slot, int32_t interval, int day, int startDay) {
    if (!RetentionMember(slot)) return std::nullopt;
    if (RetainsPreviousDay(slot)) {
        // With startDay 100 and interval 7: day 100 deletes nothing, day 101 deletes day 100's
        // file, and day 107 keeps day 106's file. An interval of 0 deletes the previous day's file
        // every day, which on day startDay is day startDay-1.
        if (interval == 0 || (day > startDay && (day - startDay) % interval != 0)) return day - 1;
        return std::nullopt;
    }
    // Only days whose offset from startDay is a multiple of interval are kept: with startDay 100
    // and interval 7, day 107 is kept and day 108 is deleted. Testing interval == 0 first deletes
    // every day and keeps the modulo from dividing by zero.
    if (interval == 0 || (day - startDay) % interval != 0) return day;
    return std::nullopt;
}

}  // namespace ostrel
