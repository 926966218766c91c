/*
 * Lists the input paths stored in a project record, each paired with a readable role, for commands
 * that must not write over them.
 */
#include "project/ProjectInputFiles.h"

#include <string>

namespace ostrel {

std::vector<ProtectedFile> ProjectInputFiles(const ProjectSettings& s) {
    std::vector<ProtectedFile> files;
    // Fields whose stored text is empty are skipped; PathField stops at the NUL or after 260
    // bytes, so an unterminated field still yields a bounded string.
    auto add = [&](const char* field, const std::string& what, const char (&path)[kPathSize]) {
        const std::string text = PathField(path);
        if (!text.empty())
            files.push_back({text, "the project's " + what + " (" + field + ")"});
    };
    add("sandFile", "sand raster", s.sandFile);
    add("siltFile", "silt raster", s.siltFile);
    add("clayFile", "clay raster", s.clayFile);
    add("organicMatterFile", "organic matter raster", s.organicMatterFile);
    add("landCoverFile", "land cover raster", s.landCoverFile);
    add("laiFile", "leaf area index raster", s.laiFile);
    add("watershedFile", "watershed mask", s.watershedFile);
    add("demFile", "elevation raster", s.demFile);
    add("slopeFile", "slope raster", s.slopeFile);
    add("aspectFile", "aspect raster", s.aspectFile);
    add("climateFile", "station climate file", s.climateFile);
    add("soilTextureFile", "soil texture raster", s.soilTextureFile);
    add("initWaterTableFile", "initial water table raster", s.initWaterTableFile);
    add("initSoilTempFile", "initial soil temperature raster", s.initSoilTempFile);
    add("soilDepthFile", "soil depth raster", s.soilDepthFile);
    // Every pool entry carries the same field name, soilCarbonFiles or biomassFiles, and pools
    // differ only by a 1-based number in the role: "the project's soil carbon pool 1 raster
    // (soilCarbonFiles)".
    for (int i = 0; i < kSoilCarbonPools; ++i)
        add("soilCarbonFiles", "soil carbon pool " + std::to_string(i + 1) + " raster",
            s.soilCarbonFiles[i]);
    for (int i = 0; i < kBiomassPools; ++i)
        add("biomassFiles", "biomass pool " + std::to_string(i + 1) + " raster", s.biomassFiles[i]);
    return files;
}

}  // namespace ostrel
