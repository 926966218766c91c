/*
 * Builds the metadata of each output slot from the catalogue. DescribeOutput takes the variable
 * name from the slot's file prefix, then fills in long name, units, fill value, cell method and CF
 * standard name. It does this first by slot range (soil carbon pools, biomass, C:N ratios, soil
 * temperature layers) and then per slot in a switch. DescribeRunTotal derives the metadata of the
 * ".total" sums from the daily description, CfCellMethods turns the cell method into CF text, and
 * FindOutputSlot maps a user-given name back to a slot using the same prefix folding. Carbon units
 * depend on the nppFactor of the settings passed in.
 */
#include "project/OutputDescriptions.h"

#include <cctype>
#include <cstdio>

#include "project/OutputCatalogue.h"
#include "project/SentinelValues.h"

namespace ostrel {

namespace {

// CatalogueEntryOf throws for slots outside 0..78, so callers check the range first.
std::string PrefixOf(int slot) {
    const std::string text = CatalogueEntryOf(slot).text;
    // Both separators are accepted: "soilcarbon\\Ccd" gives "Ccd", and a text without a separator
    // is returned whole.
    const auto cut = text.find_last_of("\\/");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// Trailing '-' and '_' are stripped, and any other character that is not alphanumeric becomes '_'.
// So "Bio_C.Root-" gives "Bio_C_Root", and "ST_Lyr1_" gives "ST_Lyr1".
std::string VariableName(const std::string& prefix) {
    std::string name = prefix;
    while (!name.empty() && (name.back() == '-' || name.back() == '_')) name.pop_back();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return name;
}

// Lowercases the text and strips trailing '-' and '_', so "Surface_Temp-" and "surface_temp"
// compare equal. Inner underscores are kept, so a name must contain them to match.
std::string Folded(const std::string& text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!out.empty() && (out.back() == '-' || out.back() == '_')) out.pop_back();
    return out;
}

// Units of a value stored as nppFactor x quantity: the factor is part of the unit, so the
// values stay as the model wrote them and a units-aware reader still scales them right.
std::string ScaledUnits(const ProjectSettings& s, const char* base) {
    // A factor of 1 returns the base unit unchanged; nppFactor 1000 turns "kg m-2" into "0.001 kg
    // m-2".
    if (s.nppFactor == 1) return base;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g %s", 1.0 / s.nppFactor, base);
    return buffer;
}

}  // namespace

OutputDescription DescribeOutput(int slot, const ProjectSettings& s) {
    OutputDescription d;
    // Slots out of range and the textless slots 56 and 78 return the default description: empty
    // name, no fill, float32, daily.
    if (slot < 0 || slot >= kOutputSlots || CatalogueEntryOf(slot).text[0] == '\0') return d;
    d.name = VariableName(PrefixOf(slot));
    constexpr double kCarbonFill = kInactiveCarbonFill;  // -999, also the soil step's fill
    constexpr double kCanopyFill = kInactiveFill;        // -99
    constexpr double kClimateFill = kClimateNoData;      // -9999
    // kPools follows the catalogue order of slots 8..16 and kCn that of 21..32. The two tables
    // order the fine root and microbial pools differently, so each must track its own slot range.
    static const char* const kPools[] = {"coarse woody debris", "surface structural debris",
                                         "surface metabolic debris", "fine root metabolic debris",
                                         "fine root structural debris", "microbial",
                                         "slow", "passive", "surface microbial"};
    static const char* const kBiomass[] = {"wood", "coarse root", "leaf", "fine root"};
    // Only wood and leaf have a CF standard name; the empty entries leave standardName empty.
    static const char* const kBiomassStandard[] = {"wood_carbon_content", "", "leaf_carbon_content",
                                                   ""};
    static const char* const kCn[] = {"coarse woody debris", "surface structural debris",
                                      "surface metabolic debris", "fine root structural debris",
                                      "fine root metabolic debris", "surface microbial",
                                      "microbial", "slow", "passive", "wood", "fine root",
                                      "leaf"};
    using M = CellMethod;
    // Each call overwrites all five fields. The range branches run before the switch, and no
    // switch case falls inside those ranges, so each slot is set once.
    auto set = [&](std::string longName, std::string units, std::optional<double> noData,
                   CellMethod method, const char* standardName = "") {
        d.longName = std::move(longName);
        d.units = std::move(units);
        d.noData = noData;
        d.method = method;
        d.standardName = standardName;
    };
    // Carbon leaves the canopy step in kg C m-2 per day and is stored times nppFactor; the soil
    // step adds those stored NPP values into its pools, so pools and nitrogen share that scale.
    // Water amounts of the soil step and the snowpack are metres of water per one-day step;
    // the canopy step writes its water fluxes (Canopy_*) in millimetres per day.
    if (slot >= kSlotSoilCarbonFirst && slot < kSlotSoilCarbonFirst + 9) {
        set(std::string("soil carbon pool: ") + kPools[slot - kSlotSoilCarbonFirst],
            ScaledUnits(s, "kg m-2"), kCarbonFill, M::EndOfDay);
    } else if (slot >= kSlotBiomassFirst && slot < kSlotBiomassFirst + 4) {
        set(std::string("biomass carbon: ") + kBiomass[slot - kSlotBiomassFirst],
            ScaledUnits(s, "kg m-2"), kCarbonFill, M::EndOfDay,
            kBiomassStandard[slot - kSlotBiomassFirst]);
    } else if (slot >= kSlotCnRatioFirst && slot < kSlotCnRatioFirst + 12) {
        set(std::string("carbon to nitrogen ratio: ") + kCn[slot - kSlotCnRatioFirst], "1",
            kCarbonFill, M::EndOfDay);
    } else if (slot >= kSlotSoilTempFirst && slot < kSlotSoilTempFirst + 6) {
        set("soil temperature of layer " + std::to_string(slot - kSlotSoilTempFirst + 1),
            "degC", kCarbonFill, M::EndOfDay, "soil_temperature");
    }
    // The default case covers the range-handled slots, which keep what the branches above set.
    switch (slot) {
    case kSlotRadDirect: set("direct shortwave radiation on the slope, daytime mean", "W m-2", kClimateFill, M::DailyMean); break;
    case kSlotRadDiffuse: set("diffuse shortwave radiation, daytime mean", "W m-2", kClimateFill, M::DailyMean, "surface_diffuse_downwelling_shortwave_flux_in_air"); break;
    case kSlotTmin: set("daily minimum air temperature", "degC", kClimateFill, M::DailyMinimum, "air_temperature"); break;
    case kSlotTmax: set("daily maximum air temperature", "degC", kClimateFill, M::DailyMaximum, "air_temperature"); break;
    case kSlotPrecip: set("daily precipitation", "mm day-1", kClimateFill, M::DailyMean, "lwe_precipitation_rate"); break;
    case kSlotDewPoint: set("dew point temperature", "degC", kClimateFill, M::DailyMean, "dew_point_temperature"); break;
    case kSlotWind: set("wind speed", "m s-1", kClimateFill, M::DailyMean, "wind_speed"); break;
    case kSlotWaterIn: set("water input to the soil (rain and snowmelt)", "m day-1", kCanopyFill, M::DailyMean); break;
    case kSlotSurfaceTemp: set("soil surface temperature", "degC", kCarbonFill, M::EndOfDay, "surface_temperature"); break;
    case kSlotNitrogen: set("plant nitrogen uptake of the day", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill, M::DailyMean); break;
    // The static soil parameters have no fill value, so noData stays empty, and their cell method
    // is None.
    case kSlotMaxDepthZ: set("soil profile depth", "m", std::nullopt, M::None); break;
    case kSlotK0DecayM: set("decay of saturated conductivity with depth", "m-1", std::nullopt, M::None); break;
    case kSlotSoilB: set("soil retention exponent b", "1", std::nullopt, M::None); break;
    case kSlotSatSuction: set("saturated suction head", "m", std::nullopt, M::None); break;
    case kSlotSatKv: set("saturated vertical hydraulic conductivity", "m day-1", std::nullopt, M::None, "soil_hydraulic_conductivity_at_saturation"); break;
    case kSlotSatKh: set("saturated horizontal hydraulic conductivity", "m day-1", std::nullopt, M::None); break;
    // ET is stored scaled by nppFactor, unlike the Canopy_* fluxes, which are plain millimetres
    // per day.
    case kSlotEt: set("daily evapotranspiration (transpiration and evaporation of intercepted water)", ScaledUnits(s, "m day-1"), kCarbonFill, M::DailyMean); break;
    case kSlotCanopyEvap: set("evaporation of intercepted precipitation", "mm day-1", kCanopyFill, M::DailyMean); break;
    case kSlotCanopyIntercepted: set("intercepted precipitation", "mm day-1", kCanopyFill, M::DailyMean); break;
    case kSlotLitterEvap: set("understory transpiration", "mm day-1", kCanopyFill, M::DailyMean); break;
    case kSlotMossTransp: set("moss transpiration (always 0)", "mm day-1", kCanopyFill, M::DailyMean); break;
    case kSlotSoilEvap: set("soil surface evaporation", "mm day-1", kCanopyFill, M::DailyMean); break;
    case kSlotTranspSat: set("transpiration from the saturated zone", "mm day-1", kCanopyFill, M::DailyMean); break;
    case kSlotTranspUnsat: set("transpiration from the unsaturated zone", "mm day-1", kCanopyFill, M::DailyMean); break;
    // Like ET, this slot uses the carbon fill and the nppFactor-scaled unit.
    case kSlotUt: set("understory transpiration (always 0)", ScaledUnits(s, "m day-1"), kCarbonFill, M::DailyMean); break;
    case kSlotSensibleHeat: set("radiation-driven snowmelt", "m day-1", kCanopyFill, M::DailyMean); break;
    case kSlotLatentHeat: set("temperature-driven snowmelt", "m day-1", kCanopyFill, M::DailyMean); break;
    case kSlotNetRadiation: set("total snowmelt", "m day-1", kCanopyFill, M::DailyMean); break;
    case kSlotGpp: set("daily gross primary production (carbon)", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill, M::DailyMean, "gross_primary_productivity_of_biomass_expressed_as_carbon"); break;
    case kSlotNpp: set("daily net primary production (carbon)", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill, M::DailyMean, "net_primary_productivity_of_biomass_expressed_as_carbon"); break;
    case kSlotNep: set("daily net ecosystem production (carbon)", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill, M::DailyMean); break;
    case kSlotRa: set("daily autotrophic respiration (carbon)", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill, M::DailyMean, "plant_respiration_carbon_flux"); break;
    case kSlotRh: set("daily heterotrophic respiration of the soil pools (carbon)", ScaledUnits(s, "kg m-2 day-1"), kCarbonFill, M::DailyMean, "heterotrophic_respiration_carbon_flux"); break;
    case kSlotRunoffTotal: set("surface runoff", "m day-1", kCarbonFill, M::DailyMean); break;
    case kSlotBaseflow: set("base flow", "m day-1", kBaseflowFill, M::DailyMean); break;
    case kSlotInflow: set("lateral subsurface inflow", "m day-1", kCarbonFill, M::DailyMean); break;
    case kSlotOutflow: set("lateral subsurface outflow", "m day-1", kCarbonFill, M::DailyMean); break;
    case kSlotCapillaryRise: set("capillary rise", "m day-1", kCarbonFill, M::DailyMean); break;
    case kSlotPercolation: set("percolation to the saturated zone", "m day-1", kCarbonFill, M::DailyMean); break;
    case kSlotSatDeficit: set("saturation deficit", "m", kCarbonFill, M::EndOfDay); break;
    case kSlotUnsatStorage: set("unsaturated zone storage", "m", kCarbonFill, M::EndOfDay); break;
    case kSlotWaterTable: set("water table depth below the surface", "m", kCarbonFill, M::EndOfDay); break;
    case kSlotPondWater: set("ponded water", "m", kCarbonFill, M::EndOfDay); break;
    case kSlotSnowDepth: set("snow depth", "m", kCanopyFill, M::EndOfDay, "surface_snow_thickness"); break;
    case kSlotSnowDensity: set("snow density", "kg m-3", kCanopyFill, M::EndOfDay, "snow_density"); break;
    case kSlotSnowSwe: set("snow water equivalent", "m", kCanopyFill, M::EndOfDay, "lwe_thickness_of_surface_snow_amount"); break;
    default: break;
    }
    // Slots 0..4, 39 and 40 are stored as int16 tenths: a stored 253 for Tmin means 25.3 degC.
    const bool climate = slot <= kSlotPrecip || slot == kSlotDewPoint || slot == kSlotWind;
    if (climate) {
        d.typeCode = 2;
        d.scale = 0.1;
    }
    // Only the six static soil rasters, slots 41..46, have no day in their file name.
    d.daily = !(slot >= kSlotMaxDepthZ && slot <= kSlotSatKh);
    return d;
}

bool HasRunTotal(int slot) {
    return slot == kSlotGpp || slot == kSlotNpp || slot == kSlotNep || slot == kSlotEt;
}

OutputDescription DescribeRunTotal(int slot, const ProjectSettings& s) {
    OutputDescription d = DescribeOutput(slot, s);
    // A daily rate summed over whole days is an amount: the unit loses its " day-1".
    const std::string perDay = " day-1";
    // The size check keeps a unit that is exactly " day-1" intact. "0.001 kg m-2 day-1" becomes
    // "0.001 kg m-2".
    if (d.units.size() > perDay.size() &&
        d.units.compare(d.units.size() - perDay.size(), perDay.size(), perDay) == 0)
        d.units.resize(d.units.size() - perDay.size());
    // Days are counted inclusively: startDay 1 and endDay 365 give 365, written as "summed over
    // days 1 to 365 (365 days)".
    const int days = s.endDay - s.startDay + 1;
    const std::string daily = "daily ";
    // For example, "daily gross primary production (carbon)" becomes "gross primary production
    // (carbon)" before the day range is appended.
    if (d.longName.compare(0, daily.size(), daily) == 0) d.longName.erase(0, daily.size());
    d.longName += ", summed over days " + std::to_string(s.startDay) + " to " +
                  std::to_string(s.endDay) + " (" + std::to_string(days) + " days)";
    d.standardName.clear();  // CF names these as fluxes; their run amounts have no name
    // The total is a single file without a day, so daily is cleared and the cell method becomes
    // the CF "time: sum".
    d.method = CellMethod::RunTotal;
    d.daily = false;
    return d;
}

// None, and with it every static soil raster, yields an empty string.
std::string CfCellMethods(const OutputDescription& d) {
    switch (d.method) {
    case CellMethod::DailyMean: return "time: mean";
    case CellMethod::DailyMinimum: return "time: minimum";
    case CellMethod::DailyMaximum: return "time: maximum";
    case CellMethod::EndOfDay: return "time: point";
    case CellMethod::RunTotal: return "time: sum";
    case CellMethod::None: break;
    }
    return "";
}

std::optional<double> TotalNoDataValue(int slot, const ProjectSettings& s) {
    // For ET over 365 days this gives -999 x 365 = -364635. It is computed in float, so it equals
    // the value the float32 run stores bit for bit.
    if (slot != kSlotEt) return std::nullopt;
    // The run sums in float32; the product is exact while it stays below 2^24.
    return static_cast<double>(static_cast<float>(kInactiveCarbonFill) *
                               static_cast<float>(s.endDay - s.startDay + 1));
}

std::optional<int> FindOutputSlot(const std::string& name) {
    const std::string wanted = Folded(name);
    // An empty name, or one made only of '-' and '_', matches nothing.
    if (wanted.empty()) return std::nullopt;
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        if (CatalogueEntryOf(slot).text[0] == '\0') continue;
        // Textless slots were skipped above; the first slot in slot order whose folded prefix
        // matches wins.
        if (Folded(PrefixOf(slot)) == wanted) return slot;
    }
    return std::nullopt;
}

}  // namespace ostrel
