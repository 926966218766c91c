#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "jobs/Job.h"
#include "jobs/JobClosing.h"

namespace ostrel {
namespace {

// However the work ends (success, a reported failure, memory running out, any other
// exception), the job finishes exactly once with the matching outcome and exit status.
TEST(JobClosing, EveryEndFinishesTheJobOnceWithItsReason) {
    const JobFailureTexts texts{"out of memory here", "the work stopped"};
    struct Case {
        const char* name;
        std::function<bool(Job&)> work;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"success", [](Job&) { return true; }, 0, ""},
        {"failure", [](Job& j) { j.Fail("no input"); return false; }, 1, "no input"},
        {"memory", [](Job&) -> bool { throw std::bad_alloc(); }, 1, "out of memory here"},
        {"exception", [](Job&) -> bool { throw std::runtime_error("disk gone"); }, 1,
         "the work stopped: disk gone"},
    };
    for (const Case& c : cases) {
        Job job;
        job.Begin();
        EXPECT_EQ(RunJobToItsEnd(job, texts, [&] { return c.work(job); }), c.status) << c.name;
        EXPECT_EQ(job.running.load(), 0) << c.name;
        EXPECT_EQ(job.succeeded.load(), c.status == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(job.FailureReason(), c.reason) << c.name;
    }
}

}  // namespace
}  // namespace ostrel
