/*
 * Builds and writes the GDAL PAM sidecar of a one-band raster: PamSidecarPath names the file,
 * PamSidecarText renders a BandMeaning as XML, and WritePamSidecar writes that text there,
 * truncating any earlier file.
 */
#include "project/PamSidecar.h"

#include <cstdio>
#include <fstream>

namespace ostrel {

namespace {

std::string Number(double value) {
    char text[64];
    // %.17g gives enough significant digits for the text to read back as the same double; 0.1
    // becomes 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string PamSidecarPath(const std::string& rasterPath) { return rasterPath + ".aux.xml"; }

std::string PamSidecarText(const BandMeaning& band) {
    std::string text = "<PAMDataset>\n  <PAMRasterBand band=\"1\">\n";
    // Description, NoDataValue and UnitType appear only when set, while Offset and Scale are
    // written every time, defaults 0 and 1 included.
    if (!band.description.empty())
        text += "    <Description>" + Escaped(band.description) + "</Description>\n";
    if (band.noData) text += "    <NoDataValue>" + Number(*band.noData) + "</NoDataValue>\n";
    if (!band.unit.empty()) text += "    <UnitType>" + Escaped(band.unit) + "</UnitType>\n";
    text += "    <Offset>" + Number(band.offset) + "</Offset>\n";
    text += "    <Scale>" + Number(band.scale) + "</Scale>\n";
    text += "  </PAMRasterBand>\n</PAMDataset>\n";
    return text;
}

std::optional<std::string> WritePamSidecar(const std::string& rasterPath,
                                           const BandMeaning& band) {
    const std::string path = PamSidecarPath(rasterPath);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << PamSidecarText(band);
    out.close();
    // A failed open, write or flush at close leaves the stream failed, so this one test covers all
    // three.
    if (!out) return "cannot write '" + path + "'";
    return std::nullopt;
}

}  // namespace ostrel
