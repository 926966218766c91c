// The one way a job's thread ends, whatever its work.
#pragma once

#include <functional>
#include <string>

namespace ostrel {

class Job;
class PeerMeetings;

// What a job's failure reasons call it when its work throws: "<outOfMemory>" when memory runs
// out, "<stopped>: <what>" for any other exception.
struct JobFailureTexts {
    std::string outOfMemory;
    std::string stopped;
};

// Runs `work` (true: the job succeeded) and closes the job: an exception becomes a failure
// with its reason, a distributed job leaves its peers (a failed meeting fails the job, so that
// no rank is left waiting), and the job finishes exactly once. Returns the thread's exit
// status: 0 when the job succeeded, 1 otherwise.
int RunJobToItsEnd(Job& job, const JobFailureTexts& texts, const std::function<bool()>& work,
                   PeerMeetings* meetings = nullptr);

}  // namespace ostrel
