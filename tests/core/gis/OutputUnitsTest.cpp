// The units of the output table parsed by UDUNITS: every unit parses, agrees with its CF
// standard name, and turns a stored value worked out by hand from the model's equations into
// the physical value it stands for.
#include <gtest/gtest.h>
#include <udunits2.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>

#include "project/OutputCatalogue.h"
#include "project/OutputDescriptions.h"
#include "common/FloatTolerance.h"

using ostrel::testing::IsClose;

namespace ostrel {
namespace {

class Units {
public:
    Units() {
        ut_set_error_message_handler(ut_ignore);
        m_system = ut_read_xml(nullptr);
    }
    ~Units() { ut_free_system(m_system); }
    bool Ready() const { return m_system != nullptr; }
    bool Parses(const std::string& text) const {
        ut_unit* unit = ut_parse(m_system, text.c_str(), UT_UTF8);
        ut_free(unit);
        return unit != nullptr;
    }
    // `value` in `from` expressed in `to`; NaN when either does not parse or they do not convert.
    double Convert(double value, const std::string& from, const std::string& to) const {
        ut_unit* a = ut_parse(m_system, from.c_str(), UT_UTF8);
        ut_unit* b = ut_parse(m_system, to.c_str(), UT_UTF8);
        double result = std::nan("");
        if (a && b && ut_are_convertible(a, b)) {
            cv_converter* c = ut_get_converter(a, b);
            result = cv_convert_double(c, value);
            cv_free(c);
        }
        ut_free(a);
        ut_free(b);
        return result;
    }

private:
    ut_system* m_system = nullptr;
};

ProjectSettings Settings() {
    ProjectSettings s = MakeStartupSettings();
    s.nppFactor = 1000;
    s.startDay = 1;
    s.endDay = 31;
    return s;
}

TEST(OutputUnits, EveryOutputHasAParsableUnitAFillOrIsStaticAndACfConsistentName) {
    const Units units;
    ASSERT_TRUE(units.Ready());
    // Canonical units of the CF standard names the table uses.
    const std::map<std::string, std::string> canonical = {
        {"air_temperature", "K"}, {"dew_point_temperature", "K"}, {"soil_temperature", "K"},
        {"surface_temperature", "K"}, {"wind_speed", "m s-1"},
        {"lwe_precipitation_rate", "m s-1"},
        {"surface_diffuse_downwelling_shortwave_flux_in_air", "W m-2"},
        {"soil_hydraulic_conductivity_at_saturation", "m s-1"},
        {"gross_primary_productivity_of_biomass_expressed_as_carbon", "kg m-2 s-1"},
        {"net_primary_productivity_of_biomass_expressed_as_carbon", "kg m-2 s-1"},
        {"plant_respiration_carbon_flux", "kg m-2 s-1"},
        {"heterotrophic_respiration_carbon_flux", "kg m-2 s-1"},
        {"wood_carbon_content", "kg m-2"}, {"leaf_carbon_content", "kg m-2"},
        {"surface_snow_thickness", "m"}, {"snow_density", "kg m-3"},
        {"lwe_thickness_of_surface_snow_amount", "m"}};
    const ProjectSettings s = Settings();
    int described = 0;
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        const OutputDescription d = DescribeOutput(slot, s);
        if (d.name.empty()) continue;
        ++described;
        EXPECT_TRUE(units.Parses(d.units)) << d.name << ": '" << d.units << "'";
        EXPECT_FALSE(d.longName.empty()) << d.name;
        EXPECT_EQ(d.daily, d.method != CellMethod::None) << d.name;
        EXPECT_EQ(d.daily, d.noData.has_value()) << d.name << ": daily rasters have a fill";
        if (d.standardName.empty()) continue;
        const auto it = canonical.find(d.standardName);
        ASSERT_NE(it, canonical.end()) << d.standardName;
        EXPECT_FALSE(std::isnan(units.Convert(1.0, d.units, it->second)))
            << d.name << ": '" << d.units << "' is no unit of " << d.standardName;
    }
    EXPECT_EQ(described, 77);
    for (int slot : {kSlotGpp, kSlotNpp, kSlotNep, kSlotEt}) {
        const OutputDescription total = DescribeRunTotal(slot, s);
        EXPECT_TRUE(units.Parses(total.units)) << total.units;
        EXPECT_EQ(CfCellMethods(total), "time: sum");
        EXPECT_NE(total.longName.find("(31 days)"), std::string::npos) << total.longName;
    }
}

TEST(OutputUnits, TheOutputsPageListsTheTableAsTheCodeHasIt) {
    std::ifstream in(OSTREL_OUTPUTS_DOC);
    ASSERT_TRUE(in) << OSTREL_OUTPUTS_DOC;
    std::stringstream text;
    text << in.rdbuf();
    const ProjectSettings s = Settings();
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        const OutputDescription d = DescribeOutput(slot, s);
        if (d.name.empty()) continue;
        const std::string row = "| " + std::to_string(slot) + " | " + d.name + " | " +
                                d.longName + " | `" + d.units + "`";
        EXPECT_NE(text.str().find(row), std::string::npos) << "docs/outputs.md lacks: " << row;
    }
}

// Stored values worked out by hand from the equations at nppFactor 1000, read through the
// stated unit into the physical value.
TEST(OutputUnits, HandDerivedValuesReadBackThroughTheStatedUnit) {
    const Units units;
    ASSERT_TRUE(units.Ready());
    const ProjectSettings s = Settings();
    struct Case {
        const char* what;
        OutputDescription d;
        double stored;    // as the raster holds it
        double expected;  // the physical value in `in`
        const char* in;
    };
    const Case cases[] = {
        // A pool: a day's NPP of 0.002 kg C m-2 (stored 2.0) allocated to wood with aW = 0.301
        // adds 0.602 to the stored pool, 0.000602 kg C m-2.
        {"pool", DescribeOutput(kSlotBiomassFirst, s), 2.0 * 0.301, 0.002 * 0.301, "kg m-2"},
        // A flux: assimilation of 10 umol m-2 s-1 over an effective day of 36000 s gives
        // gpp = 10 x 36000 x 12 / 1e9 = 0.00432 kg C m-2 for the day, stored as 4.32.
        {"flux", DescribeOutput(kSlotGpp, s), 4.32, 0.00432 / 86400.0, "kg m-2 s-1"},
        // ET: a Penman-Monteith rate of 2.4e-3 / 36000 m s-1 over 36000 s is 2.4 mm of water
        // in the day, 0.0024 m, stored times 1000 as 2.4.
        {"ET", DescribeOutput(kSlotEt, s), 2.4, 2.4, "mm day-1"},
        // A conductivity: the soil table's Ks of 13.5 enters percolation as metres per day.
        {"conductivity", DescribeOutput(kSlotSatKv, s), 13.5, 13.5 / 86400.0, "m s-1"},
        // A total: 31 days of NPP stored as 2.0 sum to 62.0, 0.062 kg C m-2 over the run.
        {"total", DescribeRunTotal(kSlotNpp, s), 62.0, 0.062, "kg m-2"},
        // A climate value: 153 tenths of a degree in Climate_Tm are 15.3 degrees C.
        {"climate", DescribeOutput(kSlotTmax, s), 153, 288.45, "K"},
    };
    for (const Case& c : cases) {
        const double physical = units.Convert(c.stored * c.d.scale, c.d.units, c.in);
        EXPECT_TRUE(IsClose(physical, c.expected, 0.0, 1e-9 * std::abs(c.expected)))
            << c.what << " (" << c.d.name << ", '" << c.d.units << "')";
    }
}

}  // namespace
}  // namespace ostrel
