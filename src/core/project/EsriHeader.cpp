/*
 * Builds the text of an ESRI BIL .hdr sidecar from a grid, an element type and an optional no-data
 * value, and writes it, plus a WGS 84 .prj when the grid has an extent, beside a raster. The
 * header always describes a single band of little-endian rows. Map keys are added only for grids
 * with an extent.
 */
#include "project/EsriHeader.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "project/PathRoutines.h"
#include "project/RasterConventions.h"

namespace ostrel {

namespace {

// Signed integer and float codes are mapped explicitly; every other code is reported as unsigned.
const char* PixelTypeOf(int typeCode) {
    switch (typeCode) {
    case kInt16: case kInt32: return "SIGNEDINT";
    case kFloat32: case kFloat64: return "FLOAT";
    default: return "UNSIGNEDINT";
    }
}

std::string Number(double value) {
    char text[64];
    // Seventeen significant digits let a double be read back to the same value.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The stream is checked after close, so a failed open, write or final flush all return false.
    return static_cast<bool>(out);
}

}  // namespace

std::string SidecarPath(const std::string& rasterPath, const char* extension) {
    const PathParts parts = SplitPath(rasterPath);
    return parts.directory + parts.fileName + extension;
}

std::string EsriHeaderText(const GridGeoreference& grid, int typeCode,
                           std::optional<double> noData) {
    const int bytes = ElementSize(typeCode);
    std::ostringstream out;
    // With one band, a band row and a whole row have the same byte count, pixels times element
    // size.
    out << "BYTEORDER I\n"
        << "LAYOUT BIL\n"
        << "NROWS " << grid.lines << "\n"
        << "NCOLS " << grid.pixels << "\n"
        << "NBANDS 1\n"
        << "NBITS " << bytes * 8 << "\n"
        << "PIXELTYPE " << PixelTypeOf(typeCode) << "\n"
        << "BANDROWBYTES " << static_cast<long long>(grid.pixels) * bytes << "\n"
        << "TOTALROWBYTES " << static_cast<long long>(grid.pixels) * bytes << "\n";
    // For example, originX 10 and pixelX 0.5 give ULXMAP 10.25, and originY 50 with pixelY -0.5
    // gives ULYMAP 49.75 and YDIM 0.5.
    if (grid.HasExtent()) {
        // The map coordinates of the centre of the upper-left pixel; the steps are positive
        // and the rows run from north to south.
        out << "ULXMAP " << Number(grid.originX + grid.pixelX / 2) << "\n"
            << "ULYMAP " << Number(grid.originY + grid.pixelY / 2) << "\n"
            << "XDIM " << Number(grid.pixelX) << "\n"
            << "YDIM " << Number(-grid.pixelY) << "\n";
    }
    if (noData) out << "NODATA " << Number(*noData) << "\n";
    return out.str();
}

std::optional<std::string> WriteEsriSidecar(const std::string& rasterPath,
                                            const GridGeoreference& grid, int typeCode,
                                            std::optional<double> noData) {
    const std::string header = SidecarPath(rasterPath);
    if (!WriteText(header, EsriHeaderText(grid, typeCode, noData)))
        return "cannot write the sidecar '" + header + "'";
    // The .hdr is written first, so a failure on the .prj still leaves the header in place.
    if (grid.HasExtent()) {
        const std::string prj = SidecarPath(rasterPath, ".prj");
        if (!WriteText(prj, std::string(kWgs84EsriWkt) + "\n"))
            return "cannot write the sidecar '" + prj + "'";
    }
    return std::nullopt;
}

}  // namespace ostrel
