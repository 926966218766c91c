// Annual totals of GPP, NPP, NEP and ET: the sums of the daily rasters over the run, written
// beside the daily files as template + ".total". Carbon values of -50 or less (the inactive
// fills and the soil phase's no-data values) stay out of the sums; ET adds every value.
#include <new>
#include <vector>

#include "model/RunContext.h"
#include "project/OutputCatalogue.h"

namespace ostrel {

namespace {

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
    const std::size_t cells = static_cast<std::size_t>(band.count) * run.n;
    const long long offset = static_cast<long long>(band.first) * run.n * sizeof(float);
    std::vector<float> total, dayValues;
    try {
        total.assign(cells, 0.0f);
        dayValues.assign(cells, 0.0f);
    } catch (const std::bad_alloc&) {
        run.Fail("not enough memory for two whole rasters of " + std::to_string(cells) + " values");
        return;
    }

    // A missing or short day file ends the sum; what was summed so far is still written.
    for (int day = run.s.startDay; day <= run.s.endDay; ++day) {
        RasterRowReader reader;
        const std::string path = run.DayFile(request.slot, day);
        if (!reader.Open(path)) {
            run.Fail("cannot open the day file '" + path + "'");
            break;
        }
        if (!reader.Seek(offset) || !reader.Read(dayValues.data(), sizeof(float), cells)) {
            run.Fail("the day file '" + path + "' is shorter than the grid");
            break;
        }
        for (std::size_t c = 0; c < cells; ++c) {
            const float v = dayValues[c];
            if (request.skipsNoData && v <= -50.0f) continue;
            total[c] += v;
        }
    }

    RasterRowWriter writer;
    const std::string totalPath = TotalFileName(run.Template(request.slot));
    if (!run.distributed ? !writer.Create(totalPath)
                         : !writer.OpenForUpdate(totalPath) || !writer.Seek(offset)) {
        run.Fail("cannot create '" + totalPath + "'");
        return;
    }
    if (!writer.Write(total.data(), sizeof(float), cells)) run.Fail("cannot write '" + totalPath + "'");
    if (!writer.Close()) run.Fail("cannot finish writing '" + totalPath + "'");
}

}  // namespace

void BuildAnnualTotals(RunContext& run, const LineBand& band, PeerMeetings& meetings) {
    bool any = false;
    for (const TotalRequest& request : kTotals) any = any || run.s.*request.flag;
    if (!any) return;
    if (run.distributed) {
        // Rank 0 creates every total file at its full size before any rank writes its band.
        if (meetings.Leader() && !run.error)
            for (const TotalRequest& request : kTotals)
                if (run.s.*request.flag)
                    run.CreateEmptyOutput(TotalFileName(run.Template(request.slot)),
                                          "the annual total");
        if (!MeetPeers(run, meetings)) return;
    }
    for (const TotalRequest& request : kTotals) {
        if (run.error) return;
        if (!(run.s.*request.flag)) continue;
        run.step = "annual total of '" + run.Template(request.slot) + "'";
        BuildTotal(run, request, band);
    }
}

}  // namespace ostrel
