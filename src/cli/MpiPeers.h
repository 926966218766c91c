// The ranks of an MPI job as the model run's peers. A process started by an MPI launcher
// (mpirun, mpiexec, srun) joins the job's ranks; a process started on its own does not touch
// MPI at all and runs alone, exactly as without MPI.
#pragma once

#include <memory>
#include <string>

#include "jobs/RunPeers.h"

namespace ostrel::cli {

// True when ostrel-cli was built with MPI.
bool BuiltWithMpi();

// True when the environment shows that an MPI launcher started this process.
bool StartedByMpiLauncher();

// Owns the MPI session of one command: initialised on construction when the process was
// started by a launcher (and MPI is built in), finalised on destruction.
class MpiSession {
public:
    MpiSession();
    ~MpiSession();
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;

    // The peers of the job, or null when the process runs alone. Only the job's worker
    // thread uses them (one thread at a time).
    RunPeers* Peers() { return m_peers.get(); }
    int Rank() const { return m_peers ? m_peers->Rank() : 0; }
    // A rank that cannot start its job (its project file unreadable on that node, say) still
    // takes part in the job's first meeting, as a failure, so that the other ranks stop too
    // instead of waiting for it.
    void LeaveBeforeStart(const std::string& reason);
    // Why the session could not start (empty when it did, or when none was needed).
    const std::string& Error() const { return m_error; }

private:
    std::unique_ptr<RunPeers> m_peers;
    std::string m_error;
    bool m_initialised = false;
};

}  // namespace ostrel::cli
