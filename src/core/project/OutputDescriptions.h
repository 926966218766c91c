// What each output raster holds, for files that carry their own metadata (GeoTIFF, NetCDF,
// ESRI .hdr sidecars): a variable name, a long name, units, the element type on disk and the
// value the model writes where it computed nothing.
#pragma once

#include <optional>
#include <string>

#include "project/ProjectSettings.h"

namespace ostrel {

struct OutputDescription {
    std::string name;       // variable name: the file prefix without its trailing '-' or '_'
    std::string longName;   // what the raster holds
    std::string units;      // UDUNITS text; outputs scaled by nppFactor name the scale
    int typeCode = 4;       // element type on disk (2 = int16 tenths for climate, 4 = float32)
    double scale = 1.0;     // physical value = stored value x scale (0.1 for climate tenths)
    std::optional<double> noData;  // the fill at pixels the model does not simulate
    bool daily = true;      // false for the six static soil rasters (no day in the name)
};

// The description of an output slot (0..78); slots 56 and 78 have an empty name.
OutputDescription DescribeOutput(int slot, const ProjectSettings& settings);

// The no-data value of an annual total: the ET total adds the -999 of inactive pixels on every
// day of the run, so they hold -999 x days there; the carbon totals leave fills out (nothing
// of the daily fill survives in them).
std::optional<double> TotalNoDataValue(int slot, const ProjectSettings& settings);

// The slot whose file prefix (the catalogue text after its sub-directory) matches `name`,
// ignoring case and a trailing '-' or '_' on either side ("Daily_NPP", "surface_temp"), or
// nothing.
std::optional<int> FindOutputSlot(const std::string& name);

}  // namespace ostrel
