#include "MpiPeers.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#if OSTREL_WITH_MPI
#include <mpi.h>
#endif

namespace ostrel::cli {

bool BuiltWithMpi() { return OSTREL_WITH_MPI != 0; }

bool StartedByMpiLauncher() {
    // Open MPI's mpirun, the PMIx and PMI launchers (MPICH's hydra, Slurm's srun).
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_SIZE", "PMI_RANK"})
        if (std::getenv(name)) return true;
    return false;
}

#if OSTREL_WITH_MPI

namespace {

class MpiPeers : public RunPeers {
public:
    MpiPeers() {
        MPI_Comm_rank(MPI_COMM_WORLD, &m_rank);
        MPI_Comm_size(MPI_COMM_WORLD, &m_size);
    }
    int Rank() const override { return m_rank; }
    int Size() const override { return m_size; }

    bool Meet(bool ok, std::string& reason) override {
        // The lowest failing rank, or the rank count when every rank is fine.
        int mine = ok ? m_size : m_rank;
        int first = m_size;
        // A rank that waits for slower ones sleeps instead of spinning in the library: ranks
        // often share cores with each other's threads, or with other work on the node.
        MPI_Request request;
        MPI_Iallreduce(&mine, &first, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD, &request);
        for (int done = 0, pause = 50;;) {
            MPI_Test(&request, &done, MPI_STATUS_IGNORE);
            if (done) break;
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
            pause = std::min(pause * 2, 5000);
        }
        if (first == m_size) return true;
        int length = first == m_rank ? static_cast<int>(reason.size()) : 0;
        MPI_Bcast(&length, 1, MPI_INT, first, MPI_COMM_WORLD);
        std::vector<char> text(reason.begin(), reason.end());
        text.resize(static_cast<std::size_t>(length));
        MPI_Bcast(text.data(), length, MPI_CHAR, first, MPI_COMM_WORLD);
        reason = "rank " + std::to_string(first) + ": " + std::string(text.begin(), text.end());
        return false;
    }

private:
    int m_rank = 0;
    int m_size = 1;
};

}  // namespace

MpiSession::MpiSession() {
    if (!StartedByMpiLauncher()) return;
    // The job's worker thread makes the MPI calls, not the thread that initialises MPI; only
    // one thread calls at a time.
    int provided = MPI_THREAD_SINGLE;
    if (MPI_Init_thread(nullptr, nullptr, MPI_THREAD_SERIALIZED, &provided) != MPI_SUCCESS) {
        m_error = "MPI could not be initialised";
        return;
    }
    m_initialised = true;
    if (provided < MPI_THREAD_SERIALIZED) {
        m_error = "the MPI library does not allow calls from the job's thread "
                  "(MPI_THREAD_SERIALIZED)";
        return;
    }
    m_peers = std::make_unique<MpiPeers>();
}

void MpiSession::LeaveBeforeStart(const std::string& reason) {
    std::string text = reason;
    if (m_peers) m_peers->Meet(false, text);
}

MpiSession::~MpiSession() {
    m_peers.reset();
    if (m_initialised) MPI_Finalize();
}

#else

MpiSession::MpiSession() {
    // Several copies of a binary without MPI would each run the whole job on the same files.
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE"}) {
        const char* size = std::getenv(name);
        if (size && std::atoi(size) > 1)
            m_error = "this ostrel-cli was built without MPI and cannot run as one of " +
                      std::string(size) + " ranks (rebuild it with -DOSTREL_WITH_MPI=ON)";
    }
}
void MpiSession::LeaveBeforeStart(const std::string&) {}
MpiSession::~MpiSession() {}

#endif

}  // namespace ostrel::cli
