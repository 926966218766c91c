// Holds SIGINT and SIGTERM pending while a command works outside its job (loading before
// it, cleaning up after it), so that the command removes its temporary files before it
// ends. A job run meanwhile still sees them as a stop (RunJobInTerminal waits for them).
#pragma once

#include <signal.h>

namespace ostrel::cli {

class DeferredInterrupts {
public:
    DeferredInterrupts();
    // Consumes a signal still pending and restores the earlier mask.
    ~DeferredInterrupts();
    DeferredInterrupts(const DeferredInterrupts&) = delete;
    DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

    // True when SIGINT or SIGTERM came and no job consumed it (it is consumed now).
    bool Came();

private:
    sigset_t m_set;
    sigset_t m_previous;
};

}  // namespace ostrel::cli
