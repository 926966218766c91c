// The phases of a model run, one file each, all working on the run's RunContext: the set-up
// (texture source, initial state), the day loop with its canopy and soil phases over bands of
// lines, the day's files and retention, the meetings of the ranks and the annual totals.
#pragma once

#include "bands/LineBand.h"
#include "jobs/PeerMeetings.h"
#include "model/BandWorkspace.h"
#include "model/RunContext.h"

namespace ostrel {

// The texture source and the initial state over `band`; in a distributed run rank 0 first
// creates their files with CreateSetUpFiles (the derived texture raster alone when the run
// does not build its initial state).
void CreateSetUpFiles(RunContext& run, bool initialState);
// Creates the files of the initial state (every rank writes its lines of them).
void CreateInitialStateFiles(RunContext& run);
void BuildTextureSource(RunContext& run, const LineBand& band);
void BuildInitialState(RunContext& run, const LineBand& band);
// The day loop over one band of lines (the whole grid for a run on one machine), meeting the
// other ranks of a distributed run before and after each day.
void RunDays(RunContext& run, const LineBand& band, PeerMeetings& meetings);
// Phase 1 and phase 2 of one day over one band, on the workspace of the worker that runs it.
void RunCanopyBand(RunContext& run, BandWorkspace& workspace, int day, const LineBand& band);
void RunSoilBand(RunContext& run, BandWorkspace& workspace, int day, const LineBand& band);
// The annual totals of `band`; in a distributed run rank 0 creates the files first.
void BuildAnnualTotals(RunContext& run, const LineBand& band, PeerMeetings& meetings);
// Meets the other ranks with this rank's outcome so far; false (and the run's error flag set)
// when any rank failed or was stopped.
bool MeetPeers(RunContext& run, PeerMeetings& meetings);

// The files of a day: created (outputs) and checked (inputs) before the phases; each worker
// opens its own handles on them when it takes its first band of a phase (the canopy phase's
// through its PhaseRasterFiles).
void PrepareDayFiles(RunContext& run, int day);
// After day `day`: deletes the day files that the outputs' intervals no longer keep (a file
// that was never written is no failure).
void ApplyRetention(const RunContext& run, int day);

}  // namespace ostrel
