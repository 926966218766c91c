// What each output raster holds, for files that carry their own metadata (GeoTIFF, NetCDF,
// ESRI .hdr sidecars): a variable name, a long name, UDUNITS units, the CF standard name where
// CF has one, how the value relates to the day (cell method), the element type on disk and the
// value the model writes where it computed nothing. docs/outputs.md lists the same table.
#pragma once

#include <optional>
#include <string>

#include "project/ProjectSettings.h"

namespace ostrel {

// How a raster's value relates to the day it is filed under.
enum class CellMethod {
    None,         // static: no time
    DailyMean,    // the mean rate over the day (fluxes given per day, daytime means)
    DailyMinimum, // the lowest value of the day
    DailyMaximum, // the highest value of the day
    EndOfDay,     // the state at the end of the day (pools, storages, temperatures)
    RunTotal,     // the sum of the daily values over the run's days
};

struct OutputDescription {
    std::string name;          // variable name: the file prefix without its trailing '-' or '_'
    std::string longName;      // what the raster holds
    std::string units;         // UDUNITS text; values stored as nppFactor x quantity name the scale
    std::string standardName;  // CF standard name, empty where CF has none for this quantity
    CellMethod method = CellMethod::None;
    int typeCode = 4;          // element type on disk (2 = int16 tenths for climate, 4 = float32)
    double scale = 1.0;        // physical value = stored value x scale (0.1 for climate tenths)
    std::optional<double> noData;  // the fill at pixels the model does not simulate
    bool daily = true;         // false for the six static soil rasters (no day in the name)
};

// The description of an output slot (0..78); slots 56 and 78 have an empty name.
OutputDescription DescribeOutput(int slot, const ProjectSettings& settings);

// True for the four outputs the run can sum into a ".total" file.
bool HasRunTotal(int slot);

// The description of the run total of a daily output: the unit of the sum (the daily unit
// times one day), the days summed in the long name, the output's fill.
OutputDescription DescribeRunTotal(int slot, const ProjectSettings& settings);

// The CF cell_methods text of a description ("time: mean", "time: point", ...), or "".
std::string CfCellMethods(const OutputDescription& description);

// The no-data value of a raw ".total" file as the run writes it: the ET total adds the -999 of
// inactive pixels on every day of the run, so they hold -999 x days there; the carbon totals
// leave fills out (nothing of the daily fill survives in them).
std::optional<double> TotalNoDataValue(int slot, const ProjectSettings& settings);

// The slot whose file prefix (the catalogue text after its sub-directory) matches `name`,
// ignoring case and a trailing '-' or '_' on either side ("Daily_NPP", "surface_temp"), or
// nothing.
std::optional<int> FindOutputSlot(const std::string& name);

}  // namespace ostrel
