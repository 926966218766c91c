// A CF-1.8 NetCDF-4 file of one variable on a WGS 84 latitude/longitude grid, with an
// optional time axis in days, written one layer at a time (memory of one raster).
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
    std::optional<double> fillValue;
    std::string cellMethods;  // e.g. "time: sum"; empty for none
    std::string comment;
};

struct CfTimeAxis {
    std::vector<double> values;  // one per layer
    std::string units;           // "days since 2000-12-31 00:00:00"
};

class CfNetcdfFile {
public:
    CfNetcdfFile() = default;
    ~CfNetcdfFile();
    CfNetcdfFile(const CfNetcdfFile&) = delete;
    CfNetcdfFile& operator=(const CfNetcdfFile&) = delete;

    // Defines variable(time, lat, lon), or variable(lat, lon) without a time axis, and writes
    // the coordinates. Nothing on success, otherwise the reason.
    std::optional<std::string> Create(const std::string& path, const GridGeoreference& grid,
                                      const CfVariable& variable,
                                      const std::optional<CfTimeAxis>& time,
                                      const std::string& history);
    // Layer k: lines x pixels float32, top row first.
    std::optional<std::string> WriteLayer(std::size_t k, const std::vector<float>& values);
    std::optional<std::string> Close();

private:
    int m_ncid = -1;
    int m_varid = -1;
    bool m_hasTime = false;
    GridGeoreference m_grid;
    std::string m_path;
};

}  // namespace ostrel
