/*
 * Writes a CF-convention NetCDF-4 file for a georeferenced grid. Create defines the dimensions,
 * the coordinate variables with their bounds, a crs variable and one float variable per
 * CfVariable, then ends define mode and writes the coordinates. WriteLayer then stores one lat x
 * lon layer of a variable, at a time index when that variable is timed. Close closes the file, and
 * the destructor closes it if Close never ran. m_varids and m_timed are parallel vectors indexed
 * by each variable's position in the list given to Create, so WriteLayer's v refers to that list.
 */
#include "gis/CfNetcdf.h"

#include <netcdf.h>

#include <cstring>

#include "project/Georeference.h"

namespace ostrel {

namespace {

std::string Reason(const std::string& path, const char* what, int status) {
    return "cannot write the NetCDF file '" + path + "' (" + what + "): " + nc_strerror(status);
}

int PutText(int ncid, int varid, const char* name, const std::string& value) {
    return nc_put_att_text(ncid, varid, name, value.size(), value.c_str());
}

}  // namespace

// Closes a file that is still open, without reporting errors.
CfNetcdfFile::~CfNetcdfFile() {
    if (m_ncid >= 0) nc_close(m_ncid);
}

std::optional<std::string> CfNetcdfFile::Create(const std::string& path,
                                                const GridGeoreference& grid,
                                                const std::vector<CfVariable>& variables,
                                                const std::optional<CfTimeAxis>& time,
                                                const std::string& crsWkt, int deflateLevel,
                                                const std::string& title,
                                                const std::string& history) {
    m_path = path;
    m_grid = grid;
    // NC_CLOBBER replaces an existing file. NC_NETCDF4 is needed for the chunking and deflate
    // settings below.
    int status = nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &m_ncid);
    if (status != NC_NOERR) {
        // Setting -1 keeps Close and the destructor from closing an id that was never opened.
        m_ncid = -1;
        return Reason(path, "create", status);
    }
    const bool hasTime = time.has_value();
    int timeDim = -1, latDim = -1, lonDim = -1, boundsDim = -1;
    int timeVar = -1, timeBoundsVar = -1, latVar = -1, lonVar = -1, latBoundsVar = -1,
        lonBoundsVar = -1, crsVar = -1;
    const int ncid = m_ncid;
    // Every call below returns NC_NOERR or an error; the first error is reported.
    auto ok = [&](int s) { if (status == NC_NOERR) status = s; };
    // Unlimited, so that files of consecutive day ranges concatenate along time (ncrcat).
    if (hasTime) ok(nc_def_dim(ncid, "time", NC_UNLIMITED, &timeDim));
    ok(nc_def_dim(ncid, "lat", grid.lines, &latDim));
    ok(nc_def_dim(ncid, "lon", grid.pixels, &lonDim));
    // nv has length 2 and holds each bound's lower and upper edge.
    ok(nc_def_dim(ncid, "nv", 2, &boundsDim));
    if (hasTime) {
        ok(nc_def_var(ncid, "time", NC_DOUBLE, 1, &timeDim, &timeVar));
        ok(PutText(ncid, timeVar, "standard_name", "time"));
        ok(PutText(ncid, timeVar, "long_name", "time"));
        ok(PutText(ncid, timeVar, "units", time->units));
        ok(PutText(ncid, timeVar, "calendar", "standard"));
        ok(PutText(ncid, timeVar, "axis", "T"));
        ok(PutText(ncid, timeVar, "bounds", "time_bnds"));
        const int dims[2] = {timeDim, boundsDim};
        ok(nc_def_var(ncid, "time_bnds", NC_DOUBLE, 2, dims, &timeBoundsVar));
    }
    ok(nc_def_var(ncid, "lat", NC_DOUBLE, 1, &latDim, &latVar));
    ok(PutText(ncid, latVar, "standard_name", "latitude"));
    ok(PutText(ncid, latVar, "long_name", "latitude"));
    ok(PutText(ncid, latVar, "units", "degrees_north"));
    ok(PutText(ncid, latVar, "axis", "Y"));
    ok(PutText(ncid, latVar, "bounds", "lat_bnds"));
    ok(nc_def_var(ncid, "lon", NC_DOUBLE, 1, &lonDim, &lonVar));
    ok(PutText(ncid, lonVar, "standard_name", "longitude"));
    ok(PutText(ncid, lonVar, "long_name", "longitude"));
    ok(PutText(ncid, lonVar, "units", "degrees_east"));
    ok(PutText(ncid, lonVar, "axis", "X"));
    ok(PutText(ncid, lonVar, "bounds", "lon_bnds"));
    const int latBoundsDims[2] = {latDim, boundsDim}, lonBoundsDims[2] = {lonDim, boundsDim};
    ok(nc_def_var(ncid, "lat_bnds", NC_DOUBLE, 2, latBoundsDims, &latBoundsVar));
    ok(nc_def_var(ncid, "lon_bnds", NC_DOUBLE, 2, lonBoundsDims, &lonBoundsVar));
    // A scalar variable that only carries attributes; each data variable points to it through
    // grid_mapping.
    ok(nc_def_var(ncid, "crs", NC_INT, 0, nullptr, &crsVar));
    ok(PutText(ncid, crsVar, "grid_mapping_name", "latitude_longitude"));
    const double semiMajor = 6378137.0, inverseFlattening = 298.257223563, meridian = 0.0;
    ok(nc_put_att_double(ncid, crsVar, "semi_major_axis", NC_DOUBLE, 1, &semiMajor));
    ok(nc_put_att_double(ncid, crsVar, "inverse_flattening", NC_DOUBLE, 1, &inverseFlattening));
    ok(nc_put_att_double(ncid, crsVar, "longitude_of_prime_meridian", NC_DOUBLE, 1, &meridian));
    ok(PutText(ncid, crsVar, "crs_wkt", crsWkt));
    ok(PutText(ncid, crsVar, "spatial_ref", crsWkt));  // the attribute GDAL reads first

    for (const CfVariable& variable : variables) {
        // A variable is given a time dimension only if it asks for one and the file has a time
        // axis; otherwise it is lat x lon.
        const bool timed = hasTime && variable.timed;
        int dims[3];
        int rank = 0;
        if (timed) dims[rank++] = timeDim;
        dims[rank++] = latDim;
        dims[rank++] = lonDim;
        int varid = -1;
        ok(nc_def_var(ncid, variable.name.c_str(), NC_FLOAT, rank, dims, &varid));
        // The id is recorded before the failure check, so m_varids and m_timed stay one entry per
        // defined variable.
        m_varids.push_back(varid);
        m_timed.push_back(timed);
        if (status != NC_NOERR) break;
        // One chunk per layer: a day is read or written whole.
        size_t chunks[3];
        int c = 0;
        if (timed) chunks[c++] = 1;
        chunks[c++] = static_cast<size_t>(grid.lines);
        chunks[c++] = static_cast<size_t>(grid.pixels);
        ok(nc_def_var_chunking(ncid, varid, NC_CHUNKED, chunks));
        // Shuffle and deflate are both switched on at the given level; a level of 0 or less leaves
        // the variable uncompressed.
        if (deflateLevel > 0) ok(nc_def_var_deflate(ncid, varid, 1, 1, deflateLevel));
        // Each layer is one chunk, written whole, once, and a file is kept only when every
        // layer is written: a chunk needs no fill values written first, and holding it in the
        // library's chunk cache would only copy it once more on its way to the file.
        ok(nc_def_var_fill(ncid, varid, NC_NOFILL, nullptr));
        ok(nc_set_var_chunk_cache(ncid, varid, 0, 0, 0.0f));
        if (variable.fillValue) {
            const float fill = static_cast<float>(*variable.fillValue);
            // _FillValue and missing_value carry the same value.
            ok(nc_put_att_float(ncid, varid, "_FillValue", NC_FLOAT, 1, &fill));
            ok(nc_put_att_float(ncid, varid, "missing_value", NC_FLOAT, 1, &fill));
        }
        if (variable.scaleFactor) {
            const float scale = static_cast<float>(*variable.scaleFactor), offset = 0.0f;
            ok(nc_put_att_float(ncid, varid, "scale_factor", NC_FLOAT, 1, &scale));
            // An add_offset of 0 means readers unpack a value as stored x scale_factor.
            ok(nc_put_att_float(ncid, varid, "add_offset", NC_FLOAT, 1, &offset));
        }
        if (!variable.standardName.empty())
            ok(PutText(ncid, varid, "standard_name", variable.standardName));
        ok(PutText(ncid, varid, "long_name", variable.longName));
        ok(PutText(ncid, varid, "units", variable.units));
        ok(PutText(ncid, varid, "grid_mapping", "crs"));
        // cell_methods is written only for timed variables.
        if (timed && !variable.cellMethods.empty())
            ok(PutText(ncid, varid, "cell_methods", variable.cellMethods));
        if (!variable.comment.empty()) ok(PutText(ncid, varid, "comment", variable.comment));
    }
    ok(PutText(ncid, NC_GLOBAL, "Conventions", "CF-1.8"));
    ok(PutText(ncid, NC_GLOBAL, "title", title));
    ok(PutText(ncid, NC_GLOBAL, "source", "Ostrel, KOVA-Selvage V2.0."));
    ok(PutText(ncid, NC_GLOBAL, "history", history));
    ok(PutText(ncid, NC_GLOBAL, "comment",
               "The project's corner coordinates are the outer edges of the outer pixels: "
               "lat_bnds and lon_bnds hold each pixel's edges, lat and lon its centre."));
    ok(nc_enddef(ncid));
    // Any error since nc_create, including one in the variable loop, is reported here as a define
    // failure.
    if (status != NC_NOERR) return Reason(path, "define", status);

    // Coordinates of the pixel centres and their edges: latitudes from the top line down.
    std::vector<double> lat(grid.lines), lon(grid.pixels);
    std::vector<double> latBounds(2 * grid.lines), lonBounds(2 * grid.pixels);
    for (int i = 0; i < grid.lines; ++i) {
        // Centres sit at i + 0.5 and edges at i and i + 1. Example: originY 50 and pixelY -0.5
        // give a first centre of 49.75 with edges 50 and 49.5.
        lat[i] = grid.originY + grid.pixelY * (i + 0.5);
        latBounds[2 * i] = grid.originY + grid.pixelY * i;
        latBounds[2 * i + 1] = grid.originY + grid.pixelY * (i + 1);
    }
    for (int j = 0; j < grid.pixels; ++j) {
        lon[j] = grid.originX + grid.pixelX * (j + 0.5);
        lonBounds[2 * j] = grid.originX + grid.pixelX * j;
        lonBounds[2 * j + 1] = grid.originX + grid.pixelX * (j + 1);
    }
    ok(nc_put_var_double(ncid, latVar, lat.data()));
    ok(nc_put_var_double(ncid, lonVar, lon.data()));
    ok(nc_put_var_double(ncid, latBoundsVar, latBounds.data()));
    ok(nc_put_var_double(ncid, lonBoundsVar, lonBounds.data()));
    if (hasTime && !time->values.empty()) {
        const size_t start[2] = {0, 0}, count[2] = {time->values.size(), 2};
        // time is one-dimensional, so only the first start and count entries apply to it.
        ok(nc_put_vara_double(ncid, timeVar, start, count, time->values.data()));
        std::vector<double> bounds;
        for (const auto& [from, to] : time->bounds) {
            bounds.push_back(from);
            bounds.push_back(to);
        }
        // count[0] x 2 doubles are read from bounds, so time->bounds must hold at least as many
        // pairs as time->values has entries.
        ok(nc_put_vara_double(ncid, timeBoundsVar, start, count, bounds.data()));
    }
    // On this error the file stays open, and the destructor closes it.
    if (status != NC_NOERR) return Reason(path, "coordinates", status);
    return std::nullopt;
}

std::optional<std::string> CfNetcdfFile::WriteLayer(std::size_t v, std::size_t k,
                                                    const std::vector<float>& values) {
    size_t start[3] = {0, 0, 0}, count[3];
    int c = 0;
    // For a timed variable, the layer goes to time index k; writing past the current length
    // extends the unlimited time dimension. An untimed variable ignores k.
    if (m_timed[v]) {
        start[c] = k;
        count[c++] = 1;
    }
    count[c++] = static_cast<size_t>(m_grid.lines);
    count[c++] = static_cast<size_t>(m_grid.pixels);
    // values must hold lines x pixels floats, top line first.
    const int status = nc_put_vara_float(m_ncid, m_varids[v], start, count, values.data());
    if (status != NC_NOERR) return Reason(m_path, "values", status);
    return std::nullopt;
}

std::optional<std::string> CfNetcdfFile::Close() {
    if (m_ncid < 0) return std::nullopt;
    const int status = nc_close(m_ncid);
    // The id is cleared before the status check, so a failed close is not retried by a second
    // Close or by the destructor.
    m_ncid = -1;
    if (status != NC_NOERR) return Reason(m_path, "close", status);
    return std::nullopt;
}

}  // namespace ostrel
