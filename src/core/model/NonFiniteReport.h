// The run's account of NaN and infinite values that reached its outputs despite the checks
// of the settings and inputs (a station value far outside nature, for instance): which
// outputs, on which days, how many values. Such values are written as they are, but never
// silently.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// One line for the job's warnings, or nothing when no output received such a value.
// `files` holds each written file with its count of NaN and infinite values; day files are
// grouped by output ("Daily_GPP (days 31, 32: 12 values)").
std::optional<std::string> DescribeNonFiniteOutputs(
    const std::vector<std::pair<std::string, long long>>& files);

}  // namespace ostrel
