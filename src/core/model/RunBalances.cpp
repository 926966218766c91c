/*
 * Carries the daily water and carbon balances across the ranks of a run through part files. Each
 * rank except rank 0 writes its band's parts after the day. Rank 0 reads every other rank's parts
 * into its own balances, closes the day and rewrites both balance files. When a day fails, the
 * part files are removed.
 */
#include "model/RunBalances.h"

#include <cstdio>

namespace ostrel {

void ShareBandBalance(RunContext& run, const LineBand& band, const PeerMeetings& meetings) {
    // Only a distributed, non-leader rank whose run is still going writes parts. The carbon part
    // is written only when the water part succeeded.
    if (!meetings.Distributed() || meetings.Leader() || !run.Running()) return;
    if (auto failed = run.waterBalance.WriteBandPart(
            WaterBalancePartPath(run.settings, meetings.Rank()), band))
        run.Fail("cannot write the water balance of this rank's lines: " + *failed);
    else if (auto failed = run.carbonBalance.WriteBandPart(
                 CarbonBalancePartPath(run.settings, meetings.Rank()), band))
        run.Fail("cannot write the carbon balance of this rank's lines: " + *failed);
}

void DiscardBandBalance(const RunContext& run, const PeerMeetings& meetings) {
    if (!meetings.Distributed()) return;
    // Rank 0 removes the parts of ranks 1..Size-1; every other rank removes only its own.
    const int first = meetings.Leader() ? 1 : meetings.Rank();
    const int last = meetings.Leader() ? meetings.Size() - 1 : meetings.Rank();
    for (int rank = first; rank <= last; ++rank) {
        // A missing part is no failure.
        std::remove(WaterBalancePartPath(run.settings, rank).c_str());
        std::remove(CarbonBalancePartPath(run.settings, rank).c_str());
    }
}

void CloseDayBalance(RunContext& run, int day, const PeerMeetings& meetings) {
    // Nothing is merged or written once the run has failed or the job was asked to stop.
    if (run.error || !run.job.ShouldContinue()) return;
    for (int rank = 1; rank < meetings.Size(); ++rank) {
        // Each rank's band is recomputed from the line count and rank count, so it must match the
        // band that rank wrote.
        const LineBand band = RankBand(run.settings.lines, rank, meetings.Size());
        auto failed = run.waterBalance.TakeBandPart(WaterBalancePartPath(run.settings, rank), band,
                                                    "water balance");
        if (!failed)
            failed = run.carbonBalance.TakeBandPart(CarbonBalancePartPath(run.settings, rank), band,
                                                    "carbon balance");
        if (failed) {
            run.Fail(*failed);
            DiscardBandBalance(run, meetings);
            return;
        }
    }
    // The day is closed only after every part has been added; any failure above returns before
    // this point.
    run.waterBalance.CloseDay(day);
    run.carbonBalance.CloseDay(day);
    bool earlierRowsLost = false;
    // The carbon file is written only when the water file was written; earlierRowsLost is set by
    // the water-file writer.
    if (auto failed = WriteWaterBalanceFile(run.settings, run.waterBalance.Days(),
                                            run.job.resumeDay, &earlierRowsLost))
        run.Fail("cannot write " + WaterBalancePath(run.settings) + ": " + *failed);
    else if (auto failed =
                 WriteCarbonBalanceFile(run.settings, run.carbonBalance.Days(), run.job.resumeDay))
        run.Fail("cannot write " + CarbonBalancePath(run.settings) + ": " + *failed);
    // The earlier file is rewritten without its rows on the resumed run's first day, so this
    // is said once.
    if (earlierRowsLost)
        run.job.Warn(WaterBalancePath(run.settings) +
                     " of the earlier run does not have the columns of this version (or is "
                     "damaged): the days before " + std::to_string(run.job.resumeDay) +
                     " are not kept in it");
}

}  // namespace ostrel
