// The record of a model run, run.json in the output directory: which program, settings and
// inputs made the outputs beside it, how long each phase took, what the run warned about and
// how its water and carbon balances closed. The run writes it twice: with the status
// "running" once its inputs are checked, before it changes any output, and with its outcome
// at the very end, so that a run that stops on the way never leaves a record that claims
// success. The record that was there before the run is kept as run.prev.json.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"
#include "project/Sha256.h"

namespace ostrel {

constexpr const char* kRunRecordFileName = "run.json";
constexpr const char* kPreviousRunRecordFileName = "run.prev.json";

// Wall-clock and processor time spent in each phase of the run, phases in the order they
// were first entered; entering a phase again adds to its times. The processor time is the
// whole process's (every thread), so it exceeds the wall time when the workers share a phase.
class PhaseTimes {
public:
    struct Phase {
        std::string name;
        double wallSeconds = 0;
        double cpuSeconds = 0;
    };
    // Ends the current phase (if any) and starts `name`.
    void Enter(const std::string& name);
    // Ends the current phase.
    void Stop();
    const std::vector<Phase>& Phases() const { return m_phases; }

private:
    std::vector<Phase> m_phases;
    int m_current = -1;
    std::chrono::steady_clock::time_point m_wallStart;
    double m_cpuStart = 0;
};

struct RunRecord {
    std::string status = "running";  // then "succeeded", "failed" or "cancelled"
    std::string failure;             // the reason of a failed run
    std::chrono::system_clock::time_point start = std::chrono::system_clock::now();
    std::optional<std::chrono::system_clock::time_point> end;
    std::string host;
    int threads = 0;
    int ranks = 1;
    std::string projectFile;   // where known
    std::string settingsSha256;
    std::string settingsJson;  // a JSON document, or empty when the front end gave none
    int firstDay = 0;          // the project's start and end day
    int lastDay = 0;
    int resumeDay = 0;         // 0: the run started at firstDay
    std::string waterModel;    // "conserving" or "described"
    int daysRun = 0;           // days this run completed
    std::vector<FileDigest> inputs;
    PhaseTimes phases;
    std::vector<std::string> warnings;  // every warning of the job, repeats included
    // A balance's largest absolute daily residual and its day, over the rows of its file.
    struct BalanceFigures {
        int days = 0;
        std::optional<double> largestResidual;
        int largestResidualDay = 0;
        void Add(int day, double residual);
    };
    BalanceFigures water;   // waterbalance.csv, mm
    BalanceFigures carbon;  // carbonbalance.csv, the unit of Daily_NPP

    // Whether the inputs list the file at `path`.
    bool Lists(const std::string& path) const;
    // Adds the digest of an input that is not listed yet (by path).
    void AddInputDigest(FileDigest digest);
};

// The host's name; empty when the system does not tell it.
std::string HostName();

// The record as a JSON document (UTF-8 text, two-space indentation, a newline at the end).
std::string RunRecordJson(const RunRecord& record);

std::string RunRecordPath(const ProjectSettings& settings);
std::string PreviousRunRecordPath(const ProjectSettings& settings);

// Moves the record of the run before (if any) to run.prev.json and writes `record`. The
// reason when either fails.
std::optional<std::string> BeginRunRecord(const ProjectSettings& settings, const RunRecord& record);
// Replaces run.json with `record` (through a temporary file: a stop halfway leaves the
// record written at the start). The reason when it fails.
std::optional<std::string> WriteRunRecord(const ProjectSettings& settings, const RunRecord& record);

}  // namespace ostrel
