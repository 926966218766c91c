#include "ProjectJob.h"

#include <iostream>

#include "jobs/JobSettingsCheck.h"
#include "project/ProjectSettings.h"

namespace ostrel::cli {

bool PrepareProjectJob(const std::string& projectPath, Job& job) {
    if (!ReadSettingsFile(projectPath, job.settings)) {
        std::cerr << "error: cannot read project settings file " << projectPath
                  << " (missing, or shorter than " << kSettingsFileSize << " bytes)\n";
        return false;
    }
    // The record's values first: nothing is created for a project that cannot run.
    if (auto reason = CheckJobRecordValues(job.settings)) {
        std::cerr << "error: " << projectPath << ": " << *reason << "\n";
        return false;
    }
    if (auto reason = CreateOutputDirectories(job.settings, job.jobKind == kJobModelRun)) {
        std::cerr << "error: " << *reason << "\n";
        return false;
    }
    return true;
}

}  // namespace ostrel::cli
