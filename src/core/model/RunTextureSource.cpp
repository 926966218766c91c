// The run's soil texture raster: the project's texture raster, or one derived from the sand,
// silt, clay and organic matter rasters and kept beside the sand raster (its name with 1000
// before the extension).
#include "processes/Pedotransfer.h"
#include "model/RunPhases.h"
#include "project/PathRoutines.h"

namespace ostrel {

namespace {
std::string DerivedTexturePath(const ProjectSettings& s) {
    return BuildNumberedPath(PathField(s.sandFile), 1000);
}
}  // namespace

void BuildTextureSource(RunContext& run, const LineBand& band) {
    const ProjectSettings& s = run.settings;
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
    for (int k = 0; k < 4; ++k) {
        run.OpenInput(sources[k], paths[k], sizeof(float), names[k]);
        run.SeekLine(sources[k], band.first, sizeof(float));
    }
    const std::string derivedPath = DerivedTexturePath(s);
    RasterRowWriter derived;
    std::array<std::vector<float>, 4> composition;
    std::vector<uint8_t> textureRow(static_cast<std::size_t>(run.grid.pixels));
    for (auto& row : composition) row.assign(static_cast<std::size_t>(run.grid.pixels), 0.0f);
    run.OpenBandOutput(derived, derivedPath, "the derived soil texture raster", band, 1);

    for (int line = band.first; line < band.End() && run.Running(); ++line) {
        for (int k = 0; k < 4; ++k) run.ReadLine(sources[k], composition[k].data(), line);
        if (run.error) break;
        DeriveTextureLine(run.grid.pixels, composition[0].data(), composition[1].data(),
                          composition[2].data(), composition[3].data(), textureRow.data());
        run.WriteLine(derived, textureRow.data(), line);
    }
    for (auto& r : sources) r.Close();
    run.CloseOutput(derived);
    // After a cancel the derived raster is incomplete and nothing of the run reads it again;
    // opening it would count its short length as a failure and skip the annual totals.
    run.texturePath = derivedPath;
    if (run.Running()) run.OpenInput(run.texture, derivedPath, 1, "derived soil texture raster");
}

void CreateSetUpFiles(RunContext& run, bool initialState) {
    const ProjectSettings& s = run.settings;
    run.step = "creating the files of the initial state";
    if (s.usePedotransfer)
        run.CreateEmptyOutput(DerivedTexturePath(s), "the derived soil texture raster", 1);
    if (initialState) CreateInitialStateFiles(run);
}

}  // namespace ostrel
