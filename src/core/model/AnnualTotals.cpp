// Annual totals of GPP, NPP, NEP and ET: the sums of the daily rasters over the run, written
// beside the daily files as template + ".total". Carbon values of -50 or less (the inactive
// fills and the soil phase's no-data values) stay out of the sums; ET adds every value.
// A total is written to a temporary file beside its place and renamed over it only when it
// is complete, so a failed sum or write leaves the previous total as it was.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "model/RunPhases.h"
#include "io/FileFaults.h"
#include "project/OutputCatalogue.h"

namespace ostrel {

namespace {

// ": " and why a reader or writer failed, or nothing when no system error was behind it (a
// short file, for one).
template <typename File>
std::string Reason(const File& file) {
    const std::string why = file.FailureReason();
    return why == std::strerror(0) ? "" : ": " + why;
}

// The same for a rename, which reports its error through errno.
std::string RenameReason() { return errno != 0 ? std::string(": ") + std::strerror(errno) : ""; }

struct TotalRequest {
    int slot;
    int32_t ProjectSettings::*flag;
    bool skipsNoData;
};

constexpr TotalRequest kTotals[] = {
    {kSlotGpp, &ProjectSettings::saveTotalGpp, true},
    {kSlotNpp, &ProjectSettings::saveTotalNpp, true},
    {kSlotNep, &ProjectSettings::saveTotalNep, true},
    {kSlotEt, &ProjectSettings::saveTotalEt, false},
};

// The total of `band`: each rank of a distributed run sums and writes its own lines, so no
// value is summed twice and a rank holds only its band's two buffers.
void BuildTotal(RunContext& run, const TotalRequest& request, const LineBand& band) {
    const std::size_t cells = static_cast<std::size_t>(band.count) * run.grid.pixels;
    const long long offset = static_cast<long long>(band.first) * run.grid.pixels * sizeof(float);
    std::vector<float> total, dayValues;
    try {
        total.assign(cells, 0.0f);
        dayValues.assign(cells, 0.0f);
    } catch (const std::bad_alloc&) {
        run.Fail("not enough memory for two whole rasters of " + std::to_string(cells) + " values");
        return;
    }

    // A missing or short day file fails the run and writes no total: a sum over part of the
    // days is not the total. The workers sum contiguous ranges of the band's lines side by
    // side; each pixel still adds its days in day order, so the total is the same bytes for
    // every worker count.
    run.workers.Run(band.count, [&](int, int begin, int end) {
        const std::size_t first = static_cast<std::size_t>(begin) * run.grid.pixels;
        const std::size_t count = static_cast<std::size_t>(end - begin) * run.grid.pixels;
        const long long at = offset + static_cast<long long>(first * sizeof(float));
        float* values = dayValues.data() + first;
        float* sums = total.data() + first;
        for (int day = run.settings.startDay; day <= run.settings.endDay && !run.error; ++day) {
            RasterRowReader reader;
            const std::string path = run.DayFile(request.slot, day);
            if (!reader.Open(path)) {
                run.Fail("cannot open the day file '" + path + "'" + Reason(reader));
                return;
            }
            if (!reader.Seek(at) || !reader.Read(values, sizeof(float), count)) {
                run.Fail("the day file '" + path + "' is shorter than the grid");
                return;
            }
            for (std::size_t c = 0; c < count; ++c) {
                const float v = values[c];
                if (request.skipsNoData && v <= -50.0f) continue;
                sums[c] += v;
            }
        }
    });
    if (run.error) return;

    RasterRowWriter writer;
    const std::string totalPath = TotalFileName(run.Template(request.slot));
    if (run.distributed) {
        // Rank 0 created the file at its full size; this rank writes its band in place.
        if (!writer.OpenForUpdate(totalPath) || !writer.Seek(offset) ||
            !writer.Write(total.data(), sizeof(float), cells))
            run.Fail("cannot write '" + totalPath + "'" + Reason(writer));
        if (!writer.Close()) run.Fail("cannot finish writing '" + totalPath + "'" + Reason(writer));
        return;
    }
    const std::string partPath = totalPath + ".part";
    if (!writer.Create(partPath)) {
        run.Fail("cannot create '" + partPath + "'" + Reason(writer));
        return;
    }
    bool ok = writer.Write(total.data(), sizeof(float), cells);
    if (!ok) run.Fail("cannot write '" + partPath + "'" + Reason(writer));
    if (!writer.Close() && ok) {
        run.Fail("cannot finish writing '" + partPath + "'" + Reason(writer));
        ok = false;
    }
    errno = 0;
    if (ok && !RenameFile(partPath, totalPath)) {
        run.Fail("cannot rename '" + partPath + "' to '" + totalPath + "'" + RenameReason());
        ok = false;
    }
    if (!ok) std::remove(partPath.c_str());
}

}  // namespace

void BuildAnnualTotals(RunContext& run, const LineBand& band, PeerMeetings& meetings) {
    bool any = false;
    for (const TotalRequest& request : kTotals) any = any || run.settings.*request.flag;
    if (!any) return;
    if (run.distributed) {
        // Rank 0 creates every total file at its full size before any rank writes its band.
        if (meetings.Leader() && !run.error)
            for (const TotalRequest& request : kTotals)
                if (run.settings.*request.flag)
                    run.CreateEmptyOutput(TotalFileName(run.Template(request.slot)),
                                          "the annual total");
        if (!MeetPeers(run, meetings)) return;
    }
    for (const TotalRequest& request : kTotals) {
        if (run.error) return;
        if (!(run.settings.*request.flag)) continue;
        run.step = "annual total of '" + run.Template(request.slot) + "'";
        BuildTotal(run, request, band);
    }
}

}  // namespace ostrel
