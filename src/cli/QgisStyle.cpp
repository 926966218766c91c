#include "QgisStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "project/RasterConventions.h"

namespace ostrel::cli {

namespace {

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Colour(const RgbQuad& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

}  // namespace

std::string QgisStyleText(const CMap& map, double scale) {
    // A float pixel's key is its value x 10^decimals rounded to the nearest integer; an
    // integer pixel's key is its value. An interval runs from its start key to the key before
    // the next start: up to half a key below the next start. QGIS's discrete ramp gives each
    // item the values up to its own. Labels are the map legend's.
    const bool floats = map.GetDataType() == kFloat32 || map.GetDataType() == kFloat64;
    const double perKey = (floats ? 1.0 / map.GetFactor10() : 1.0) * scale;
    const int32_t count = map.GetIntervalCount();
    std::string items;
    for (int32_t i = 0; i < count; ++i) {
        const MapKey start = map.GetIntervalStart(i);
        const std::string upper =
            i + 1 < count ? Number((map.GetIntervalStart(i + 1) - 0.5) * perKey) : "inf";
        // Scaled integers (climate tenths) are labelled in the unit QGIS shows them in.
        std::string label = map.FormatKey(start);
        if (!floats && scale != 1.0) {
            char text[64];
            const int digits = std::max(0, static_cast<int>(std::lround(-std::log10(scale))));
            std::snprintf(text, sizeof text, "%.*f", digits, start * scale);
            label = text;
        }
        items += "          <item alpha=\"255\" value=\"" + upper + "\" label=\"" + label +
                 "\" color=\"" + Colour(map.GetIntervalColor(start)) + "\"/>\n";
    }
    const std::string minimum = count ? Number(map.GetIntervalStart(0) * perKey) : "0";
    const std::string maximum = count ? Number(map.GetIntervalStart(count - 1) * perKey) : "0";
    return "<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>\n"
           "<qgis version=\"3.22.0\" styleCategories=\"Symbology\">\n"
           "  <pipe>\n"
           "    <rasterrenderer type=\"singlebandpseudocolor\" band=\"1\" opacity=\"1\" "
           "alphaBand=\"-1\" classificationMin=\"" + minimum + "\" classificationMax=\"" +
           maximum + "\">\n"
           "      <rastershader>\n"
           "        <colorrampshader colorRampType=\"DISCRETE\" classificationMode=\"1\" "
           "clip=\"0\">\n" +
           items +
           "        </colorrampshader>\n"
           "      </rastershader>\n"
           "    </rasterrenderer>\n"
           "  </pipe>\n"
           "</qgis>\n";
}

}  // namespace ostrel::cli
