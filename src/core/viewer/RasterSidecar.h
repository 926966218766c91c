// Reads the ESRI .hdr sidecar beside a headerless raster (the kind the run writes, and GDAL
// and QGIS read), so that the viewer knows the raster's structure and fill without asking.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct RasterSidecar {
    int32_t pixels = 0;
    int32_t lines = 0;
    int32_t typeCode = 0;     // element type code (0 uint8 .. 5 double)
    int32_t headerBytes = 0;  // SKIPBYTES
    std::optional<double> noData;
};

// The .hdr beside `rasterPath` ("X.bin" -> "X.hdr"), read. Nothing when there is none or it
// does not describe a single-band little-endian raster of a known element type.
std::optional<RasterSidecar> ReadRasterSidecar(const std::string& rasterPath);

// The same from the text of a .hdr.
std::optional<RasterSidecar> ParseRasterSidecar(const std::string& text);

// What a .hdr that cannot be used as it is (another byte order, several bands, an unknown
// element type) still tells: lines, pixels, skip bytes, fill and the element type when it is
// one of ours (else uint8), so that a structure dialog can start from it. Nothing when there
// is no .hdr or it gives no size.
std::optional<RasterSidecar> ReadRasterSidecarHint(const std::string& rasterPath);
std::optional<RasterSidecar> ParseRasterSidecarHint(const std::string& text);

}  // namespace ostrel
