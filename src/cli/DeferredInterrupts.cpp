/*
 * Blocks SIGINT and SIGTERM for the object's lifetime and drains them with zero-timeout
 * sigtimedwait calls, so pending signals are consumed rather than acted on.
 */
#include "DeferredInterrupts.h"

#include <pthread.h>
#include <time.h>

namespace ostrel::cli {

DeferredInterrupts::DeferredInterrupts() {
    sigemptyset(&m_set);
    sigaddset(&m_set, SIGINT);
    sigaddset(&m_set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_set, &m_previous);
}

DeferredInterrupts::~DeferredInterrupts() {
    // Draining before the mask is restored keeps a held signal from being delivered by the restore
    // itself.
    Came();
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

bool DeferredInterrupts::Came() {
    timespec zero{0, 0};
    bool came = false;
    while (sigtimedwait(&m_set, nullptr, &zero) > 0) came = true;
    return came;
}

}  // namespace ostrel::cli
