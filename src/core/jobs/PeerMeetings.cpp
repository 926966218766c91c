#include "jobs/PeerMeetings.h"

namespace ostrel {

bool PeerMeetings::Meet(bool ok) {
    if (m_failed || m_closed) return false;
    ok = ok && m_job.ShouldContinue();
    if (!m_peers) {
        m_failed = !ok;
        return ok;
    }
    std::string reason;
    if (!ok) {
        reason = m_job.FailureReason();
        if (reason.empty())
            reason = m_job.ShouldContinue() ? "failed" : "stopped by the user";
    }
    if (m_peers->Meet(ok, reason)) return true;
    m_failed = true;
    // Every rank reports the same reason: the one that names the rank where it happened.
    m_job.ReplaceFailureReason(reason);
    return false;
}

void PeerMeetings::Leave() {
    if (!m_peers || m_failed || m_closed) return;
    Meet(false);
}

}  // namespace ostrel
