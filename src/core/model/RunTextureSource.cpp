// The run's soil texture raster: the project's texture raster, or one derived from the sand,
// silt, clay and organic matter rasters and kept beside the sand raster (its name with 1000
// before the extension).
#include "model/Pedotransfer.h"
#include "model/RunContext.h"
#include "project/PathRoutines.h"

namespace ostrel {

void BuildTextureSource(RunContext& run) {
    const ProjectSettings& s = run.s;
    if (!s.usePedotransfer) {
        run.step = "opening the soil texture raster";
        run.texturePath = PathField(s.soilTextureFile);
        run.OpenInput(run.texture, run.texturePath, 1, "soil texture raster");
        return;
    }

    run.step = "deriving soil textures from sand, silt, clay and organic matter";
    const std::string sandPath = PathField(s.sandFile);
    std::array<RasterRowReader, 4> sources;
    const std::string paths[4] = {sandPath, PathField(s.siltFile), PathField(s.clayFile),
                                  PathField(s.organicMatterFile)};
    const char* names[4] = {"sand raster", "silt raster", "clay raster", "organic matter raster"};
    for (int k = 0; k < 4; ++k) run.OpenInput(sources[k], paths[k], sizeof(float), names[k]);
    const std::string derivedPath = BuildNumberedPath(sandPath, 1000);
    RasterRowWriter derived;
    std::array<std::vector<float>, 4> composition;
    std::vector<uint8_t> textureRow(static_cast<std::size_t>(run.n));
    for (auto& row : composition) row.assign(static_cast<std::size_t>(run.n), 0.0f);
    run.CreateOutput(derived, derivedPath, "the derived soil texture raster");

    for (int line = 0; line < run.lines && run.Running(); ++line) {
        for (int k = 0; k < 4; ++k) run.ReadLine(sources[k], composition[k].data(), line);
        if (run.error) break;
        DeriveTextureLine(run.n, composition[0].data(), composition[1].data(),
                          composition[2].data(), composition[3].data(),
                          textureRow.data());
        run.WriteLine(derived, textureRow.data(), line);
    }
    for (auto& r : sources) r.Close();
    run.CloseOutput(derived);
    // After a cancel the derived raster is incomplete and nothing of the run reads it again;
    // opening it would count its short length as a failure and skip the annual totals.
    run.texturePath = derivedPath;
    if (run.Running()) run.OpenInput(run.texture, derivedPath, 1, "derived soil texture raster");
}

}  // namespace ostrel
