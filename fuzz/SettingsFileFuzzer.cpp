// The settings file reader and the checks every job runs on what it read.
#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "jobs/JobSettingsCheck.h"
#include "project/FiniteSettings.h"
#include "project/ProjectSettings.h"
#include "project/SettingsChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = ostrel::fuzz::WriteInput("settings.qxps", data, size);
    ostrel::ProjectSettings settings{};
    if (!ostrel::ReadSettingsFile(path, settings)) return 0;
    (void)ostrel::CheckJobRecordValues(settings);
    (void)ostrel::FirstNonFiniteValue(settings);
    (void)ostrel::CheckVegetationPage(settings);
    (void)ostrel::PathField(settings.demFile);
    return 0;
}
