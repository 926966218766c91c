/*
 * Writes ESRI header sidecars beside the output rasters found on disk, and deletes the .hdr, .prj
 * and .aux.xml left beside day files that no longer exist. Climate slots belong to
 * WriteClimateSidecars, which starts at startDay. WriteRunSidecars takes every other slot from
 * startDay - 1, plus the annual totals of four slots and, with pedotransfer, the texture raster.
 * Both take the grid georeference from the settings and stop at the first failure, returning its
 * message.
 */
#include "bands/RunSidecars.h"

#include <filesystem>
#include <system_error>

#include "project/EsriHeader.h"
#include "project/OutputCatalogue.h"
#include "project/OutputDescriptions.h"
#include "project/PamSidecar.h"
#include "project/PathRoutines.h"
#include "project/RasterConventions.h"

namespace ostrel {

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path count as absent instead of
    // throwing.
    return fs::is_regular_file(path, ec);
}

// Writes the sidecar of `path` when the raster exists and removes a stale one when it does
// not (a day file that the retention rule deleted).
std::optional<std::string> Sidecar(const std::string& path, const GridGeoreference& grid,
                                   int typeCode, std::optional<double> noData) {
    if (Exists(path)) return WriteEsriSidecar(path, grid, typeCode, noData);
    std::error_code ec;
    // Each removal ignores its error, so a sidecar that was never written is not a failure.
    fs::remove(SidecarPath(path), ec);
    fs::remove(SidecarPath(path, ".prj"), ec);
    fs::remove(PamSidecarPath(path), ec);
    return std::nullopt;
}

// The .hdr of a day file, and for scaled values (climate tenths) the .aux.xml that gives
// GDAL and QGIS their scale and unit.
std::optional<std::string> DaySidecars(const std::string& path, const GridGeoreference& grid,
                                       const OutputDescription& d) {
    if (auto failed = Sidecar(path, grid, d.typeCode, d.noData)) return failed;
    // A scale of 1.0 needs no .aux.xml. An absent raster had its stale sidecars removed by Sidecar
    // just above.
    if (d.scale == 1.0 || !Exists(path)) return std::nullopt;
    return WritePamSidecar(path, BandMeaning{d.longName, d.units, d.scale, 0.0, d.noData});
}

bool IsClimateSlot(int slot) {
    // This split decides which of the two public functions handles a slot.
    return slot <= kSlotPrecip || slot == kSlotDewPoint || slot == kSlotWind;
}

std::optional<std::string> SlotSidecars(const ProjectSettings& s, int slot, int firstDay) {
    const std::string outputTemplate = PathField(s.outputPaths[slot]);
    // An empty template means the project produces nothing for this slot.
    if (outputTemplate.empty()) return std::nullopt;
    const GridGeoreference grid = GeoreferenceOf(s);
    const OutputDescription d = DescribeOutput(slot, s);
    // A non-daily output is a single file at the template path itself.
    if (!d.daily) return Sidecar(outputTemplate, grid, d.typeCode, d.noData);
    // Days run inclusive to endDay, and the first failing day ends the whole call.
    for (int day = firstDay; day <= s.endDay; ++day)
        if (auto failed = DaySidecars(BuildNumberedPath(outputTemplate, day), grid, d))
            return failed;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> WriteRunSidecars(const ProjectSettings& s) {
    const GridGeoreference grid = GeoreferenceOf(s);
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        if (IsClimateSlot(slot)) continue;  // the climate interpolation's own files
        if (auto failed = SlotSidecars(s, slot, s.startDay - 1)) return failed;
    }
    // Only these four slots have totals, written as float32 with each slot's own no-data value.
    for (int slot : {kSlotGpp, kSlotNpp, kSlotNep, kSlotEt}) {
        const std::string outputTemplate = PathField(s.outputPaths[slot]);
        if (outputTemplate.empty()) continue;
        const std::string total = TotalFileName(outputTemplate);
        if (!Exists(total)) continue;
        if (auto failed = WriteEsriSidecar(total, grid, kFloat32, TotalNoDataValue(slot, s)))
            return failed;
    }
    if (s.usePedotransfer) {
        // The texture raster is the sand file's template numbered 1000, stored as uint8 with no
        // no-data value.
        const std::string texture = BuildNumberedPath(PathField(s.sandFile), 1000);
        if (Exists(texture))
            if (auto failed = WriteEsriSidecar(texture, grid, kUInt8, std::nullopt)) return failed;
    }
    return std::nullopt;
}

std::optional<std::string> WriteClimateSidecars(const ProjectSettings& s) {
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        if (!IsClimateSlot(slot)) continue;
        if (auto failed = SlotSidecars(s, slot, s.startDay)) return failed;
    }
    return std::nullopt;
}

}  // namespace ostrel
