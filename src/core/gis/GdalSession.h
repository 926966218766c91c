// GDAL's drivers are registered once per process, and its error messages are collected
// instead of printed, so that a failure can be reported with GDAL's own reason.
#pragma once

#include <string>

namespace ostrel {

// Registers every GDAL driver (once) and routes GDAL's messages to LastGdalError.
void EnsureGdal();

// GDAL's last error message on this thread, or "" when there is none.
std::string LastGdalError();

}  // namespace ostrel
