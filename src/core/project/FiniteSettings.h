// The floating-point values of the settings record must be finite numbers: a NaN or an
// infinity in the snow, corner, soil table or parameter values runs through every pixel and
// fills the outputs with NaN. One list of those values by their command-line names, so that
// the page checks, the job check and the import name the same field.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"

namespace ostrel {

struct FloatSettingsValue {
    std::string name;  // "initSnowSwe", "soilTextures[3].porosity", "vegParams.Conifer.vmax25"
    double value;
};

// Every float and double value of the record, in record order.
std::vector<FloatSettingsValue> FloatSettingsValues(const ProjectSettings& settings);

// "ulLatitude is nan; a settings value must be a finite number" for the first value that is
// NaN or infinite; nothing when all are finite.
std::optional<std::string> FirstNonFiniteValue(const ProjectSettings& settings);

// The value as printed in messages: "nan", "inf", "-inf" or the number.
std::string FormatSettingsNumber(double value);

}  // namespace ostrel
