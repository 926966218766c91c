/*
 * Lists every floating-point value of the settings record under its command-line name, formats
 * such values for messages, and finds the first one that is not finite. FirstNonFiniteValue walks
 * the list in record order: scalars, then the soil table, then the parameter table.
 */
#include "project/FiniteSettings.h"

#include <cmath>
#include <cstdio>

#include "project/SettingsLabels.h"

namespace ostrel {

std::vector<FloatSettingsValue> FloatSettingsValues(const ProjectSettings& s) {
    std::vector<FloatSettingsValue> values = {
        {"initSnowSwe", s.initSnowSwe}, {"initSnowDensity", s.initSnowDensity},
        {"ulLatitude", s.ulLatitude},   {"ulLongitude", s.ulLongitude},
        {"lrLatitude", s.lrLatitude},   {"lrLongitude", s.lrLongitude},
    };
    for (int r = 0; r < kSoilTextureRows; ++r)
        for (int v = 0; v < kSoilValueFields; ++v) {
            const SoilValueField& field = SoilValueFieldAt(v);
            // Each soil field is read through its member pointer. Its name joins the row index and
            // the field key, for example "soilTextures[3].porosity".
            values.push_back({"soilTextures[" + std::to_string(r) + "]." + field.key,
                              s.soilTextures[r].*field.member});
        }
    // Rows are the outer loop, but each name puts the class before the parameter key.
    for (int r = 0; r < kVegParamRows; ++r)
        for (int c = 0; c < kVegClasses; ++c)
            values.push_back({std::string("vegParams.") + VegClassKey(c) + "." + VegParamKey(r),
                              s.vegParams[r][c]});
    return values;
}

std::string FormatSettingsNumber(double value) {
    // NaN and infinities are spelled out before snprintf so that messages read the same on every
    // platform.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::optional<std::string> FirstNonFiniteValue(const ProjectSettings& settings) {
    for (const FloatSettingsValue& v : FloatSettingsValues(settings))
        if (!std::isfinite(v.value))
            return v.name + " is " + FormatSettingsNumber(v.value) +
                   "; a settings value must be a finite number";
    return std::nullopt;
}

}  // namespace ostrel
