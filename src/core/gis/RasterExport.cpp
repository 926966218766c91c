#include "gis/RasterExport.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "gis/CfNetcdf.h"
#include "gis/GdalSession.h"
#include "project/Georeference.h"
#include "project/OutputCatalogue.h"
#include "project/OutputDescriptions.h"
#include "project/PathRoutines.h"
#include "io/RasterRows.h"

namespace ostrel {

namespace {

namespace fs = std::filesystem;

struct Layer {
    std::string path;
    int day = 0;  // 0 for a total or a static raster
};

// Reads one raster file as float32 in its unit: climate tenths are divided by 10, their
// -9999 fill stays -9999.
bool ReadLayer(const std::string& path, const OutputDescription& d, std::size_t cells,
               std::vector<float>& out, std::string& error) {
    RasterRowReader reader;
    if (!reader.Open(path)) {
        error = "cannot open '" + path + "'";
        return false;
    }
    out.resize(cells);
    if (d.typeCode == 2) {
        std::vector<int16_t> tenths(cells);
        if (!reader.Read(tenths.data(), sizeof(int16_t), cells)) {
            error = "'" + path + "' is shorter than the project's grid";
            return false;
        }
        for (std::size_t c = 0; c < cells; ++c)
            out[c] = d.noData && tenths[c] == *d.noData ? static_cast<float>(*d.noData)
                                                         : static_cast<float>(tenths[c] * d.scale);
    } else if (!reader.Read(out.data(), sizeof(float), cells)) {
        error = "'" + path + "' is shorter than the project's grid";
        return false;
    }
    // A longer file is not a raster of this grid either.
    char extra;
    if (reader.Read(&extra, 1, 1)) {
        error = "'" + path + "' is longer than the project's grid";
        return false;
    }
    return true;
}

struct GdalCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};

std::optional<std::string> WriteGeoTiff(const ProjectSettings& s, const ExportRequest& request,
                                        const OutputDescription& d,
                                        const std::vector<Layer>& layers) {
    EnsureGdal();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver) return std::string("GDAL has no GeoTIFF driver");
    const char* options[] = {"COMPRESS=DEFLATE", "BIGTIFF=IF_SAFER", "INTERLEAVE=BAND", nullptr};
    std::unique_ptr<GDALDataset, GdalCloser> ds(
        driver->Create(request.path.c_str(), s.pixels, s.lines, static_cast<int>(layers.size()),
                       GDT_Float32, const_cast<char**>(options)));
    if (!ds) return "cannot create '" + request.path + "': " + LastGdalError();
    CPLErrorReset();
    const GridGeoreference grid = GeoreferenceOf(s);
    std::array<double, 6> transform = grid.Transform();
    ds->SetGeoTransform(transform.data());
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    ds->SetSpatialRef(&wgs84);
    ds->SetMetadataItem("VARIABLE", d.name.c_str());
    ds->SetMetadataItem("LONG_NAME", d.longName.c_str());
    ds->SetMetadataItem("UNITS", d.units.c_str());
    if (request.total) ds->SetMetadataItem("CELL_METHODS", "time: sum");

    const std::size_t cells = static_cast<std::size_t>(s.lines) * s.pixels;
    std::vector<float> values;
    std::string error;
    for (std::size_t k = 0; k < layers.size(); ++k) {
        if (!ReadLayer(layers[k].path, d, cells, values, error)) return error;
        GDALRasterBand* band = ds->GetRasterBand(static_cast<int>(k) + 1);
        if (d.noData) band->SetNoDataValue(*d.noData);
        band->SetUnitType(d.units.c_str());
        if (layers[k].day) {
            band->SetDescription(("day " + std::to_string(layers[k].day)).c_str());
            band->SetMetadataItem("DAY_OF_YEAR", std::to_string(layers[k].day).c_str());
        } else {
            band->SetDescription(d.longName.c_str());
        }
        if (band->RasterIO(GF_Write, 0, 0, s.pixels, s.lines, values.data(), s.pixels, s.lines,
                           GDT_Float32, 0, 0) != CE_None)
            return "cannot write '" + request.path + "': " + LastGdalError();
    }
    ds->FlushCache(true);
    if (CPLGetLastErrorType() == CE_Failure)
        return "cannot finish '" + request.path + "': " + LastGdalError();
    ds.reset();
    return std::nullopt;
}

std::optional<std::string> WriteNetcdf(const ProjectSettings& s, const ExportRequest& request,
                                       const OutputDescription& d,
                                       const std::vector<Layer>& layers) {
    CfVariable variable{d.name, d.longName, d.units, d.noData, "", ""};
    std::optional<CfTimeAxis> time;
    const bool daily = !layers.empty() && layers.front().day != 0;
    if (daily) {
        // Day of year d is the value d in days since the last day of the year before.
        char units[64];
        std::snprintf(units, sizeof units, "days since %04d-12-31 00:00:00", request.year - 1);
        time = CfTimeAxis{{}, units};
        for (const Layer& layer : layers) time->values.push_back(layer.day);
    }
    if (request.total) {
        variable.cellMethods = "time: sum";
        variable.comment = "sum of the daily values of days " + std::to_string(s.startDay) +
                           " to " + std::to_string(s.endDay) + " of " +
                           std::to_string(request.year);
    }
    CfNetcdfFile file;
    if (auto failed = file.Create(request.path, GeoreferenceOf(s), variable, time,
                                  "exported by ostrel-cli from " + layers.front().path))
        return failed;
    const std::size_t cells = static_cast<std::size_t>(s.lines) * s.pixels;
    std::vector<float> values;
    std::string error;
    for (std::size_t k = 0; k < layers.size(); ++k) {
        if (!ReadLayer(layers[k].path, d, cells, values, error)) return error;
        if (auto failed = file.WriteLayer(k, values)) return failed;
    }
    return file.Close();
}

}  // namespace

std::optional<ExportResult> ExportOutput(const ProjectSettings& s, const ExportRequest& request,
                                         std::string& error) {
    OutputDescription d = DescribeOutput(request.slot, s);
    if (request.total) d.noData = TotalNoDataValue(request.slot, s);
    const std::string outputTemplate =
        request.slot >= 0 && request.slot < kOutputSlots ? PathField(s.outputPaths[request.slot]) : "";
    if (d.name.empty() || outputTemplate.empty()) {
        error = "the project has no file template for this output (set outputDir first)";
        return std::nullopt;
    }
    const GridGeoreference grid = GeoreferenceOf(s);
    if (!(grid.HasExtent() && grid.pixelX > 0 && grid.pixelY < 0)) {
        error = "the project's corners do not span a north-up grid (upper-left west and north of "
                "lower-right); set ulLatitude, ulLongitude, lrLatitude, lrLongitude first";
        return std::nullopt;
    }

    ExportResult result;
    std::vector<Layer> layers;
    std::error_code ec;
    if (request.total) {
        const bool hasTotal = request.slot == kSlotGpp || request.slot == kSlotNpp ||
                              request.slot == kSlotNep || request.slot == kSlotEt;
        if (!hasTotal) {
            error = "only Daily_GPP, Daily_NPP, Daily_NEP and ET have annual totals";
            return std::nullopt;
        }
        layers.push_back({TotalFileName(outputTemplate), 0});
    } else if (!d.daily) {
        layers.push_back({outputTemplate, 0});
    } else {
        for (int day = request.firstDay; day <= request.lastDay; ++day) {
            const std::string path = BuildNumberedPath(outputTemplate, day);
            if (fs::is_regular_file(path, ec)) {
                layers.push_back({path, day});
                result.days.push_back(day);
            } else {
                result.missingDays.push_back(day);
            }
        }
        if (layers.empty()) {
            error = "no day file of '" + FileNameOfPath(outputTemplate) + "' exists for days " +
                    std::to_string(request.firstDay) + ".." + std::to_string(request.lastDay) +
                    " (has the run been made, or does the retention rule delete them?)";
            return std::nullopt;
        }
    }
    if (!fs::is_regular_file(layers.front().path, ec)) {
        error = "'" + layers.front().path + "' does not exist (has the run been made?)";
        return std::nullopt;
    }

    const auto failed = request.format == ExportFormat::GeoTiff ? WriteGeoTiff(s, request, d, layers)
                                                                : WriteNetcdf(s, request, d, layers);
    if (failed) {
        fs::remove(request.path, ec);  // no half-written file is left behind
        error = *failed;
        return std::nullopt;
    }
    return result;
}

}  // namespace ostrel
