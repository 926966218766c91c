#include "jobs/JobClosing.h"

#include <exception>
#include <new>

#include "jobs/Job.h"
#include "jobs/PeerMeetings.h"

namespace ostrel {

int RunJobToItsEnd(Job& job, const JobFailureTexts& texts, const std::function<bool()>& work,
                   PeerMeetings* meetings) {
    bool ok = false;
    try {
        ok = work();
    } catch (const std::bad_alloc&) {
        job.Fail(texts.outOfMemory);
        ok = false;
    } catch (const std::exception& e) {
        // Whatever goes wrong, the job still ends with its one Finish.
        job.Fail(texts.stopped + ": " + e.what());
        ok = false;
    }
    if (meetings) {
        // A rank that failed on its own meets the others once more, as a failure.
        meetings->Leave();
        if (meetings->Failed()) ok = false;
    }
    job.Finish(ok);
    return ok ? 0 : 1;
}

}  // namespace ostrel
