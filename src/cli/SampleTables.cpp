#include "SampleTables.h"

#if __has_include("project/DefaultTables.h")
#include "project/DefaultTables.h"
#define OSTREL_HAVE_DEFAULT_TABLES 1
#endif

namespace ostrel::cli {

void ApplySampleTables([[maybe_unused]] ProjectSettings& settings) {
#ifdef OSTREL_HAVE_DEFAULT_TABLES
    LoadDefaultSoilTable(settings.soilTextures);
    LoadDefaultVegParams(settings.vegParams);
#endif
}

bool SampleTablesAvailable() {
#ifdef OSTREL_HAVE_DEFAULT_TABLES
    return true;
#else
    return false;
#endif
}

}  // namespace ostrel::cli
