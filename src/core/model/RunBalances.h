// The model run's side of its daily balances, water (model/WaterBalance.h) and carbon
// (model/CarbonBalance.h): the ranks' bands brought together after each day and
// waterbalance.csv and carbonbalance.csv rewritten with the day, so that a run stopped on any
// day leaves the balances of the days it completed.
#pragma once

#include "jobs/PeerMeetings.h"
#include "bands/LineBand.h"
#include "model/RunContext.h"

namespace ostrel {

// A distributed run, after the day's phases and before the meeting that ends the day: every
// rank but rank 0 writes its band's parts.
void ShareBandBalance(RunContext& run, const LineBand& band, const PeerMeetings& meetings);

// A distributed day that failed: its part files will never be read, so they are removed (each
// rank removes its own; rank 0, whose reading failed, every rank's).
void DiscardBandBalance(const RunContext& run, const PeerMeetings& meetings);

// Once every rank has finished `day` (on rank 0 alone in a distributed run): the other ranks'
// parts are added, the day is closed and the files rewritten. A failure fails the run.
void CloseDayBalance(RunContext& run, int day, const PeerMeetings& meetings);

}  // namespace ostrel
