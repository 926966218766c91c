#include "project/OutputDescriptions.h"

#include <cctype>
#include <cstdio>

#include "project/OutputCatalogue.h"
#include "project/SentinelValues.h"

namespace ostrel {

namespace {

std::string PrefixOf(int slot) {
    const std::string text = CatalogueEntryOf(slot).text;
    const auto cut = text.find_last_of("\\/");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

std::string VariableName(const std::string& prefix) {
    std::string name = prefix;
    while (!name.empty() && (name.back() == '-' || name.back() == '_')) name.pop_back();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return name;
}

std::string Folded(const std::string& text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!out.empty() && (out.back() == '-' || out.back() == '_')) out.pop_back();
    return out;
}

// Units of a value stored as nppFactor x quantity: the factor is part of the unit, so the
// values stay as the model wrote them and a units-aware reader still scales them right.
std::string ScaledUnits(const ProjectSettings& s, const char* base) {
    if (s.nppFactor == 1) return base;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g %s", 1.0 / s.nppFactor, base);
    return buffer;
}

}  // namespace

OutputDescription DescribeOutput(int slot, const ProjectSettings& s) {
    OutputDescription d;
    if (slot < 0 || slot >= kOutputSlots || CatalogueEntryOf(slot).text[0] == '\0') return d;
    d.name = VariableName(PrefixOf(slot));
    constexpr double kCarbonFill = kInactiveCarbonFill;  // -999, also the soil step's fill
    constexpr double kCanopyFill = kInactiveFill;        // -99
    constexpr double kClimateFill = kClimateNoData;      // -9999
    static const char* const kPools[] = {"coarse woody debris", "surface structural debris",
                                         "surface metabolic debris", "fine root metabolic debris",
                                         "fine root structural debris", "microbial",
                                         "slow", "passive", "surface microbial"};
    static const char* const kBiomass[] = {"wood", "coarse root", "leaf", "fine root"};
    static const char* const kCn[] = {"coarse woody debris", "surface structural debris",
                                      "surface metabolic debris", "fine root structural debris",
                                      "fine root metabolic debris", "surface microbial",
                                      "microbial", "slow", "passive", "wood", "fine root",
                                      "leaf"};
    auto set = [&](std::string longName, std::string units, std::optional<double> noData) {
        d.longName = std::move(longName);
        d.units = std::move(units);
        d.noData = noData;
    };
    if (slot >= kSlotSoilCarbonFirst && slot < kSlotSoilCarbonFirst + 9) {
        set(std::string("soil carbon pool: ") + kPools[slot - kSlotSoilCarbonFirst], "kg m-2",
            kCarbonFill);
        return d;
    }
    if (slot >= kSlotBiomassFirst && slot < kSlotBiomassFirst + 4) {
        set(std::string("biomass carbon: ") + kBiomass[slot - kSlotBiomassFirst], "kg m-2",
            kCarbonFill);
        return d;
    }
    if (slot >= kSlotCnRatioFirst && slot < kSlotCnRatioFirst + 12) {
        set(std::string("carbon to nitrogen ratio: ") + kCn[slot - kSlotCnRatioFirst], "1",
            kCarbonFill);
        return d;
    }
    if (slot >= kSlotSoilTempFirst && slot < kSlotSoilTempFirst + 6) {
        set("soil temperature of layer " + std::to_string(slot - kSlotSoilTempFirst + 1),
            "degC", kCarbonFill);
        return d;
    }
    switch (slot) {
    case kSlotRadDirect: set("direct shortwave radiation on the slope", "W m-2", kClimateFill); break;
    case kSlotRadDiffuse: set("diffuse shortwave radiation", "W m-2", kClimateFill); break;
    case kSlotTmin: set("daily minimum air temperature", "degC", kClimateFill); break;
    case kSlotTmax: set("daily maximum air temperature", "degC", kClimateFill); break;
    case kSlotPrecip: set("daily precipitation", "mm day-1", kClimateFill); break;
    case kSlotDewPoint: set("dew point temperature", "degC", kClimateFill); break;
    case kSlotWind: set("wind speed", "m s-1", kClimateFill); break;
    case kSlotWaterIn: set("water input to the soil (rain and snowmelt)", "m day-1", kCanopyFill); break;
    case kSlotSurfaceTemp: set("soil surface temperature", "degC", kCarbonFill); break;
    case kSlotNitrogen: set("soil mineral nitrogen", "kg m-2", kCarbonFill); break;
    case kSlotMaxDepthZ: set("soil profile depth", "m", std::nullopt); break;
    case kSlotK0DecayM: set("decay of saturated conductivity with depth", "m-1", std::nullopt); break;
    case kSlotSoilB: set("soil retention exponent b", "1", std::nullopt); break;
    case kSlotSatSuction: set("saturated suction head", "m", std::nullopt); break;
    case kSlotSatKv: set("saturated vertical hydraulic conductivity", "m s-1", std::nullopt); break;
    case kSlotSatKh: set("saturated horizontal hydraulic conductivity", "m s-1", std::nullopt); break;
    case kSlotEt: set("daily evapotranspiration", ScaledUnits(s, "mm day-1"), kCarbonFill); break;
    case kSlotCanopyEvap: set("evaporation of intercepted precipitation", "mm day-1", kCanopyFill); break;
    case kSlotCanopyIntercepted: set("intercepted precipitation", "mm day-1", kCanopyFill); break;
    case kSlotLitterEvap: set("understory transpiration", "mm day-1", kCanopyFill); break;
    case kSlotMossTransp: set("moss transpiration", "mm day-1", kCanopyFill); break;
    case kSlotSoilEvap: set("soil surface evaporation", "mm day-1", kCanopyFill); break;
    case kSlotTranspSat: set("transpiration from the saturated zone", "mm day-1", kCanopyFill); break;
    case kSlotTranspUnsat: set("transpiration from the unsaturated zone", "mm day-1", kCanopyFill); break;
    case kSlotUt: set("understory transpiration (always 0)", ScaledUnits(s, "mm day-1"), kCarbonFill); break;
    case kSlotSensibleHeat: set("radiation-driven snowmelt", "m day-1", kCanopyFill); break;
    case kSlotLatentHeat: set("temperature-driven snowmelt", "m day-1", kCanopyFill); break;
    case kSlotNetRadiation: set("total snowmelt", "m day-1", kCanopyFill); break;
    case kSlotGpp: set("daily gross primary production (carbon)", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill); break;
    case kSlotNpp: set("daily net primary production (carbon)", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill); break;
    case kSlotNep: set("daily net ecosystem production (carbon)", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill); break;
    case kSlotRa: set("daily autotrophic respiration (carbon)", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill); break;
    case kSlotRh: set("daily heterotrophic respiration (carbon)", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill); break;
    case kSlotRunoffTotal: set("surface runoff", "m day-1", kCarbonFill); break;
    case kSlotBaseflow: set("base flow", "m day-1", kBaseflowFill); break;
    case kSlotInflow: set("lateral subsurface inflow", "m day-1", kCarbonFill); break;
    case kSlotOutflow: set("lateral subsurface outflow", "m day-1", kCarbonFill); break;
    case kSlotCapillaryRise: set("capillary rise", "m day-1", kCarbonFill); break;
    case kSlotPercolation: set("percolation to the saturated zone", "m day-1", kCarbonFill); break;
    case kSlotSatDeficit: set("saturation deficit", "m", kCarbonFill); break;
    case kSlotUnsatStorage: set("unsaturated zone storage", "m", kCarbonFill); break;
    case kSlotWaterTable: set("water table depth", "m", kCarbonFill); break;
    case kSlotPondWater: set("ponded water", "m", kCarbonFill); break;
    case kSlotSnowDepth: set("snow depth", "m", kCanopyFill); break;
    case kSlotSnowDensity: set("snow density", "kg m-3", kCanopyFill); break;
    case kSlotSnowSwe: set("snow water equivalent", "m", kCanopyFill); break;
    default: break;
    }
    const bool climate = slot <= kSlotPrecip || slot == kSlotDewPoint || slot == kSlotWind;
    if (climate) {
        d.typeCode = 2;
        d.scale = 0.1;
    }
    d.daily = !(slot >= kSlotMaxDepthZ && slot <= kSlotSatKh);
    return d;
}

std::optional<double> TotalNoDataValue(int slot, const ProjectSettings& s) {
    if (slot != kSlotEt) return std::nullopt;
    // The run sums in float32; the product is exact while it stays below 2^24.
    return static_cast<double>(static_cast<float>(kInactiveCarbonFill) *
                               static_cast<float>(s.endDay - s.startDay + 1));
}

std::optional<int> FindOutputSlot(const std::string& name) {
    const std::string wanted = Folded(name);
    if (wanted.empty()) return std::nullopt;
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        if (CatalogueEntryOf(slot).text[0] == '\0') continue;
        if (Folded(PrefixOf(slot)) == wanted) return slot;
    }
    return std::nullopt;
}

}  // namespace ostrel
