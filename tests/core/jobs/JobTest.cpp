/*
 * These tests drive a job through a recording sink: how often a stepping reporter reports, how a
 * fraction becomes a percent and caption, that only the first Finish reaches the sink, and that
 * the first failure reason is kept.
 */
#include <gtest/gtest.h>

#include <vector>

#include "jobs/Job.h"

namespace ostrel {
namespace {

// Records every progress position and caption in order, counts finishes and keeps the last
// finish's caption and status.
struct RecordingSink : JobSink {
    std::vector<int> positions;
    std::vector<std::string> captions;
    int finishes = 0;
    std::string finishCaption, finishStatus;
    void OnProgress(int position, const std::string& caption) override {
        positions.push_back(position);
        captions.push_back(caption);
    }
    void OnStatusText(const std::string&) override {}
    void OnFinish(bool, const std::string& caption, const std::string& status) override {
        ++finishes;
        finishCaption = caption;
        finishStatus = status;
    }
};

TEST(Job, ThousandStepsReportAboutAHundredTimes) {
    Job job;
    RecordingSink sink;
    job.SetSink(&sink);
    ProgressReporter progress(job);
    for (int i = 0; i < 1000; ++i) progress.Step(i, 1000);
    // Between 90 and 101 reports for 1000 steps, so the reporter reports about once per percent,
    // not once per step.
    EXPECT_GE(sink.positions.size(), 90u);
    EXPECT_LE(sink.positions.size(), 101u);
}

TEST(Job, ProgressTruncatesAndFinishFillsTheBarOnce) {
    Job job;
    job.jobKind = kJobScaling;
    RecordingSink sink;
    job.SetSink(&sink);
    job.Begin();
    // 0.999 shows as 99, not 100: the percent is truncated, and only Finish brings the bar to 100.
    job.SetProgress(0.999f, true);
    EXPECT_EQ(sink.positions.back(), 99);
    EXPECT_EQ(sink.captions.back(), "Progress: 99%");
    job.Finish(false);
    job.Finish(true);  // a second Finish is ignored
    EXPECT_EQ(sink.positions.back(), 100);
    EXPECT_EQ(sink.captions.back(), "");
    EXPECT_EQ(sink.finishes, 1);
    EXPECT_EQ(sink.finishCaption, "Done scaling!");
    EXPECT_EQ(sink.finishStatus, "Failure To Complete!");
    EXPECT_EQ(job.running.load(), 0);
    EXPECT_EQ(job.succeeded.load(), 0);
}

TEST(Job, FirstFailureReasonIsKept) {
    Job job;
    job.Fail("cannot open dem.bin");
    job.Fail("later");
    EXPECT_EQ(job.FailureReason(), "cannot open dem.bin");
}

}  // namespace
}  // namespace ostrel
