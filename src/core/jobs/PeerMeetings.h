// The meetings of one job with its peers, and the rule that keeps every rank's count of them
// equal: once a meeting has failed, no rank meets again, and a rank that leaves early (a
// failure that skips the rest of its steps, an exception) takes part in exactly one more
// meeting, as a failure, so that no rank is left waiting. Without peers a meeting only
// reports whether this process can go on.
#pragma once

#include <string>

#include "jobs/Job.h"
#include "jobs/RunPeers.h"

namespace ostrel {

class PeerMeetings {
public:
    explicit PeerMeetings(Job& job) : m_job(job), m_peers(job.peers) {}

    bool Distributed() const { return m_peers != nullptr; }
    int Rank() const { return m_peers ? m_peers->Rank() : 0; }
    int Size() const { return m_peers ? m_peers->Size() : 1; }
    // Rank 0 creates the shared files, applies the retention rule and reports for the run.
    bool Leader() const { return Rank() == 0; }
    bool Failed() const { return m_failed; }

    // Meets the peers with this rank's outcome: `ok` and the job not stopped. Returns true when
    // every rank can go on. On a failure every rank's job carries the failing rank's reason.
    // After a failed meeting, or after the last one, it returns false without meeting.
    bool Meet(bool ok);
    // The job leaves before its last meeting: one failed meeting unless one has failed
    // already, so that the peers waiting in it are released.
    void Leave();
    // No meeting follows (the job's last meeting is behind it).
    void Close() { m_closed = true; }

private:
    Job& m_job;
    RunPeers* m_peers;
    bool m_failed = false;
    bool m_closed = false;
};

}  // namespace ostrel
