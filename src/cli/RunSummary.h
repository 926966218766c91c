// The closing summary of `ostrel-cli run`: speed of the run and, per vegetation class, the
// mean of each annual total the project asked for over the class's active pixels.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"
#include "project/WaterModel.h"

namespace ostrel::cli {

struct ClassMeans {
    std::string className;
    long long pixels = 0;
    std::vector<double> means;  // one per requested total, in RunTotals order
};

struct RunTotals {
    std::vector<std::string> names;  // "GPP", "NPP", "NEP", "ET" as requested
    std::vector<ClassMeans> classes;  // classes with at least one active pixel
};

// The vegetation class of a land-cover code by the project's inclusive ranges, tested in the
// stored order (conifer, deciduous, mixed, agricultural, pasture, open, urban, water); codes
// in no range are "other".
std::string LandCoverClassName(const ProjectSettings& settings, int code);

// Reads the land cover, the mask and the requested .total files line by line. Nothing when
// no total was requested; the reason when a file cannot be read.
std::optional<std::string> ReadRunTotals(const ProjectSettings& settings, RunTotals& totals);

// `firstDay` is the first day this run simulated (a resumed run's day; 0: the project's
// startDay); the day count and the speed cover the simulated days only. The water model of
// the run is named on a line of its own.
void PrintRunSummary(std::ostream& out, const ProjectSettings& settings, double wallSeconds,
                     const RunTotals& totals, int firstDay = 0,
                     WaterModel water = kDefaultWaterModel);

}  // namespace ostrel::cli
