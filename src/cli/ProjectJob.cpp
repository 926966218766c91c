/*
 * Reads a project file into the job's own settings, checks the record's values, and creates the
 * output directories. It stops at the first problem and prints that problem's reason to stderr.
 */
#include "ProjectJob.h"

#include <iostream>

#include "SettingsFile.h"
#include "jobs/JobSettingsCheck.h"
#include "project/ProjectSettings.h"

namespace ostrel::cli {

bool PrepareProjectJob(const std::string& projectPath, Job& job) {
    std::string error;
    const auto settings = LoadSettings(projectPath, error);
    if (!settings) {
        std::cerr << "error: " << error << "\n";
        return false;
    }
    // Later checks and directory creation read this copy, not the loaded settings.
    job.settings = *settings;
    // The record's values first: nothing is created for a project that cannot run.
    if (auto reason = CheckJobRecordValues(job.settings)) {
        std::cerr << "error: " << projectPath << ": " << *reason << "\n";
        return false;
    }
    // The flag passed tells CreateOutputDirectories whether the job is a model run.
    if (auto reason = CreateOutputDirectories(job.settings, job.jobKind == kJobModelRun)) {
        std::cerr << "error: " << *reason << "\n";
        return false;
    }
    return true;
}

}  // namespace ostrel::cli
