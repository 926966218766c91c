// A CF-1.8 NetCDF-4 file of one or more variables on a WGS 84 latitude/longitude grid, with
// an optional unlimited time axis in days and its bounds, written one layer at a time
// (memory of one raster).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/Georeference.h"

namespace ostrel {

struct CfVariable {
    std::string name;
    std::string longName;
    std::string units;
    std::string standardName;  // empty for none
    std::optional<double> fillValue;
    std::string cellMethods;   // e.g. "time: sum"; empty for none
    std::string comment;
    bool timed = true;         // false for a variable without the time axis (static)
    std::optional<double> scaleFactor;  // value = stored x scale_factor (packed codes)
};

struct CfTimeAxis {
    std::vector<double> values;                    // one per layer
    std::vector<std::pair<double, double>> bounds; // the interval each value stands for
    std::string units;                             // "days since 2000-12-31 00:00:00"
};

class CfNetcdfFile {
public:
    CfNetcdfFile() = default;
    ~CfNetcdfFile();
    CfNetcdfFile(const CfNetcdfFile&) = delete;
    CfNetcdfFile& operator=(const CfNetcdfFile&) = delete;

    // Defines each variable as variable(time, lat, lon), or variable(lat, lon) when it is not
    // timed or there is no time axis, writes the coordinates and their bounds. `crsWkt` is the
    // OGC WKT of the grid's CRS; `deflateLevel` 0 stores the values uncompressed. Nothing on
    // success, otherwise the reason.
    std::optional<std::string> Create(const std::string& path, const GridGeoreference& grid,
                                      const std::vector<CfVariable>& variables,
                                      const std::optional<CfTimeAxis>& time,
                                      const std::string& crsWkt, int deflateLevel,
                                      const std::string& title, const std::string& history);
    // Layer k of variable v: lines x pixels float32, top row first. The file is complete once
    // every layer of every variable is written: layers are not filled beforehand.
    std::optional<std::string> WriteLayer(std::size_t v, std::size_t k,
                                          const std::vector<float>& values);
    std::optional<std::string> Close();

private:
    int m_ncid = -1;
    std::vector<int> m_varids;
    std::vector<bool> m_timed;
    GridGeoreference m_grid;
    std::string m_path;
};

}  // namespace ostrel
