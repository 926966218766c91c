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

CfNetcdfFile::~CfNetcdfFile() {
    if (m_ncid >= 0) nc_close(m_ncid);
}

std::optional<std::string> CfNetcdfFile::Create(const std::string& path,
                                                const GridGeoreference& grid,
                                                const CfVariable& variable,
                                                const std::optional<CfTimeAxis>& time,
                                                const std::string& history) {
    m_path = path;
    m_grid = grid;
    m_hasTime = time.has_value();
    int status = nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &m_ncid);
    if (status != NC_NOERR) {
        m_ncid = -1;
        return Reason(path, "create", status);
    }
    int timeDim = -1, latDim = -1, lonDim = -1, timeVar = -1, latVar = -1, lonVar = -1, crsVar = -1;
    const int ncid = m_ncid;
    // Every call below returns NC_NOERR or an error; the first error is reported.
    auto ok = [&](int s) { if (status == NC_NOERR) status = s; };
    if (m_hasTime) ok(nc_def_dim(ncid, "time", time->values.size(), &timeDim));
    ok(nc_def_dim(ncid, "lat", grid.lines, &latDim));
    ok(nc_def_dim(ncid, "lon", grid.pixels, &lonDim));
    if (m_hasTime) {
        ok(nc_def_var(ncid, "time", NC_DOUBLE, 1, &timeDim, &timeVar));
        ok(PutText(ncid, timeVar, "standard_name", "time"));
        ok(PutText(ncid, timeVar, "long_name", "time"));
        ok(PutText(ncid, timeVar, "units", time->units));
        ok(PutText(ncid, timeVar, "calendar", "standard"));
        ok(PutText(ncid, timeVar, "axis", "T"));
    }
    ok(nc_def_var(ncid, "lat", NC_DOUBLE, 1, &latDim, &latVar));
    ok(PutText(ncid, latVar, "standard_name", "latitude"));
    ok(PutText(ncid, latVar, "long_name", "latitude"));
    ok(PutText(ncid, latVar, "units", "degrees_north"));
    ok(PutText(ncid, latVar, "axis", "Y"));
    ok(nc_def_var(ncid, "lon", NC_DOUBLE, 1, &lonDim, &lonVar));
    ok(PutText(ncid, lonVar, "standard_name", "longitude"));
    ok(PutText(ncid, lonVar, "long_name", "longitude"));
    ok(PutText(ncid, lonVar, "units", "degrees_east"));
    ok(PutText(ncid, lonVar, "axis", "X"));
    ok(nc_def_var(ncid, "crs", NC_INT, 0, nullptr, &crsVar));
    ok(PutText(ncid, crsVar, "grid_mapping_name", "latitude_longitude"));
    const double semiMajor = 6378137.0, inverseFlattening = 298.257223563, meridian = 0.0;
    ok(nc_put_att_double(ncid, crsVar, "semi_major_axis", NC_DOUBLE, 1, &semiMajor));
    ok(nc_put_att_double(ncid, crsVar, "inverse_flattening", NC_DOUBLE, 1, &inverseFlattening));
    ok(nc_put_att_double(ncid, crsVar, "longitude_of_prime_meridian", NC_DOUBLE, 1, &meridian));
    ok(PutText(ncid, crsVar, "crs_wkt", kWgs84EsriWkt));

    int dims[3];
    int rank = 0;
    if (m_hasTime) dims[rank++] = timeDim;
    dims[rank++] = latDim;
    dims[rank++] = lonDim;
    ok(nc_def_var(ncid, variable.name.c_str(), NC_FLOAT, rank, dims, &m_varid));
    if (status == NC_NOERR) {
        // One chunk per layer, compressed: a day is read or written whole.
        size_t chunks[3];
        int c = 0;
        if (m_hasTime) chunks[c++] = 1;
        chunks[c++] = static_cast<size_t>(grid.lines);
        chunks[c++] = static_cast<size_t>(grid.pixels);
        ok(nc_def_var_chunking(ncid, m_varid, NC_CHUNKED, chunks));
        ok(nc_def_var_deflate(ncid, m_varid, 1, 1, 4));
    }
    if (variable.fillValue) {
        const float fill = static_cast<float>(*variable.fillValue);
        ok(nc_put_att_float(ncid, m_varid, "_FillValue", NC_FLOAT, 1, &fill));
        ok(nc_put_att_float(ncid, m_varid, "missing_value", NC_FLOAT, 1, &fill));
    }
    ok(PutText(ncid, m_varid, "long_name", variable.longName));
    ok(PutText(ncid, m_varid, "units", variable.units));
    ok(PutText(ncid, m_varid, "grid_mapping", "crs"));
    if (!variable.cellMethods.empty()) ok(PutText(ncid, m_varid, "cell_methods", variable.cellMethods));
    if (!variable.comment.empty()) ok(PutText(ncid, m_varid, "comment", variable.comment));
    ok(PutText(ncid, NC_GLOBAL, "Conventions", "CF-1.8"));
    ok(PutText(ncid, NC_GLOBAL, "title", variable.longName));
    ok(PutText(ncid, NC_GLOBAL, "source", "Ostrel, KOVA-Selvage V2.0."));
    ok(PutText(ncid, NC_GLOBAL, "history", history));
    ok(nc_enddef(ncid));
    if (status != NC_NOERR) return Reason(path, "define", status);

    // Coordinates of the pixel centres: latitudes from the top line down.
    std::vector<double> lat(grid.lines), lon(grid.pixels);
    for (int i = 0; i < grid.lines; ++i) lat[i] = grid.originY + grid.pixelY * (i + 0.5);
    for (int j = 0; j < grid.pixels; ++j) lon[j] = grid.originX + grid.pixelX * (j + 0.5);
    ok(nc_put_var_double(ncid, latVar, lat.data()));
    ok(nc_put_var_double(ncid, lonVar, lon.data()));
    if (m_hasTime) ok(nc_put_var_double(ncid, timeVar, time->values.data()));
    if (status != NC_NOERR) return Reason(path, "coordinates", status);
    return std::nullopt;
}

std::optional<std::string> CfNetcdfFile::WriteLayer(std::size_t k, const std::vector<float>& values) {
    size_t start[3] = {0, 0, 0}, count[3];
    int c = 0;
    if (m_hasTime) {
        start[c] = k;
        count[c++] = 1;
    }
    count[c++] = static_cast<size_t>(m_grid.lines);
    count[c++] = static_cast<size_t>(m_grid.pixels);
    const int status = nc_put_vara_float(m_ncid, m_varid, start, count, values.data());
    if (status != NC_NOERR) return Reason(m_path, "values", status);
    return std::nullopt;
}

std::optional<std::string> CfNetcdfFile::Close() {
    if (m_ncid < 0) return std::nullopt;
    const int status = nc_close(m_ncid);
    m_ncid = -1;
    if (status != NC_NOERR) return Reason(m_path, "close", status);
    return std::nullopt;
}

}  // namespace ostrel
