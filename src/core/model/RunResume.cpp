/*
 * Checks, before a run resumes at a given day, that the disk still holds what the earlier run
 * left. It checks that the day lies in the project's range, that day - 1 was completed, that the
 * static soil rasters and the state rasters of day - 1 have the exact raster size, and that each
 * enabled annual total still has the daily files it sums. A second check reads the earlier run's
 * record and refuses a resume under other water rules. Each check returns the first problem as a
 * message, or nothing. The two checks share no state.
 */
#include "model/RunResume.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "model/RunContext.h"
#include "model/RunRecord.h"
#include "project/CompletedDays.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"

namespace ostrel {

namespace {

// Treats anything that is not a regular file as missing, and an error from that query counts as
// missing too. A file is also rejected when its byte count differs from `size`. `what` opens both
// messages.
std::optional<std::string> CheckFile(const std::string& path, std::uintmax_t size,
                                     const std::string& what) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return what + " '" + path + "' is missing";
    // On failure file_size sets ec and returns the largest uintmax_t, so the message may show that
    // value as the byte count.
    const std::uintmax_t actual = std::filesystem::file_size(path, ec);
    if (ec || actual != size)
        return what + " '" + path + "' holds " + std::to_string(actual) + " bytes instead of " +
               std::to_string(size) + " (an interrupted write)";
    return std::nullopt;
}

}  // namespace

// The checks run in order and stop at the first failure, so the message names only the first
// problem found.
std::optional<std::string> CheckResumeState(const ProjectSettings& s, int day) {
    if (day < s.startDay || day > s.endDay)
        return "cannot resume at day " + std::to_string(day) + ": the project simulates days " +
               std::to_string(s.startDay) + ".." + std::to_string(s.endDay);
    // The rasters of day - 1 are only looked at once the earlier run finished that day.
    if (auto incomplete = CheckDayComplete(s, day - 1))
        return "cannot resume at day " + std::to_string(day) + ": " + *incomplete;
    // Every raster holds lines x pixels float32 values; for example, 200 lines x 300 pixels gives
    // 240000 bytes. The cast comes first, so the product is taken in uintmax_t rather than int.
    const std::uintmax_t size = static_cast<std::uintmax_t>(s.lines) * s.pixels * sizeof(float);
    const std::string state = "cannot resume at day " + std::to_string(day) + ": the state raster";
    // Static soil fields have one unnumbered file each, while the day fields below use the file
    // numbered day - 1.
    for (int field : kStaticSoilFields)
        if (auto problem = CheckFile(PathField(s.outputPaths[kSoilFieldSlot[field]]), size,
                                     "cannot resume at day " + std::to_string(day) +
                                         ": the static soil raster"))
            return problem;
    for (int field : kDaySoilFields)
        if (auto problem = CheckFile(
                BuildNumberedPath(PathField(s.outputPaths[kSoilFieldSlot[field]]), day - 1),
                size, state))
            return problem;
    // The snow rasters are day state too, so they are checked in their day - 1 files.
    for (int slot : kSnowSlot)
        if (auto problem =
                CheckFile(BuildNumberedPath(PathField(s.outputPaths[slot]), day - 1), size, state))
            return problem;

    struct Total { int slot; int32_t flag; };
    const Total totals[] = {{kSlotGpp, s.saveTotalGpp}, {kSlotNpp, s.saveTotalNpp},
                            {kSlotNep, s.saveTotalNep}, {kSlotEt, s.saveTotalEt}};
    for (const Total& total : totals) {
        // A total whose save flag is off needs no daily files.
        if (!total.flag) continue;
        const std::string outputTemplate = PathField(s.outputPaths[total.slot]);
        // An annual total sums every day from startDay, so every daily file before `day` must
        // still exist. For example, resuming at day 100 of a run starting at day 1 checks days
        // 1..99.
        for (int d = s.startDay; d < day; ++d)
            if (auto problem = CheckFile(
                    BuildNumberedPath(outputTemplate, d), size,
                    "cannot resume at day " + std::to_string(day) + ": the annual total of '" +
                        FileNameOfPath(outputTemplate) +
                        "' sums every day of the run, and the day file"))
                return *problem + "; run the whole period again, or turn that total off";
    }
    return std::nullopt;
}

// Reads the run record as plain text and looks for the exact key text of any water model other
// than `model`. A missing or unreadable record yields an empty string, which matches nothing and
// lets the resume go ahead.
std::optional<std::string> CheckResumeWaterModel(const ProjectSettings& s, int day,
                                                 WaterModel model) {
    std::ifstream in(RunRecordPath(s));
    const std::string record((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    for (WaterModel other : {WaterModel::Conserving, WaterModel::Described}) {
        if (other == model) continue;
        // The match is on text, so it only finds the key written with this exact spacing and
        // quoting.
        const std::string key = std::string("\"water_model\": \"") + WaterModelName(other) + "\"";
        if (record.find(key) != std::string::npos)
            return "cannot resume at day " + std::to_string(day) +
                   ": the run to continue followed the " + WaterModelName(other) +
                   " water rules (" + RunRecordPath(s) + "); resume it with --water " +
                   WaterModelName(other);
    }
    return std::nullopt;
}

}  // namespace ostrel
