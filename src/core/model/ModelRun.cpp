#include "model/ModelRun.h"

namespace ostrel {

// Placeholder until the run driver lands: reports the job as not done.
int RunModelThread(Job& job) {
    job.Fail("the model run is not available in this build");
    job.Finish(false);
    return 1;
}

}  // namespace ostrel
