#include "model/ClimateInterpolation.h"

namespace ostrel {

// Placeholder until the climate interpolation lands: reports the job as not done.
int RunClimateThread(Job& job) {
    job.Fail("the climate interpolation is not available in this build");
    job.Finish(false);
    return 1;
}

}  // namespace ostrel
