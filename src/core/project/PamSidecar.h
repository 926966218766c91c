// GDAL's .aux.xml sidecar (persistent auxiliary metadata) beside a raster: the scale, offset,
// unit and no-data of its band, so that GDAL and QGIS show stored int16 tenths as the values
// they stand for (153 shown as 15.3 degC).
#pragma once

#include <optional>
#include <string>

namespace ostrel {

struct BandMeaning {
    std::string description;
    std::string unit;           // UDUNITS text of the value after scaling
    double scale = 1.0;         // value = stored x scale + offset
    double offset = 0.0;
    std::optional<double> noData;
};

// The sidecar's name: the raster's full name followed by ".aux.xml".
std::string PamSidecarPath(const std::string& rasterPath);

// The XML text of the sidecar of a one-band raster.
std::string PamSidecarText(const BandMeaning& band);

// Writes the sidecar beside `rasterPath`; nothing on success, otherwise the reason.
std::optional<std::string> WritePamSidecar(const std::string& rasterPath, const BandMeaning& band);

}  // namespace ostrel
