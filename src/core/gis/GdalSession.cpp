#include "gis/GdalSession.h"

#include <cpl_error.h>
#include <gdal.h>

#include <mutex>

namespace ostrel {

namespace {

// GDAL keeps the last error per thread; its default handler would print it as well.
void QuietHandler(CPLErr, CPLErrorNum, const char*) {}

}  // namespace

void EnsureGdal() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        CPLSetErrorHandler(QuietHandler);
    });
}

std::string LastGdalError() {
    const char* message = CPLGetLastErrorMsg();
    return message ? message : "";
}

}  // namespace ostrel
