/*
 * Adds the run's input files to the run record with their digests and checks the climate rasters
 * before the days run. RecordInputs drops paths the record already lists and splits the rest into
 * tasks of a fixed number of files. The workers digest each task into slots indexed by list
 * position, and the digests are then added in list order. CheckClimateOfAllDays passes every day's
 * climate rasters through CheckInput, and RecordClimateOfDay hands one day's list to RecordInputs.
 */
#include "model/RunInputsCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "project/OutputCatalogue.h"
#include "project/Sha256.h"
#include "project/Sha256OfFiles.h"

namespace ostrel {

void RecordInputs(RunContext& run, const std::vector<InputToRecord>& listed) {
    if (!run.record) return;
    // A file the record lists already (digested from the rows the finiteness check read) is
    // not read again.
    std::vector<InputToRecord> inputs;
    for (const InputToRecord& input : listed)
        if (!run.record->Lists(input.path)) inputs.push_back(input);
    if (inputs.empty()) return;
    std::vector<FileDigest> digests(inputs.size());
    std::vector<char> read(inputs.size(), 0);
    // Each task digests a few whole files (one where that is fastest) into their own slots:
    // the record's order is the list's, whichever worker took which files.
    const auto together = static_cast<std::size_t>(Sha256FilesDigestedTogether());
    // This is ceiling division. With 10 inputs and 4 files together, (10 + 3) / 4 = 3 tasks, and
    // the last one covers inputs 8 and 9.
    const auto tasks = static_cast<int>((inputs.size() + together - 1) / together);
    run.workers.RunTasks(tasks, [&](int, int task) {
        const std::size_t first = static_cast<std::size_t>(task) * together;
        const std::size_t end = std::min(inputs.size(), first + together);
        std::vector<std::string> paths;
        for (std::size_t t = first; t < end; ++t) paths.push_back(inputs[t].path);
        std::vector<FileSha256> files = Sha256OfFiles(paths);
        for (std::size_t t = first; t < end; ++t) {
            FileSha256& file = files[t - first];
            digests[t].what = inputs[t].what;
            digests[t].path = inputs[t].path;
            digests[t].size = file.size;
            digests[t].sha256 = std::move(file.hex);
            read[t] = file.read ? 1 : 0;
        }
    });
    for (std::size_t t = 0; t < inputs.size(); ++t) {
        // Digests are added only after every task has finished, so their order is the list's.
        // Digests before the first unreadable file stay in the record, and the ones after it are
        // not added.
        if (!read[t]) {
            run.Fail("cannot read the " + inputs[t].what + " '" + inputs[t].path +
                     "' for the run record");
            return;
        }
        run.record->AddInputDigest(std::move(digests[t]));
    }
}

void CheckClimateOfAllDays(RunContext& run, int firstDay) {
    run.step = "checking the climate rasters of every day";
    // The Running test stops the walk at the first failed check, so only one missing raster is
    // reported.
    for (int day = firstDay; day <= run.settings.endDay && run.Running(); ++day)
        for (int k = 0; k < kClimateRows && run.Running(); ++k)
            run.CheckInput(run.DayFile(kClimateSlot[k], day), sizeof(int16_t),
                           "climate raster (run the climate interpolation for day " +
                               std::to_string(day) + " first)");
}

void RecordClimateOfDay(RunContext& run, int day) {
    if (!run.record || !run.Running()) return;
    std::vector<InputToRecord> climate;
    for (int k = 0; k < kClimateRows; ++k)
        climate.push_back({"climate raster of day " + std::to_string(day),
                           run.DayFile(kClimateSlot[k], day)});
    RecordInputs(run, climate);
}

}  // namespace ostrel
