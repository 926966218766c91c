/*
 * Builds the run's JSON record and writes it beside the outputs. Small helpers quote strings,
 * format numbers (a non-finite number becomes null), format UTC times and re-indent the embedded
 * settings document; RunRecordJson puts them together under a fixed order of keys. PhaseTimes adds
 * wall and processor seconds to named phases, with Enter closing the open phase before it opens
 * the next, so at most one phase is timed at a time. BeginRunRecord moves an existing run.json
 * aside before the first write, and WriteRunRecord then replaces run.json with each later state of
 * the record.
 */
#include "model/RunRecord.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "project/PathRoutines.h"
#include "project/ProgramVersion.h"
#include "project/TargetFile.h"

namespace ostrel {

namespace {

// std::clock counts processor time, so the difference of two readings is the processor seconds
// spent between them.
double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A JSON string. Bytes from 0x80 up are passed on as they are (paths are UTF-8 here).
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string Number(double value, const char* format = "%.6f") {
    // JSON has no NaN or infinity, so such values are written as null rather than as the "nan" or
    // "inf" that snprintf would print.
    if (!std::isfinite(value)) return "null";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Utc(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    // gmtime_r fills the caller's own struct rather than a shared static one; the text keeps whole
    // seconds only, with the trailing Z for UTC.
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// The settings document, indented one level deeper so that it reads as part of the record.
std::string Nested(const std::string& json) {
    std::string out;
    for (char c : json) {
        out += c;
        // Each line after the first gets two more spaces, so the settings' own indentation sits
        // one level under the "settings" key.
        if (c == '\n') out += "  ";
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
    return out;
}

}  // namespace

void PhaseTimes::Enter(const std::string& name) {
    // Stopping first charges the running phase up to now before the clocks restart for the new
    // one.
    Stop();
    int index = 0;
    while (index < static_cast<int>(m_phases.size()) && m_phases[index].name != name) ++index;
    if (index == static_cast<int>(m_phases.size())) m_phases.push_back({name});
    m_current = index;
    m_wallStart = std::chrono::steady_clock::now();
    m_cpuStart = ProcessorSeconds();
}

void PhaseTimes::Stop() {
    // With no phase running (m_current is -1), Stop does nothing, so calling it twice is harmless.
    if (m_current < 0) return;
    Phase& phase = m_phases[static_cast<std::size_t>(m_current)];
    phase.wallSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wallStart).count();
    phase.cpuSeconds += ProcessorSeconds() - m_cpuStart;
    m_current = -1;
}

void RunRecord::AddInputDigest(FileDigest digest) {
    // The first digest of a path wins; a later digest with the same path is dropped.
    if (!Lists(digest.path)) inputs.push_back(std::move(digest));
}

bool RunRecord::Lists(const std::string& path) const {
    for (const FileDigest& input : inputs)
        if (input.path == path) return true;
    return false;
}

void RunRecord::BalanceFigures::Add(int day, double residual) {
    ++days;
    // Keeps the residual with the largest magnitude, sign included: residuals 0.2 on day 5 and
    // -0.5 on day 6 leave -0.5 and day 6; on a tie the earlier day stays.
    if (!largestResidual || std::fabs(residual) > std::fabs(*largestResidual)) {
        largestResidual = residual;
        largestResidualDay = day;
    }
}

std::string HostName() {
    char name[256] = {};
    // Passing one byte less than the zeroed buffer leaves its last byte as a terminator even when
    // the name fills the rest.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string RunRecordJson(const RunRecord& r) {
    std::string j = "{\n";
    j += "  \"status\": " + Quote(r.status) + ",\n";
    j += "  \"failure\": " + (r.failure.empty() ? "null" : Quote(r.failure)) + ",\n";
    j += "  \"program\": {\"name\": \"Ostrel\", \"version\": " + Quote(ProgramVersion()) +
         ", \"commit\": " + Quote(ProgramCommit()) + "},\n";
    j += "  \"start\": " + Quote(Utc(r.start)) + ",\n";
    j += "  \"end\": " + (r.end ? Quote(Utc(*r.end)) : "null") + ",\n";
    j += "  \"host\": " + Quote(r.host) + ",\n";
    j += "  \"threads\": " + std::to_string(r.threads) + ",\n";
    j += "  \"ranks\": " + std::to_string(r.ranks) + ",\n";
    j += "  \"project_file\": " + (r.projectFile.empty() ? "null" : Quote(r.projectFile)) + ",\n";
    j += "  \"settings_sha256\": " + Quote(r.settingsSha256) + ",\n";
    j += "  \"settings\": " + (r.settingsJson.empty() ? "null" : Nested(r.settingsJson)) + ",\n";
    j += "  \"water_model\": " + Quote(r.waterModel) + ",\n";
    j += "  \"days\": {\"first\": " + std::to_string(r.firstDay) +
         ", \"last\": " + std::to_string(r.lastDay) +
         ", \"resumed_from\": " + (r.resumeDay > 0 ? std::to_string(r.resumeDay) : "null") +
         ", \"run\": " + std::to_string(r.daysRun) + "},\n";
    j += "  \"inputs\": [";
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        const FileDigest& in = r.inputs[i];
        // The first element opens on a new line, and each later one follows a comma; an empty list
        // closes at once as [].
        j += (i ? ",\n    " : "\n    ");
        j += "{\"what\": " + Quote(in.what) + ", \"path\": " + Quote(in.path) +
             ", \"size\": " + std::to_string(in.size) + ", \"sha256\": " + Quote(in.sha256) + "}";
    }
    j += r.inputs.empty() ? "],\n" : "\n  ],\n";
    j += "  \"phases\": [";
    const auto& phases = r.phases.Phases();
    for (std::size_t i = 0; i < phases.size(); ++i) {
        j += (i ? ",\n    " : "\n    ");
        j += "{\"name\": " + Quote(phases[i].name) +
             ", \"wall_seconds\": " + Number(phases[i].wallSeconds, "%.3f") +
             ", \"cpu_seconds\": " + Number(phases[i].cpuSeconds, "%.3f") + "}";
    }
    j += phases.empty() ? "],\n" : "\n  ],\n";
    // Repeated warnings once each, with their count, in the order they first came.
    std::vector<std::pair<std::string, int>> warnings;
    // Repeats are counted by a linear scan, so the warnings keep the order in which each text
    // first appeared.
    for (const std::string& text : r.warnings) {
        auto seen = std::find_if(warnings.begin(), warnings.end(),
                                 [&](const auto& w) { return w.first == text; });
        if (seen == warnings.end()) warnings.push_back({text, 1});
        else ++seen->second;
    }
    j += "  \"warnings\": [";
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        j += (i ? ",\n    " : "\n    ");
        j += "{\"text\": " + Quote(warnings[i].first) +
             ", \"count\": " + std::to_string(warnings[i].second) + "}";
    }
    j += warnings.empty() ? "],\n" : "\n  ],\n";
    auto balance = [](const char* file, const RunRecord::BalanceFigures& b) {
        return std::string("{\"file\": \"") + file + "\", \"days\": " + std::to_string(b.days) +
               ", \"largest_absolute_residual\": " +
               (b.largestResidual ? Number(*b.largestResidual, "%.9f") : "null") +
               ", \"day\": " + (b.largestResidual ? std::to_string(b.largestResidualDay) : "null") +
               "}";
    };
    j += "  \"water_balance\": " + balance("waterbalance.csv", r.water) + ",\n";
    j += "  \"carbon_balance\": " + balance("carbonbalance.csv", r.carbon) + "\n";
    j += "}\n";
    return j;
}

std::string RunRecordPath(const ProjectSettings& settings) {
    return JoinPath(PathField(settings.outputDir), kRunRecordFileName);
}

std::string PreviousRunRecordPath(const ProjectSettings& settings) {
    return JoinPath(PathField(settings.outputDir), kPreviousRunRecordFileName);
}

std::optional<std::string> BeginRunRecord(const ProjectSettings& settings, const RunRecord& record) {
    namespace fs = std::filesystem;
    const std::string current = RunRecordPath(settings);
    std::error_code ec;
    // symlink_status does not follow a link, so only a regular file named run.json is moved; a
    // link, a missing file or an error skips straight to the write.
    if (fs::is_regular_file(fs::symlink_status(current, ec))) {
        // A refused target for run.prev.json stops the run before anything is moved.
        if (auto refused = CheckWriteTarget(PreviousRunRecordPath(settings)))
            return *refused;
        // The rename replaces any run.prev.json already there.
        fs::rename(current, PreviousRunRecordPath(settings), ec);
        if (ec)
            return "cannot keep the previous record " + current + " as " +
                   PreviousRunRecordPath(settings) + " (" + ec.message() + ")";
    }
    // The first record is written only once the previous one is safely kept.
    return WriteRunRecord(settings, record);
}

std::optional<std::string> WriteRunRecord(const ProjectSettings& settings, const RunRecord& record) {
    return WriteTargetFile(RunRecordPath(settings), RunRecordJson(record));
}

}  // namespace ostrel
