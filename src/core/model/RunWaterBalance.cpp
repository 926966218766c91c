/*
 * Exchanges the water balance sums of a distributed run through part files in the output
 * directory. Each rank other than the leader writes the lines of its band with ShareBandBalance.
 * CloseDayBalance then takes the part of every rank from 1 up, closes the day and rewrites
 * waterbalance.csv. The parts must therefore be on disk before the close reads them.
 */
#include "model/RunWaterBalance.h"

namespace ostrel {

void ShareBandBalance(RunContext& run, const LineBand& band, const PeerMeetings& meetings) {
    if (!meetings.Distributed() || meetings.Leader() || !run.Running()) return;
    if (auto failed = run.waterBalance.WriteBandPart(
            WaterBalancePartPath(run.s, meetings.Rank()), band))
        run.Fail("cannot write the water balance of this rank's lines: " + *failed);
}

void CloseDayBalance(RunContext& run, int day, const PeerMeetings& meetings) {
    if (run.error || !run.job.ShouldContinue()) return;
    // Rank 0's lines are already in memory; the band of every other rank is rebuilt with RankBand
    // from the same line count and rank count.
    for (int rank = 1; rank < meetings.Size(); ++rank) {
        const LineBand band = RankBand(run.s.lines, rank, meetings.Size());
        if (auto failed = run.waterBalance.TakeBandPart(WaterBalancePartPath(run.s, rank), band)) {
            run.Fail(*failed);
            return;
        }
    }
    run.waterBalance.CloseDay(day);
    if (auto failed = WriteWaterBalanceFile(run.s, run.waterBalance.Days(), run.job.resumeDay))
        run.Fail("cannot write " + WaterBalancePath(run.s) + ": " + *failed);
}

}  // namespace ostrel
