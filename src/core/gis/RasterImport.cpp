/*
 * Converts one band of any raster GDAL can open into a headerless byte or float32 file on the
 * project's grid. ImportRaster opens the source and checks whether it already lies on the grid. If
 * it does, it reads the band directly; otherwise it warps that band onto the grid in memory
 * through WarpOntoGrid and reads the result. Each value is then scaled and offset, replaced by the
 * kind's no-data value when it is NaN or the source's no-data, rounded for byte kinds where needed
 * and checked with Fits. Only then is the buffer written through a temporary file that TargetFile
 * commits. DescribeMissingNetcdfVariable replaces GDAL's vague open failure for a NetCDF variable
 * with the list of variables the file actually holds.
 */
#include "gis/RasterImport.h"

#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "gis/GdalSession.h"
#include "project/Georeference.h"
#include "project/TargetFile.h"

namespace ostrel {

namespace {

// Deleter that closes GDAL datasets when their unique_ptr goes out of scope, so every early return
// in the error paths releases them.
struct DatasetCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// Ten significant digits, for messages: 1e8 prints as "100000000" and 256 as "256".
std::string Num(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// Every digit of a double: the warp's extent is the project's to the last bit.
std::string Exact(double v) {
    // Seventeen significant digits round-trip any double, so gdalwarp parses back exactly the same
    // bits.
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The source's grid in the words the refusal uses.
std::string DescribeSource(GDALDataset& ds, const double* gt, bool hasTransform) {
    // Lines (Y size) come before pixels (X size), the same order the project uses.
    std::string text = std::to_string(ds.GetRasterYSize()) + " lines x " +
                       std::to_string(ds.GetRasterXSize()) + " pixels";
    if (hasTransform) {
        char buffer[200];
        std::snprintf(buffer, sizeof buffer,
                      ", upper-left corner (x %.6f, y %.6f), pixel size %.9g x %.9g", gt[0],
                      gt[3], gt[1], gt[5]);
        text += buffer;
    } else {
        text += ", no georeference";
    }
    // The name may be null even when a spatial reference exists, so both are checked.
    const OGRSpatialReference* srs = ds.GetSpatialRef();
    text += srs && srs->GetName() ? std::string(", ") + srs->GetName() : ", no coordinate system";
    return text;
}

bool IsWgs84(const OGRSpatialReference* srs) {
    if (!srs) return true;  // no coordinate system: the grid decides
    OGRSpatialReference wgs84;
    // A projected system fails IsGeographic even when its datum is WGS 84, so only geographic
    // lon/lat on the WGS 84 datum counts as the project's system.
    wgs84.importFromEPSG(4326);
    return srs->IsGeographic() && srs->IsSameGeogCS(&wgs84);
}

// Same size, corners within a hundredth of a pixel and pixel sizes close enough that the
// last column and line drift by less than that.
bool OnGrid(GDALDataset& ds, const double* gt, bool hasTransform, const GridGeoreference& grid) {
    // The size must match exactly; no tolerance applies to lines or pixels.
    if (ds.GetRasterXSize() != grid.pixels || ds.GetRasterYSize() != grid.lines) return false;
    // Without a transform only the size can be compared, so source pixel (i, j) is taken as grid
    // pixel (i, j).
    if (!hasTransform) return true;
    // Rotation or shear terms must be exactly zero.
    if (gt[2] != 0.0 || gt[4] != 0.0) return false;
    // Example: with pixelX 0.01 the tolerance is 0.0001. Over 1000 pixels, a pixel-size difference
    // of 1e-7 drifts by 1e-4 and passes, while 2e-7 fails.
    const double tx = std::fabs(grid.pixelX) * 0.01, ty = std::fabs(grid.pixelY) * 0.01;
    return std::fabs(gt[0] - grid.originX) <= tx && std::fabs(gt[3] - grid.originY) <= ty &&
           std::fabs(gt[1] - grid.pixelX) * grid.pixels <= tx &&
           std::fabs(gt[5] - grid.pixelY) * grid.lines <= ty;
}

// Nearest, and also None, map to gdalwarp's "near". In practice only Nearest, Average or Mode
// reach the warp.
const char* MethodName(Resampling r) {
    switch (r) {
    case Resampling::Average: return "average";
    case Resampling::Mode: return "mode";
    default: return "near";
    }
}

// Warps one band of the source onto the project's grid, as doubles with NaN where the source
// has no data or does not reach.
DatasetPtr WarpOntoGrid(GDALDataset& source, int band, const GridGeoreference& grid,
                        Resampling method, std::string& error) {
    // One band first (the warper takes every band).
    std::vector<std::string> translateArgs = {"-of", "VRT", "-b", std::to_string(band)};
    // GDAL's option parsers take a null-terminated argv. The pointers point into translateArgs,
    // which must outlive GDALTranslateOptionsNew.
    std::vector<char*> targv;
    for (auto& a : translateArgs) targv.push_back(a.data());
    targv.push_back(nullptr);
    GDALTranslateOptions* topts = GDALTranslateOptionsNew(targv.data(), nullptr);
    // An empty output name with the VRT driver gives a virtual dataset that references the chosen
    // band without copying its pixels.
    DatasetPtr single(GDALDataset::FromHandle(
        GDALTranslate("", GDALDataset::ToHandle(&source), topts, nullptr)));
    // The options are freed whether or not the translate succeeded.
    GDALTranslateOptionsFree(topts);
    if (!single) {
        error = "cannot select band " + std::to_string(band) + ": " + LastGdalError();
        return nullptr;
    }
    // Example: originY 50, pixelY -0.01 and 100 lines give south 49. This relies on the north-up
    // check the caller made before warping.
    const double west = grid.originX, north = grid.originY;
    const double east = west + grid.pixelX * grid.pixels, south = north + grid.pixelY * grid.lines;
    // -te and -ts together force the output pixels to the grid's exact size and position. Float64
    // keeps full precision until scaling, and NaN marks every pixel the source does not reach,
    // which the caller counts as no-data.
    std::vector<std::string> args = {"-of", "MEM", "-t_srs", "EPSG:4326",
                                     "-te", Exact(west), Exact(south), Exact(east), Exact(north),
                                     "-ts", std::to_string(grid.pixels), std::to_string(grid.lines),
                                     "-r", MethodName(method), "-ot", "Float64",
                                     "-dstnodata", "nan"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(argv.data(), nullptr);
    GDALDatasetH handle = GDALDataset::ToHandle(single.get());
    int usageError = 0;
    // The MEM driver keeps the warped raster in memory; its single band is band 1.
    DatasetPtr warped(GDALDataset::FromHandle(GDALWarp("", nullptr, 1, &handle, options, &usageError)));
    GDALWarpAppOptionsFree(options);
    if (!warped) error = "cannot resample onto the project's grid: " + LastGdalError();
    return warped;
}

// Type code 0 is a byte: 255 passes, 255.5 and 256 fail. Any other code is checked as float32,
// where NaN and infinities fail the comparison.
bool Fits(double v, int typeCode) {
    if (typeCode == 0) return v == std::floor(v) && v >= 0.0 && v <= 255.0;
    return std::fabs(v) <= FLT_MAX;
}

const char* TypeText(int typeCode) {
    return typeCode == 0 ? "unsigned 8-bit integer: whole numbers 0..255"
                         : "32-bit float: finite values up to 3.4e38";
}

}  // namespace

// For "NETCDF:file:variable" that GDAL cannot open while the file itself opens: the reason
// is the variable, not the file (GDAL says "No such file or directory" either way).
std::optional<std::string> DescribeMissingNetcdfVariable(const std::string& source) {
    // rfind starting at position 0 is a prefix test.
    if (source.rfind("NETCDF:", 0) != 0) return std::nullopt;
    const std::size_t colon = source.rfind(':');
    // The prefix is seven characters, so a last colon at index 7 or earlier leaves no file name
    // before the variable.
    if (colon <= 7) return std::nullopt;
    std::string file = source.substr(7, colon - 7);
    const std::string variable = source.substr(colon + 1);
    // GDAL accepts a quoted file name inside the NETCDF: syntax, so the quotes are stripped before
    // the file test.
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
        file = file.substr(1, file.size() - 2);
    std::error_code ec;
    // When the file itself is missing, this returns nothing and the caller's general open message
    // applies.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    DatasetPtr whole(GDALDataset::Open(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!whole) return std::nullopt;
    std::string names;
    // SUBDATASETS holds pairs of _NAME and _DESC entries. Only the names are used, and the
    // variable is the text after their last colon.
    char** sub = whole->GetMetadata("SUBDATASETS");
    for (int i = 0; sub && sub[i]; ++i) {
        const std::string entry = sub[i];
        if (entry.find("_NAME=") == std::string::npos) continue;
        const std::string name = entry.substr(entry.rfind(':') + 1);
        // Cell bounds (time_bnds, lat_bnds, ...) describe the axes; they are no raster to import.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "_bnds") == 0) continue;
        names += (names.empty() ? "" : ", ") + name;
    }
    // A file with a single variable lists no subdatasets; its first band then carries the
    // variable's name.
    if (names.empty() && whole->GetRasterCount() > 0) {
        const char* only = whole->GetRasterBand(1)->GetMetadataItem("NETCDF_VARNAME");
        names = only ? only : "one raster without a name";
    }
    return "'" + file + "' holds no variable '" + variable + "'; its variables: " +
           (names.empty() ? "none" : names);
}

// Bounds of a source that is resampled: its pixels per grid pixel, and a count allowed
// whatever the grid (a 10000 x 10000 raster).
constexpr double kMaxSourcePixelsPerCell = 256.0;
// Example: a 100 x 100 grid allows max(2.56e6, 1e8) = 1e8 source pixels, and a 1000 x 1000 grid
// allows 2.56e8.
constexpr double kMaxSourcePixelsAlways = 1.0e8;

std::optional<Resampling> ParseResampling(const std::string& text) {
    if (text == "nearest") return Resampling::Nearest;
    if (text == "average") return Resampling::Average;
    if (text == "mode") return Resampling::Mode;
    return std::nullopt;
}

std::optional<ImportResult> ImportRaster(const ProjectSettings& settings, const ImportKind& kind,
                                         const ImportRequest& request, std::string& error) {
    // GDAL must be initialised before any dataset is opened.
    EnsureGdal();
    const GridGeoreference grid = GeoreferenceOf(settings);
    if (settings.lines < 1 || settings.pixels < 1) {
        error = "the project has no grid (lines and pixels must be at least 1)";
        return std::nullopt;
    }
    // Clears any earlier GDAL error, so LastGdalError reports this open only.
    CPLErrorReset();
    DatasetPtr source(GDALDataset::Open(request.source.c_str(),
                                        GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR));
    if (!source) {
        if (auto variable = DescribeMissingNetcdfVariable(request.source)) {
            error = *variable;
            return std::nullopt;
        }
        const std::string why = LastGdalError();
        error = "cannot open '" + request.source + "' as a raster: " +
                (why.empty() ? "no such file, or no GDAL driver reads it" : why);
        return std::nullopt;
    }
    // A container such as a multi-variable NetCDF opens without bands and lists its variables as
    // subdatasets. CPLParseNameValue takes the value of the first entry as the example to suggest.
    if (source->GetRasterCount() < 1) {
        char** sub = source->GetMetadata("SUBDATASETS");
        error = "'" + request.source + "' holds no raster band of its own";
        if (sub && sub[0]) error += "; name one of its variables, e.g. " +
                                    std::string(CPLParseNameValue(sub[0], nullptr));
        return std::nullopt;
    }
    // Bands are 1-based.
    if (request.band < 1 || request.band > source->GetRasterCount()) {
        error = "'" + request.source + "' has " + std::to_string(source->GetRasterCount()) +
                " band(s); band " + std::to_string(request.band) + " does not exist";
        return std::nullopt;
    }

    // These defaults are ignored unless hasTransform is true.
    double gt[6] = {0, 1, 0, 0, 0, 1};
    const bool hasTransform = source->GetGeoTransform(gt) == CE_None;
    // Warping needs pixelX > 0 and pixelY < 0; WarpOntoGrid's corner arithmetic takes that for
    // granted.
    const bool northUp = grid.HasExtent() && grid.pixelX > 0 && grid.pixelY < 0;
    DatasetPtr warped;
    GDALRasterBand* band = nullptr;
    bool sourceNoDataKnown = false;
    double sourceNoData = 0.0;
    // A source without a coordinate system counts as WGS 84. A source with a transform can only
    // match a project that has an extent.
    const bool onGrid = IsWgs84(source->GetSpatialRef()) && (!hasTransform || grid.HasExtent()) &&
                        OnGrid(*source, gt, hasTransform, grid);
    // A raster already on the grid is copied value for value, whatever method was asked for.
    if (request.resampling == Resampling::None || onGrid) {
        if (!onGrid) {
            error = "'" + request.source + "' is on another grid than the project.\n  the raster:  " +
                    DescribeSource(*source, gt, hasTransform) + "\n  the project: " +
                    grid.Describe() + ", WGS 84\n" +
                    "Warp it onto the project's grid with --resample nearest|average|mode.";
            return std::nullopt;
        }
        // On the grid the source band is read as is, so its own no-data value must be looked up. A
        // warped band marks no-data as NaN instead.
        band = source->GetRasterBand(request.band);
        int has = 0;
        sourceNoData = band->GetNoDataValue(&has);
        sourceNoDataKnown = has != 0;
    } else {
        if (!northUp) {
            error = "the project's corners do not span a north-up grid (upper-left west and north "
                    "of lower-right); set ulLatitude, ulLongitude, lrLatitude, lrLongitude first";
            return std::nullopt;
        }
        // Warping needs both a coordinate system and a transform.
        if (!source->GetSpatialRef() || !hasTransform) {
            error = "'" + request.source + "' has no " +
                    std::string(hasTransform ? "coordinate system" : "georeference") +
                    ", so it cannot be resampled onto the project's grid";
            return std::nullopt;
        }
        // A source far finer than the grid would be read whole for a few thousand pixels:
        // refused before any reading, with the limit named.
        const double sourcePixels =
            static_cast<double>(source->GetRasterXSize()) * source->GetRasterYSize();
        const double limit = std::max(kMaxSourcePixelsPerCell * settings.lines * settings.pixels,
                                      kMaxSourcePixelsAlways);
        if (sourcePixels > limit) {
            error = "'" + request.source + "' holds " + std::to_string(source->GetRasterXSize()) +
                    " x " + std::to_string(source->GetRasterYSize()) +
                    " pixels; resampling reads at most " + Num(limit) + " pixels for this " +
                    "grid (" + Num(kMaxSourcePixelsPerCell) + " per grid pixel, at least " +
                    Num(kMaxSourcePixelsAlways) + "); cut or reduce it first, e.g. with " +
                    "gdal_translate -projwin or -outsize";
            return std::nullopt;
        }
        // Band 1 of the result, because the translate step kept only the requested band.
        warped = WarpOntoGrid(*source, request.band, grid, request.resampling, error);
        if (!warped) return std::nullopt;
        band = warped->GetRasterBand(1);
    }

    // size_t arithmetic, so lines x pixels cannot overflow int.
    const std::size_t cells = static_cast<std::size_t>(settings.lines) * settings.pixels;
    std::vector<double> values(cells);
    // Reads the whole grid as doubles, whatever the source type. Off the grid, this branch is
    // reached only after warping, so the window always matches the band's size.
    if (band->RasterIO(GF_Read, 0, 0, settings.pixels, settings.lines, values.data(),
                       settings.pixels, settings.lines, GDT_Float64, 0, 0) != CE_None) {
        error = "cannot read '" + request.source + "': " + LastGdalError();
        return std::nullopt;
    }

    ImportResult result;
    // A byte kind takes whole values: an average of codes or a scaled value is rounded to the
    // nearest one (and counted); a value a plain copy gives must already be whole.
    const bool rounds = kind.typeCode == 0 && (request.resampling == Resampling::Average ||
                                               request.scale != 1.0 || request.offset != 0.0);
    std::vector<uint8_t> bytes;
    std::vector<float> floats;
    if (kind.typeCode == 0) bytes.resize(cells); else floats.resize(cells);
    for (std::size_t c = 0; c < cells; ++c) {
        double v = values[c];
        // The source's no-data value is compared before scaling, in source units.
        const bool noData = std::isnan(v) || (sourceNoDataKnown && v == sourceNoData);
        if (!noData) {
            // Example: scale 10 makes LAI 2.37 into 23.7; a byte kind rounds it to 24.
            v = v * request.scale + request.offset;
            if (rounds && v != std::round(v)) {
                v = std::round(v);
                ++result.roundedPixels;
            }
        }
        // The kind's no-data value is written without a Fits check.
        if (noData) {
            v = kind.noData;
            ++result.noDataPixels;
        } else if (!Fits(v, kind.typeCode)) {
            error = "the value " + Num(v) + " at line " + std::to_string(c / settings.pixels + 1) +
                    ", pixel " + std::to_string(c % settings.pixels + 1) + " of '" +
                    request.source + "' does not fit the " + kind.label + " (" +
                    TypeText(kind.typeCode) + "); nothing was written";
            return std::nullopt;
        }
        if (kind.typeCode == 0) bytes[c] = static_cast<uint8_t>(v);
        else floats[c] = static_cast<float>(v);
    }

    // A source that gives only no-data is refused rather than written as an empty raster.
    if (result.noDataPixels == static_cast<long long>(cells)) {
        error = "'" + request.source + "' holds no value on the project's grid (every pixel " +
                "would be no-data: it does not cover the grid, or holds only no-data there); " +
                "nothing was written";
        return std::nullopt;
    }
    // The destination is checked only after every value has converted, so a failed conversion
    // leaves any existing file untouched.
    if (auto refused = CheckWriteTarget(request.destination)) {
        error = *refused;
        return std::nullopt;
    }
    // Data goes to the temporary path first; Commit moves it into place.
    TargetFile target(request.destination);
    const std::string_view content =
        kind.typeCode == 0
            ? std::string_view(reinterpret_cast<const char*>(bytes.data()), cells)
            : std::string_view(reinterpret_cast<const char*>(floats.data()), cells * sizeof(float));
    // Cells in row-major order: one byte each, or float32 in the machine's byte order.
    if (auto failed = WriteWholeFile(target.TemporaryPath(), content)) {
        error = "cannot write '" + request.destination + "': " + *failed;
        return std::nullopt;
    }
    if (auto failed = target.Commit()) {
        error = *failed;
        return std::nullopt;
    }
    return result;
}

}  // namespace ostrel
