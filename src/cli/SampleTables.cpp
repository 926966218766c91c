/*
 * Fills a sample project's soil texture and vegetation parameter tables from the default tables.
 */
#include "SampleTables.h"

#include "project/DefaultTables.h"

namespace ostrel::cli {

void ApplySampleTables(ProjectSettings& settings) {
    LoadDefaultSoilTable(settings.soilTextures);
    LoadDefaultVegParams(settings.vegParams);
}

}  // namespace ostrel::cli
