// The catalogue of output rasters: 79 slots, each with a string id and a text made of a
// sub-directory and a file prefix. A project's outputPaths hold one template per slot
// (output directory + text + ".bin"); the file of day d inserts d before the extension.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"

namespace ostrel {

// Slot numbers of the catalogue.
enum OutputSlot : int {
    kSlotRadDirect = 0, kSlotRadDiffuse = 1, kSlotTmin = 2, kSlotTmax = 3, kSlotPrecip = 4,
    kSlotWaterIn = 5, kSlotSurfaceTemp = 6, kSlotNitrogen = 7,
    kSlotSoilCarbonFirst = 8,    // 8..16: Ccd, Cssd, Csmd, Cfmd, Cfsd, Cm, Cs, Cp, Csm
    kSlotBiomassFirst = 17,      // 17..20: wood, coarse root, leaves, fine root
    kSlotCnRatioFirst = 21,      // 21..32: cd, ssd, smd, fsd, fmd, sm, m, s, p, w, fr, l
    kSlotSoilTempFirst = 33,     // 33..38: layers 1..6
    kSlotDewPoint = 39, kSlotWind = 40,
    kSlotMaxDepthZ = 41, kSlotK0DecayM = 42, kSlotSoilB = 43, kSlotSatSuction = 44,
    kSlotSatKv = 45, kSlotSatKh = 46,
    kSlotEt = 47, kSlotCanopyEvap = 48, kSlotCanopyIntercepted = 49, kSlotLitterEvap = 50,
    kSlotMossTransp = 51, kSlotSoilEvap = 52, kSlotTranspSat = 53, kSlotTranspUnsat = 54,
    kSlotUt = 55, kSlotConductance = 56,
    kSlotSensibleHeat = 57, kSlotLatentHeat = 58, kSlotNetRadiation = 59,
    kSlotGpp = 60, kSlotNpp = 61, kSlotNep = 62, kSlotRa = 63, kSlotRh = 64,
    kSlotRunoffTotal = 65, kSlotBaseflow = 66, kSlotInflow = 67, kSlotOutflow = 68,
    kSlotCapillaryRise = 69, kSlotPercolation = 70,
    kSlotSatDeficit = 71, kSlotUnsatStorage = 72, kSlotWaterTable = 73, kSlotPondWater = 74,
    kSlotSnowDepth = 75, kSlotSnowDensity = 76, kSlotSnowSwe = 77, kSlotUnused78 = 78,
};

// The seven daily climate rasters, in the order the climate interpolation computes a pixel's
// values and the canopy phase reads them, and their output slots.
enum ClimateRow : int { kRadDirect, kRadDiffuse, kTmin, kTmax, kPrecip, kDewPoint, kWind, kClimateRows };
constexpr int kClimateSlot[kClimateRows] = {kSlotRadDirect, kSlotRadDiffuse, kSlotTmin, kSlotTmax,
                                            kSlotPrecip,    kSlotDewPoint,   kSlotWind};

struct CatalogueEntry {
    int stringId;      // 0 where the slot has no text (56, 78)
    const char* text;  // sub-directory '\' prefix; empty for 56 and 78
};

// The catalogue entry of slot k (0..78).
const CatalogueEntry& CatalogueEntryOf(int slot);

// The sub-directories below the output directory that a run writes into.
const std::vector<std::string>& OutputSubdirectories();

// Builds every slot's template from outputDir, exactly as leaving the wizard's output page
// does: slot := outputDir + separator (only when outputDir does not end with one) + text +
// ".bin". Slots 56 and 78 are left untouched. Returns false, with the record unchanged, when
// a template would exceed 259 bytes (a path is refused, never truncated). An empty outputDir
// leaves the record unchanged and returns true.
bool BuildOutputTemplates(ProjectSettings& settings);

// Joins a directory and a catalogue text (which uses '\') into a native path.
std::string JoinCatalogueText(const std::string& directory, const std::string& text);

// Name of the annual total of a template: the template with ".total" appended.
std::string TotalFileName(const std::string& outputTemplate);

// The interval field that the retention rule applies to a slot, or nullptr when the slot's
// files are kept. `previousDay` is set for the three water-state outputs whose rule looks at
// the file of day d-1.
const int32_t* RetentionInterval(const ProjectSettings& settings, int slot, bool* previousDay);

// Retention at the end of simulated day d: the day whose file of `slot` is to be deleted, or
// nothing. The three water-state slots consider day d-1; every other slot with an interval
// considers day d; kept slots never delete.
std::optional<int> RetentionDayToDelete(int slot, int32_t interval, int day, int startDay);

// All slots whose files the retention rule may delete, in slot order.
const std::vector<int>& RetainedSlots();

}  // namespace ostrel
