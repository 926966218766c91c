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

void BuildTotal(RunContext& run, const TotalRequest& request) {
    const std::size_t cells = static_cast<std::size_t>(run.lines) * run.n;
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
        if (!reader.Read(dayValues.data(), sizeof(float), cells)) {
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
    if (!writer.Create(totalPath)) {
        run.Fail("cannot create '" + totalPath + "'");
        return;
    }
    if (!writer.Write(total.data(), sizeof(float), cells)) run.Fail("cannot write '" + totalPath + "'");
    if (!writer.Close()) run.Fail("cannot finish writing '" + totalPath + "'");
}

}  // namespace

void BuildAnnualTotals(RunContext& run) {
    for (const TotalRequest& request : kTotals) {
        if (run.error) return;
        if (!(run.s.*request.flag)) continue;
        run.step = "annual total of '" + run.Template(request.slot) + "'";
        BuildTotal(run, request);
    }
}

}  // namespace ostrel
