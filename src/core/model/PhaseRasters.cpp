/*
 * Turns a phase's raster table into paths and per-worker file handles. Allocate sizes one line
 * buffer per entry. On each day, Open resolves the paths, opens readers and writers, and notes
 * which entries ReadLine and WriteLine touch. For each band, SeekBand positions the files, and
 * ReadLine and ReadEntry fill the buffers the phase computes into. WriteLine writes the buffers
 * back, and Close ends the handles so the next day's Open starts afresh. CheckPhaseInputs and
 * CreatePhaseOutputs work on the tables before a day's phases run.
 */
#include "model/PhaseRasters.h"

#include <algorithm>
#include <cstdio>

#include "model/RunContext.h"
#include "project/PathRoutines.h"

namespace ostrel {

namespace {

std::size_t ElementSize(const PhaseRaster& r) { return static_cast<std::size_t>(r.element); }

// A reader's name with the day filled in where it names one.
std::string WhatOf(const PhaseRaster& r, int day) {
    // Only the first "%d" is replaced: "state of day %d" on day 5 gives "state of day 5".
    const std::string what = r.what;
    const auto at = what.find("%d");
    if (at == std::string::npos) return what;
    return what.substr(0, at) + std::to_string(day) + what.substr(at + 2);
}

bool Skipped(const RunContext& run, const PhaseRaster& r) {
    // An optional entry whose slot has an empty template has no file: Open gives it no writer and
    // CreatePhaseOutputs does not create it.
    return r.optional && run.Template(r.slot).empty();
}

}  // namespace

std::string PhaseRasterPath(const RunContext& run, const PhaseRaster& r, int day) {
    const ProjectSettings& s = run.settings;
    // An input raster takes its path from the settings whatever the day; only entries with kNone
    // go on to the slot paths.
    switch (r.input) {
        case InputRaster::kTexture: return run.texturePath;
        case InputRaster::kLandCover: return PathField(s.landCoverFile);
        case InputRaster::kLai: return PathField(s.laiFile);
        case InputRaster::kMask: return PathField(s.watershedFile);
        case InputRaster::kDem: return PathField(s.demFile);
        case InputRaster::kNone: break;
    }
    switch (r.day) {
        case RasterDay::kStatic: return run.Template(r.slot);
        case RasterDay::kDayBefore: return run.DayFile(r.slot, day - 1);
        case RasterDay::kDay: break;
    }
    return run.DayFile(r.slot, day);
}

void PhaseRasterFiles::Allocate(const std::vector<PhaseRaster>& table, int pixels) {
    m_table = &table;
    m_readers.resize(table.size());
    m_writers.resize(table.size());
    m_rows.resize(table.size());
    const auto bytes = static_cast<std::size_t>(pixels) * sizeof(float);
    // Buffers are stored as doubles, rounded up: 5 pixels of 4 bytes (20 bytes) take 3 doubles (24
    // bytes), so every element type fits and is aligned.
    for (auto& row : m_rows) row.assign((bytes + sizeof(double) - 1) / sizeof(double), 0.0);
}

bool PhaseRasterFiles::Open(RunContext& run, int day) {
    // A second call within a phase reopens nothing; Close clears the flag for the next day.
    if (m_open) return !run.error;
    m_open = true;
    m_lineReads.clear();
    m_openWrites.clear();
    const auto& table = *m_table;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const PhaseRaster& r = table[k];
        if (r.access == RasterAccess::kRead) {
            run.OpenInput(m_readers[k], PhaseRasterPath(run, r, day), ElementSize(r),
                          WhatOf(r, day));
            // Window and two-lines-around entries stay out of this list, because the phase reads
            // them itself through ReadEntry.
            if (r.lines == RasterLines::kBand || r.lines == RasterLines::kBandAndLineAbove)
                m_lineReads.push_back(static_cast<int>(k));
        } else if (!Skipped(run, r)) {
            run.OpenForUpdate(m_writers[k], PhaseRasterPath(run, r, day));
            m_openWrites.push_back(static_cast<int>(k));
        }
    }
    return !run.error;
}

bool PhaseRasterFiles::SeekBand(RunContext& run, const LineBand& band) {
    const auto& table = *m_table;
    const int first = band.first, end = band.End();
    const int lines = run.grid.lines;
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (table[k].access == RasterAccess::kRead) {
            const int reach = table[k].lines == RasterLines::kBand            ? 0
                              : table[k].lines == RasterLines::kTwoLinesAround ? 2
                                                                              : 1;
            run.SeekLine(m_readers[k], std::max(0, first - reach), ElementSize(table[k]),
                         std::min(lines, end + reach));
        }
        else if (m_writers[k].IsOpen())
            run.SeekLine(m_writers[k], band.first, ElementSize(table[k]));
    }
    return !run.error;
}

bool PhaseRasterFiles::ReadLine(RunContext& run, int line) {
    for (int entry : m_lineReads) ReadEntry(run, entry, line);
    return !run.error;
}

bool PhaseRasterFiles::ReadEntry(RunContext& run, int entry, int line, void* row) {
    const auto k = static_cast<std::size_t>(entry);
    // A caller may pass its own row, such as a window slot, instead of the entry's buffer.
    if (!row) row = m_rows[k].data();
    RasterRowReader& reader = m_readers[k];
    switch ((*m_table)[k].element) {
        case RasterElement::kByte: return run.ReadLine(reader, static_cast<uint8_t*>(row), line);
        case RasterElement::kInt16: return run.ReadLine(reader, static_cast<int16_t*>(row), line);
        case RasterElement::kFloat32: break;
    }
    return run.ReadLine(reader, static_cast<float*>(row), line);
}

bool PhaseRasterFiles::WriteLine(RunContext& run, int line) {
    const auto& table = *m_table;
    for (int entry : m_openWrites) {
        const auto k = static_cast<std::size_t>(entry);
        RasterRowWriter& writer = m_writers[k];
        switch (table[k].element) {
            case RasterElement::kByte: run.WriteLine(writer, Row<uint8_t>(entry), line); break;
            case RasterElement::kInt16: run.WriteLine(writer, Row<int16_t>(entry), line); break;
            case RasterElement::kFloat32: run.WriteLine(writer, Row<float>(entry), line); break;
        }
    }
    return !run.error;
}

void PhaseRasterFiles::Close(RunContext& run) {
    // Closing a writer goes through the run, which raises the error flag if finishing the file
    // fails.
    for (auto& r : m_readers) r.Close();
    for (auto& w : m_writers) run.CloseOutput(w);
    m_open = false;
}

void CheckPhaseInputs(RunContext& run, const std::vector<PhaseRaster>& table, RasterDay day,
                      int simulatedDay) {
    // Settings inputs (input != kNone) are left out; only slot rasters of the requested day are
    // checked.
    for (const PhaseRaster& r : table)
        if (r.access == RasterAccess::kRead && r.day == day && r.input == InputRaster::kNone)
            run.CheckInput(PhaseRasterPath(run, r, simulatedDay), ElementSize(r),
                           WhatOf(r, simulatedDay));
}

void CreatePhaseOutputs(RunContext& run, const std::vector<const std::vector<PhaseRaster>*>& tables,
                        int day) {
    std::vector<const PhaseRaster*> outputs;
    for (const auto* table : tables)
        for (const PhaseRaster& r : *table)
            if (r.access == RasterAccess::kWrite && !Skipped(run, r)) outputs.push_back(&r);
    // A day creates about a hundred files, each a wait for the file system: the workers create
    // them side by side instead of one thread while the others idle.
    run.workers.RunTasks(static_cast<int>(outputs.size()), [&](int, int task) {
        // Each task creates one empty output, so the workers share the file creations.
        const PhaseRaster& r = *outputs[static_cast<std::size_t>(task)];
        run.CreateEmptyOutput(PhaseRasterPath(run, r, day), r.what, ElementSize(r));
    });
}

}  // namespace ostrel
