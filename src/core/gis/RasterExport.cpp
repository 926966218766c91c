/*
 * Writes either one project input raster, or one or more model outputs, to a GeoTIFF (optionally
 * cloud-optimised) or to a CF NetCDF file. ExportOutput checks the grid, the compression level and
 * the request. It then turns each output slot into an ExportVariable listing its layer files (one
 * per existing day file, a run-total file or a single static file), builds the active-pixel mask
 * and calls WriteExportFile. ExportInput follows the same path with every pixel active.
 * WriteExportFile writes to a temporary path and commits it only on success. Both writers pull one
 * layer at a time through ReadLayer, which converts the layer to float32 and applies the fill.
 * Every failure travels back as a message string.
 */
#include "gis/RasterExport.h"

#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <tuple>

#include "gis/CfNetcdf.h"
#include "gis/GdalSession.h"
#include "gis/ImportKinds.h"
#include "project/Georeference.h"
#include "project/OutputCatalogue.h"
#include "project/OutputDescriptions.h"
#include "project/PathRoutines.h"
#include "io/RasterRows.h"
#include "project/SentinelValues.h"
#include "project/TargetFile.h"

namespace ostrel {

namespace {

namespace fs = std::filesystem;

// A day of 0 tells both writers that the layer carries no date; daily layers carry their day of
// the year.
struct Layer {
    std::string path;
    int day = 0;  // 0 for a total or a static raster
};

// One output of the export: what it is and the files of its layers.
struct ExportVariable {
    // ReadLayer compares the slot with kSlotWind to treat negative wind values as missing;
    // WriteNetcdf uses a negative slot to recognise an input.
    int slot = -1;  // -1 for an input raster
    OutputDescription d;
    // ExportOutput replaces this default with the description's own no-data when there is one;
    // ExportInput uses the kind's no-data.
    double fill = kInactiveSoilFill;  // written at inactive pixels and missing values
    std::vector<Layer> layers;
    // Band scale and unit of the GeoTIFF (and NetCDF scale_factor for an input): value =
    // stored x scale in `bandUnit`.
    double bandScale = 1.0;
    std::string bandUnit;
    // Only byte inputs become GDT_Byte. ReadLayer still hands over floats, and RasterIO converts
    // them to the band's type when writing.
    GDALDataType tiffType = GDT_Float32;
};

// 1 where the model simulates the pixel (mask and land cover both non-zero); every pixel when
// the project names neither raster.
bool ActivePixels(const ProjectSettings& s, std::size_t cells, std::vector<uint8_t>& active,
                  std::string& error) {
    // Every pixel starts active, and each named raster clears the pixels where its byte code is 0,
    // so a pixel zero in either the mask or the land cover ends up inactive.
    active.assign(cells, 1);
    for (const std::string& path : {PathField(s.watershedFile), PathField(s.landCoverFile)}) {
        if (path.empty()) continue;
        RasterRowReader reader;
        std::vector<uint8_t> codes(cells);
        // Each raster is read as exactly cells bytes, one per pixel of the project's grid.
        if (!reader.Open(path) || !reader.Read(codes.data(), 1, cells)) {
            error = "cannot read '" + path + "' to find the inactive pixels (a byte raster of "
                    "the project's grid)";
            return false;
        }
        for (std::size_t c = 0; c < cells; ++c)
            if (codes[c] == 0) active[c] = 0;
    }
    return true;
}

// Reads one raster file as float32 in its unit: climate tenths are divided by 10. The fill
// replaces the raster's own no-data, a missing station wind (negative) and inactive pixels.
bool ReadLayer(const std::string& path, const ExportVariable& v,
               const std::vector<uint8_t>& active, std::vector<float>& out, std::string& error) {
    // The type code chooses how the file is decoded: 0 is one byte per pixel, 2 is int16 tenths,
    // and anything else is read directly as float32.
    const OutputDescription& d = v.d;
    const std::size_t cells = active.size();
    RasterRowReader reader;
    if (!reader.Open(path)) {
        error = "cannot open '" + path + "'";
        return false;
    }
    out.resize(cells);
    const float fill = static_cast<float>(v.fill);
    if (d.typeCode == 0) {
        // An input's byte codes (LAI tenths) stay as stored; the band's scale gives the unit.
        std::vector<uint8_t> codes(cells);
        if (!reader.Read(codes.data(), 1, cells)) {
            error = "'" + path + "' is shorter than the project's grid";
            return false;
        }
        // Byte codes are widened to float unchanged; a byte kind such as LAI gets its unit only
        // through the band scale.
        for (std::size_t c = 0; c < cells; ++c) out[c] = codes[c];
    } else if (d.typeCode == 2) {
        std::vector<int16_t> tenths(cells);
        if (!reader.Read(tenths.data(), sizeof(int16_t), cells)) {
            error = "'" + path + "' is shorter than the project's grid";
            return false;
        }
        // A negative value in the wind slot stands for a station without wind, so it becomes the
        // fill like kClimateNoData does.
        const bool wind = v.slot == kSlotWind;
        for (std::size_t c = 0; c < cells; ++c) {
            const bool missing = tenths[c] == kClimateNoData || (wind && tenths[c] < 0);
            // With a scale of 0.1, a stored 123 becomes 12.3.
            out[c] = missing ? fill : static_cast<float>(tenths[c] * d.scale);
        }
    } else {
        if (!reader.Read(out.data(), sizeof(float), cells)) {
            error = "'" + path + "' is shorter than the project's grid";
            return false;
        }
    }
    // A longer file is not a raster of this grid either.
    char extra;
    // Reading one more byte succeeds only if the file holds more than the grid's cells, so success
    // here is the error case.
    if (reader.Read(&extra, 1, 1)) {
        error = "'" + path + "' is longer than the project's grid";
        return false;
    }
    // One pass without branches (the compiler vectorises it): the no-data value of a float
    // output and the inactive pixels become the fill.
    const bool floats = d.typeCode != 0 && d.typeCode != 2;
    // The no-data value is narrowed to float like the stored values, so the exact comparison below
    // matches a stored -9999 or 9999.
    const float noData = floats && d.noData ? static_cast<float>(*d.noData) : 0.0f;
    // Both tests are evaluated (& rather than a short-circuit) so the loop has no branch.
    const uint8_t* inside = active.data();
    float* value = out.data();
    if (floats && d.noData) {
        for (std::size_t c = 0; c < cells; ++c) {
            // A value is kept only if it differs from the no-data and its pixel is active;
            // otherwise it becomes the fill.
            const bool keep = (value[c] != noData) & (inside[c] != 0);
            value[c] = keep ? value[c] : fill;
        }
    } else {
        // Without a float no-data, only the active mask decides which values become the fill.
        for (std::size_t c = 0; c < cells; ++c) value[c] = inside[c] != 0 ? value[c] : fill;
    }
    return true;
}

// "0.001 kg m-2 day-1" -> 0.001 and "kg m-2 day-1"; a unit without a leading factor -> 1 and
// the unit itself.
std::pair<double, std::string> SplitLeadingFactor(const std::string& units) {
    // strtod reports through end how much it parsed. A factor counts only if at least one
    // character was parsed, a space follows it, and the value is positive.
    char* end = nullptr;
    const double factor = std::strtod(units.c_str(), &end);
    // For "0.001 kg m-2 day-1" this gives 0.001 and "kg m-2 day-1". For "kg m-2" nothing is
    // parsed, and for "-1 m" the factor is not positive, so both return 1 and the whole string.
    if (end != units.c_str() && *end == ' ' && factor > 0) return {factor, std::string(end + 1)};
    return {1.0, units};
}

// Gives the CRS text for the NetCDF grid mapping. If the export yields no text, the result is "".
std::string Wgs84Wkt() {
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    char* wkt = nullptr;
    wgs84.exportToWkt(&wkt);
    // The text is copied into a std::string before CPLFree releases GDAL's buffer.
    std::string text = wkt ? wkt : "";
    CPLFree(wkt);
    return text;
}

// The deleter closes the dataset on every return path. GDALClose is also the call that completes
// the file.
struct GdalCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using GdalDataset = std::unique_ptr<GDALDataset, GdalCloser>;

std::optional<std::string> FillGeoTiff(GDALDataset& ds, const ProjectSettings& s,
                                       const ExportRequest& request, const ExportVariable& v,
                                       const std::vector<uint8_t>& active,
                                       const std::string& target) {
    const OutputDescription& d = v.d;
    // The geotransform comes from the project's corner coordinates, which ExportOutput has checked
    // span a north-up grid.
    const GridGeoreference grid = GeoreferenceOf(s);
    std::array<double, 6> transform = grid.Transform();
    ds.SetGeoTransform(transform.data());
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    // EPSG:4326 declares latitude first. Traditional GIS order keeps longitude as x, matching the
    // geotransform.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    ds.SetSpatialRef(&wgs84);
    ds.SetMetadataItem("VARIABLE", d.name.c_str());
    ds.SetMetadataItem("LONG_NAME", d.longName.c_str());
    ds.SetMetadataItem("UNITS", d.units.c_str());
    if (!d.standardName.empty()) ds.SetMetadataItem("STANDARD_NAME", d.standardName.c_str());
    const std::string methods = CfCellMethods(d);
    if (!methods.empty()) ds.SetMetadataItem("CELL_METHODS", methods.c_str());
    // Only a run total carries the span of its days, for example startDay 1 and endDay 365 give
    // DAYS 365.
    if (request.total) {
        ds.SetMetadataItem("START_DATE", CalendarDate(request.year, s.startDay).c_str());
        ds.SetMetadataItem("END_DATE", CalendarDate(request.year, s.endDay).c_str());
        ds.SetMetadataItem("DAYS", std::to_string(s.endDay - s.startDay + 1).c_str());
    }
    const double factor = v.bandScale;
    const std::string& unit = v.bandUnit;

    std::vector<float> values;
    std::string error;
    for (std::size_t k = 0; k < v.layers.size(); ++k) {
        if (!ReadLayer(v.layers[k].path, v, active, values, error)) return error;
        // GDAL numbers bands from 1, so layer k goes to band k + 1.
        GDALRasterBand* band = ds.GetRasterBand(static_cast<int>(k) + 1);
        band->SetNoDataValue(v.fill);
        band->SetUnitType(unit.c_str());
        // Scale and offset are written only when a factor applies, so plain bands have no scale
        // metadata.
        if (factor != 1.0) {
            band->SetScale(factor);
            band->SetOffset(0.0);
        }
        // Daily layers are named by their calendar date; totals and static rasters fall back to
        // the long name.
        if (const int day = v.layers[k].day) {
            const std::string date = CalendarDate(request.year, day);
            band->SetDescription(date.c_str());
            band->SetMetadataItem("DATE", date.c_str());
            band->SetMetadataItem("DAY_OF_YEAR", std::to_string(day).c_str());
        } else {
            band->SetDescription(d.longName.c_str());
        }
        // The float32 buffer covers the whole grid, top row first, and is written in one call per
        // band.
        if (band->RasterIO(GF_Write, 0, 0, s.pixels, s.lines, values.data(), s.pixels, s.lines,
                           GDT_Float32, 0, 0) != CE_None)
            return "cannot write '" + target + "': " + LastGdalError();
    }
    return std::nullopt;
}

std::optional<std::string> WriteGeoTiff(const ProjectSettings& s, const ExportRequest& request,
                                        const ExportVariable& v,
                                        const std::vector<uint8_t>& active) {
    EnsureGdal();
    GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDriver* cog = GetGDALDriverManager()->GetDriverByName("COG");
    // The COG driver is required only when a COG was asked for.
    if (!gtiff || (request.cog && !cog)) return std::string("GDAL has no GeoTIFF or COG driver");
    const std::string level = std::to_string(request.deflateLevel);
    // DEFLATE with the floating-point predictor, in tiles, one band after the other.
    CPLStringList options;
    options.SetNameValue("COMPRESS", request.deflateLevel > 0 ? "DEFLATE" : "NONE");
    if (request.deflateLevel > 0) {
        // Predictor 3 is the floating-point predictor for float32 bands; predictor 2 is horizontal
        // differencing, used for byte bands.
        options.SetNameValue("PREDICTOR", v.tiffType == GDT_Float32 ? "3" : "2");
        options.SetNameValue("ZLEVEL", level.c_str());
    }
    options.SetNameValue("TILED", "YES");
    // IF_SAFER lets GDAL switch to BigTIFF when the uncompressed size could pass the classic TIFF
    // limit.
    options.SetNameValue("BIGTIFF", "IF_SAFER");
    options.SetNameValue("INTERLEAVE", "BAND");
    // A cloud-optimised GeoTIFF is a copy of a finished one: the plain file is written beside
    // the target first, under a name no other file has, and removed whatever happens.
    std::string plain = request.path;
    // The loop runs at least once because plain starts equal to request.path. It counts k up until
    // the name is free, so a target out.tif gets out.tif.writing0.tif unless that file already
    // exists.
    if (request.cog) {
        std::error_code ec;
        for (int k = 0; plain == request.path || fs::exists(plain, ec); ++k)
            plain = request.path + ".writing" + std::to_string(k) + ".tif";
    }
    // The remover is declared before ds and copy, so it is destroyed after them: the datasets are
    // closed before the plain file is deleted. An empty path, used when no COG is written, leaves
    // the written file in place.
    struct RemoveAtEnd {
        std::string path;
        ~RemoveAtEnd() {
            std::error_code ec;
            if (!path.empty()) fs::remove(path, ec);
        }
    } removePlain{request.cog ? plain : ""};  // outlives the datasets declared below
    const int bands = static_cast<int>(v.layers.size());
    // There is one band per layer, all of the same type.
    GdalDataset ds(gtiff->Create(plain.c_str(), s.pixels, s.lines, bands, v.tiffType,
                                 options.List()));
    if (!ds) return "cannot create '" + plain + "': " + LastGdalError();
    // The last error is cleared here so that the CE_Failure check after the flush only sees errors
    // from filling and flushing this file.
    CPLErrorReset();
    if (auto failed = FillGeoTiff(*ds, s, request, v, active, plain)) return failed;
    // The flush writes the cached blocks now, so a write error shows up before this function
    // reports success.
    ds->FlushCache(true);
    if (CPLGetLastErrorType() == CE_Failure)
        return "cannot finish '" + plain + "': " + LastGdalError();
    // A plain GeoTIFF is complete here; the deleter closes it when ds goes out of scope.
    if (!request.cog) return std::nullopt;

    CPLStringList cogOptions;
    // The COG driver names its options differently. PREDICTOR YES lets the driver pick the
    // predictor for the band type, and LEVEL takes the role of ZLEVEL.
    cogOptions.SetNameValue("COMPRESS", request.deflateLevel > 0 ? "DEFLATE" : "NONE");
    if (request.deflateLevel > 0) {
        cogOptions.SetNameValue("PREDICTOR", "YES");
        cogOptions.SetNameValue("LEVEL", level.c_str());
    }
    // Overviews halve the grid until it fits one 256-pixel tile; a grid that small already
    // gets one, so that every exported COG has them.
    int overviews = 1;
    // For 3000 pixels, the sides 1500, 750 and 375 each add a level, and the loop stops at 187,
    // giving 4 overviews. For 300 pixels the loop never runs and 1 remains.
    for (int side = std::max(s.pixels, s.lines) / 2; side > 256; side /= 2) ++overviews;
    cogOptions.SetNameValue("BLOCKSIZE", "256");
    cogOptions.SetNameValue("OVERVIEWS", "IGNORE_EXISTING");
    cogOptions.SetNameValue("OVERVIEW_COUNT", std::to_string(overviews).c_str());
    cogOptions.SetNameValue("OVERVIEW_RESAMPLING", "AVERAGE");
    cogOptions.SetNameValue("BIGTIFF", "IF_SAFER");
    // The copy is made from the still-open plain dataset. FALSE means a non-strict copy.
    GdalDataset copy(cog->CreateCopy(request.path.c_str(), ds.get(), FALSE, cogOptions.List(),
                                     nullptr, nullptr));
    // The reason is captured before the datasets are closed, because closing can log new errors.
    // copy is closed before the check, so a failure while finishing the COG is also caught.
    const std::string reason = copy ? "" : LastGdalError();
    copy.reset();
    ds.reset();
    if (!reason.empty() || CPLGetLastErrorType() == CE_Failure)
        return "cannot write the cloud-optimised GeoTIFF '" + request.path + "': " +
               (reason.empty() ? LastGdalError() : reason);
    return std::nullopt;
}

std::optional<std::string> WriteNetcdf(const ProjectSettings& s, const ExportRequest& request,
                                       const std::vector<ExportVariable>& variables,
                                       const std::vector<uint8_t>& active) {
    // Each ExportVariable becomes one CF variable, in the same order, so index v in WriteLayer
    // refers to the same variable.
    std::vector<CfVariable> cf;
    for (const ExportVariable& v : variables) {
        CfVariable c;
        c.name = v.d.name;
        c.longName = v.d.longName;
        c.units = v.d.units;
        c.standardName = v.d.standardName;
        c.fillValue = v.fill;
        c.cellMethods = CfCellMethods(v.d);
        // A static raster becomes timed only in a total export, where its single layer stands for
        // the span of the run.
        c.timed = v.layers.front().day != 0 || request.total;
        // Only inputs get a scale_factor. An output keeps its factor inside its units string, such
        // as "0.001 kg m-2 day-1", so its stored values already match their units.
        if (v.slot < 0 && v.bandScale != 1.0) c.scaleFactor = v.bandScale;
        if (request.total)
            c.comment = "sum of the daily values of days " + std::to_string(s.startDay) + " to " +
                        std::to_string(s.endDay) + " of " + std::to_string(request.year) + " (" +
                        std::to_string(s.endDay - s.startDay + 1) + " days)";
        cf.push_back(c);
    }
    // Day d of the year starts at d days since the last day of the year before and ends a day
    // later; a run total spans its days.
    std::optional<CfTimeAxis> time;
    char units[64];
    // With the origin on 31 December of the year before, day-of-year d is the time value d. For
    // year 2001 the units read "days since 2000-12-31 00:00:00".
    std::snprintf(units, sizeof units, "days since %04d-12-31 00:00:00", request.year - 1);
    const ExportVariable* timed = nullptr;
    // The last variable with daily layers is taken. ExportOutput has already required every daily
    // variable to list the same days, so any of them would give the same axis.
    for (const ExportVariable& v : variables)
        if (v.layers.front().day != 0) timed = &v;
    if (request.total) {
        const double from = s.startDay, to = s.endDay + 1.0;
        // For days 1 to 365, the bounds are [1, 366] and the single time value is 183.5.
        time = CfTimeAxis{{(from + to) / 2}, {{from, to}}, units};
    } else if (timed) {
        time = CfTimeAxis{{}, {}, units};
        for (const Layer& layer : timed->layers) {
            time->values.push_back(layer.day);
            // Day 5 gets the value 5 and the bounds [5, 6].
            time->bounds.emplace_back(layer.day, layer.day + 1.0);
        }
    }
    // One variable is titled by its long name; several are titled by their short names joined with
    // commas.
    std::string title = variables.front().d.longName;
    if (variables.size() > 1) {
        title = "";
        for (const ExportVariable& v : variables) title += (title.empty() ? "" : ", ") + v.d.name;
    }
    CfNetcdfFile file;
    // The history names the first layer's path.
    if (auto failed = file.Create(request.path, GeoreferenceOf(s), cf, time, Wgs84Wkt(),
                                  request.deflateLevel, title,
                                  "exported by ostrel-cli from " +
                                      variables.front().layers.front().path))
        return failed;
    std::vector<float> values;
    std::string error;
    // Layers are read and written one at a time into the same buffer, so only one raster is held
    // in memory.
    for (std::size_t v = 0; v < variables.size(); ++v) {
        for (std::size_t k = 0; k < variables[v].layers.size(); ++k) {
            if (!ReadLayer(variables[v].layers[k].path, variables[v], active, values, error))
                return error;
            if (auto failed = file.WriteLayer(v, k, values)) return failed;
        }
    }
    // Close's own result, nothing or a reason, becomes the export's result.
    return file.Close();
}

// Gregorian rule: 2000 is a leap year and 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The unit and CF standard name of an input kind's values (after the band's scale).
std::pair<std::string, std::string> InputUnits(const std::string& kind, const ProjectSettings& s) {
    if (kind == "dem") return {"m", "surface_altitude"};
    if (kind == "slope" || kind == "aspect") return {"degree", ""};
    if (kind == "sand" || kind == "silt" || kind == "clay" || kind == "om") return {"percent", ""};
    if (kind == "watertable" || kind == "soildepth") return {"m", ""};
    if (kind == "soiltemp") return {"degC", "soil_temperature"};
    if (kind == "lai") return {"m2 m-2", "leaf_area_index"};
    if (kind.rfind("c-", 0) == 0 || kind == "wood" || kind == "croot" || kind == "foliage" ||
        kind == "froot")
        return {DescribeOutput(kSlotSoilCarbonFirst, s).units, ""};  // the run's pool unit
    // The remaining kinds hold class codes, which have no physical unit.
    return {"1", ""};  // class codes: land cover, mask, texture
}

// Writes the variables beside the target and renames the file into place when it is
// complete, so a failure leaves whatever was at the target untouched; refuses a target that
// is one of the rasters read. The temporary name never reaches a message.
std::optional<std::string> WriteExportFile(const ProjectSettings& s, const ExportRequest& request,
                                           const std::vector<ExportVariable>& variables,
                                           const std::vector<uint8_t>& active) {
    // Every layer the export reads is listed as protected, so CheckWriteTarget refuses a target
    // that would overwrite one of them.
    std::vector<ProtectedFile> sources;
    for (const ExportVariable& v : variables)
        for (const auto& layer : v.layers) sources.push_back({layer.path, "a raster it exports"});
    if (auto refused = CheckWriteTarget(request.path, sources)) return refused;
    TargetFile target(request.path);
    // The writers see only the temporary path. target.Commit moves it into place only after they
    // succeed.
    ExportRequest staged = request;
    staged.path = target.TemporaryPath();
    // The GeoTIFF writer takes only the first variable; ExportOutput has already refused several
    // outputs for GeoTIFF.
    auto failed = request.format == ExportFormat::GeoTiff
                      ? WriteGeoTiff(s, staged, variables.front(), active)
                      : WriteNetcdf(s, staged, variables, active);
    if (!failed) failed = target.Commit();
    // Every occurrence of the temporary path in the message is replaced by the target, so the user
    // sees only the name they gave.
    if (failed)
        for (std::size_t at; (at = failed->find(staged.path)) != std::string::npos;)
            failed->replace(at, staged.path.size(), request.path);
    return failed;
}

std::optional<ExportResult> ExportInput(const ProjectSettings& s, const ExportRequest& request,
                                        std::string& error) {
    const ImportKind* kind = FindImportKind(request.inputKind);
    if (!kind) {
        error = "unknown input kind '" + request.inputKind + "'; the kinds are " +
                ImportKindNames();
        return std::nullopt;
    }
    // The copy is needed because the field accessor takes a non-const ProjectSettings.
    ProjectSettings copy = s;
    const std::string path = PathField(kind->field(copy));
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be checked counts as missing.
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        error = "the project has no " + std::string(kind->label) +
                (path.empty() ? "" : " at '" + path + "'");
        return std::nullopt;
    }
    ExportVariable v;
    v.d.name = kind->name;
    // Hyphens become underscores, so "c-cd" is exported as "c_cd".
    for (char& c : v.d.name)
        if (c == '-') c = '_';
    v.d.longName = kind->label;
    const auto [unit, standardName] = InputUnits(kind->name, s);
    v.d.units = unit;
    v.d.standardName = standardName;
    v.d.typeCode = kind->typeCode;
    v.d.noData = kind->noData;
    v.d.daily = false;
    // Using the kind's no-data as the fill leaves pixels without data as they were stored.
    v.fill = kind->noData;
    v.layers.push_back({path, 0});
    v.bandUnit = unit;
    // A byte code of 35 is written with scale 0.1 and reads as 3.5 m2 m-2, both as the GeoTIFF
    // band scale and as the NetCDF scale_factor.
    if (std::string(kind->name) == "lai") v.bandScale = 0.1;  // stored in tenths
    v.tiffType = kind->typeCode == 0 ? GDT_Byte : GDT_Float32;
    // An input is exported as it is: its own no-data only, no mask applied.
    const std::vector<uint8_t> every(static_cast<std::size_t>(s.lines) * s.pixels, 1);
    if (auto failed = WriteExportFile(s, request, {v}, every)) {
        error = *failed;
        return std::nullopt;
    }
    // An input has no day files, so the result's day lists stay empty.
    return ExportResult{};
}

}  // namespace

// Subtracts the month lengths from the day of the year. For 2001, day 60 leaves 29 after January;
// 29 is more than February's 28, so 1 is left in March, giving 2001-03-01. In 2000, the same day
// 60 gives 2000-02-29.
std::string CalendarDate(int year, int day) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    // The loop stops at December, so any days left over stay in the December count.
    while (month < 11) {
        const int length = kDays[month] + (month == 1 && IsLeapYear(year) ? 1 : 0);
        if (day <= length) break;
        day -= length;
        ++month;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month + 1, day);
    return text;
}

std::optional<ExportResult> ExportOutput(const ProjectSettings& s, const ExportRequest& request,
                                         std::string& error) {
    const GridGeoreference grid = GeoreferenceOf(s);
    // The grid must have an extent, with x growing eastward (pixelX > 0) and rows running
    // southward (pixelY < 0).
    if (!(grid.HasExtent() && grid.pixelX > 0 && grid.pixelY < 0)) {
        error = "the project's corners do not span a north-up grid (upper-left west and north of "
                "lower-right); set ulLatitude, ulLongitude, lrLatitude, lrLongitude first";
        return std::nullopt;
    }
    if (request.deflateLevel < 0 || request.deflateLevel > 9) {
        error = "the compression level is 0..9";
        return std::nullopt;
    }
    // A named input kind takes the input path, and the slots are not used.
    if (!request.inputKind.empty()) return ExportInput(s, request, error);
    if (request.slots.empty()) {
        error = "no output to export";
        return std::nullopt;
    }
    if (request.format == ExportFormat::GeoTiff && request.slots.size() > 1) {
        error = "a GeoTIFF holds one output (a band per day); name one output, or write NetCDF "
                "(.nc) for several";
        return std::nullopt;
    }

    ExportResult result;
    std::vector<ExportVariable> variables;
    std::error_code ec;
    for (const int slot : request.slots) {
        ExportVariable v;
        v.slot = slot;
        // A total export describes the run-total file of the slot, not its daily file.
        v.d = request.total ? DescribeRunTotal(slot, s) : DescribeOutput(slot, s);
        v.fill = v.d.noData.value_or(kInactiveSoilFill);
        // Values stored as a multiple of the physical quantity carry the factor as the band's
        // scale, so that a reader that applies scale and offset shows the quantity in its unit.
        std::tie(v.bandScale, v.bandUnit) = SplitLeadingFactor(v.d.units);
        const std::string outputTemplate =
            slot >= 0 && slot < kOutputSlots ? PathField(s.outputPaths[slot]) : "";
        if (v.d.name.empty() || outputTemplate.empty()) {
            error = "the project has no file template for this output (set outputDir first)";
            return std::nullopt;
        }
        std::vector<int> days, missing;
        if (request.total) {
            if (!HasRunTotal(slot)) {
                error = "only Daily_GPP, Daily_NPP, Daily_NEP and ET have annual totals, not " +
                        v.d.name;
                return std::nullopt;
            }
            // The total's file name is derived from the output's template.
            v.layers.push_back({TotalFileName(outputTemplate), 0});
        } else if (!v.d.daily) {
            v.layers.push_back({outputTemplate, 0});
        } else {
            // Only the day files that exist become layers; absent days are recorded as missing,
            // not reported as errors.
            for (int day = request.firstDay; day <= request.lastDay; ++day) {
                const std::string path = BuildNumberedPath(outputTemplate, day);
                if (fs::is_regular_file(path, ec)) {
                    v.layers.push_back({path, day});
                    days.push_back(day);
                } else {
                    missing.push_back(day);
                }
            }
            if (v.layers.empty()) {
                error = "no day file of '" + FileNameOfPath(outputTemplate) +
                        "' exists for days " + std::to_string(request.firstDay) + ".." +
                        std::to_string(request.lastDay) +
                        " (has the run been made, or does the retention rule delete them?)";
                return std::nullopt;
            }
            // The outputs of one file share its time axis.
            if (!result.days.empty() && days != result.days) {
                error = v.d.name + " has files for other days than " + variables.front().d.name +
                        " (the retention rule); export them to separate files";
                return std::nullopt;
            }
            result.days = days;
            // Each daily variable overwrites these lists, but the check above makes the days the
            // same for all of them.
            result.missingDays = missing;
        }
        // A total or static layer has not been checked for existence yet; for a daily variable
        // this test repeats the check above.
        if (!fs::is_regular_file(v.layers.front().path, ec)) {
            error = "'" + v.layers.front().path + "' does not exist (has the run been made?)";
            return std::nullopt;
        }
        variables.push_back(std::move(v));
    }
    std::vector<uint8_t> active;
    // The mask is built only for outputs, after every variable has been checked, so a bad request
    // fails before any raster is read.
    if (!ActivePixels(s, static_cast<std::size_t>(s.lines) * s.pixels, active, error))
        return std::nullopt;

    const auto failed = WriteExportFile(s, request, variables, active);
    if (failed) {
        error = *failed;
        return std::nullopt;
    }
    return result;
}

}  // namespace ostrel
