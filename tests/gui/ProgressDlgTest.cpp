// The progress dialog as a user meets it: the running state, the outcome of a worker that
// succeeds, fails or is cancelled, and the rule that it never closes under a running worker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "ModalScript.h"
#include "gui/jobs/ProgressDlg.h"

namespace ostrel::gui::test {
namespace {

std::atomic<bool> g_release{false};

int SucceedingWorker(Job& job) {
    job.SetStatusText("Working..");
    job.SetProgress(0.5f, true);
    job.Finish(true);
    return 0;
}

int FailingWorker(Job& job) {
    job.SetStatusText("Reading inputs..");
    job.Fail("dem.bin: file too short");
    job.Finish(false);
    return 1;
}

// Runs until asked to stop, then tidies up and reports a failure, as the workers do.
int StoppableWorker(Job& job) {
    job.SetStatusText("Simulating..");
    while (job.ShouldContinue()) {
        job.SetProgress(0.999f, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    job.Finish(false);
    return 1;
}

// Waits for the test to release it, so the test can look at the running dialog.
int HeldWorker(Job& job) {
    job.SetProgress(0.999f, true);
    while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    job.Finish(true);
    return 0;
}

void PressEscape(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

struct Seen {
    QString caption, status, button;
    QString reason;  // the failure reason line, empty while it is hidden
    int bar = -1;
    bool visible = false;
};

Seen Look(CProgressDlg& dialog) {
    Seen seen;
    seen.caption = dialog.windowTitle();
    seen.status = dialog.findChild<QLabel*>("statusText")->text();
    seen.button = dialog.findChild<QPushButton*>("button")->text();
    seen.bar = dialog.findChild<QProgressBar*>("progressBar")->value();
    const auto* reason = dialog.findChild<QLabel*>("failureReason");
    seen.reason = reason->isVisible() ? reason->text() : QString();
    seen.visible = dialog.isVisible();
    return seen;
}

// Waits, processing events, until the dialog shows the worker's end.
void WaitForOk(CProgressDlg& dialog) {
    QPushButton* button = dialog.findChild<QPushButton*>("button");
    for (int i = 0; i < 5000 && button->text() != "OK"; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(ProgressDlg, NewDialogHasEmptyCaptionAndCancelButton) {
    CProgressDlg dialog;
    EXPECT_EQ(dialog.job().jobKind, kJobModelRun);
    EXPECT_EQ(dialog.job().keepRunning.load(), 0);
    EXPECT_EQ(dialog.job().running.load(), 0);
    const Seen seen = Look(dialog);
    EXPECT_EQ(seen.caption, "");
    EXPECT_EQ(seen.button, "Cancel");
    EXPECT_EQ(seen.bar, 0);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
}

struct OutcomeCase {
    const char* name;
    int32_t kind;
    JobWorker worker;
    int expectedResult;
    const char* caption;
    const char* status;
};

class ProgressOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ProgressOutcome, StaysOpenWithOutcomeUntilOkThenReturnsResult) {
    const OutcomeCase& c = GetParam();
    CProgressDlg dialog;
    dialog.job().jobKind = c.kind;
    dialog.SetWorker(c.worker);
    Seen atEnd;
    WhenModal([&] {
        WaitForOk(dialog);
        // The worker has ended; the dialog waits for the user.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        atEnd = Look(dialog);
        dialog.findChild<QPushButton*>("button")->click();
    });
    const int result = dialog.exec();
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_TRUE(atEnd.visible);
    EXPECT_EQ(atEnd.button, "OK");
    EXPECT_EQ(atEnd.bar, 100);
    EXPECT_EQ(atEnd.caption, c.caption);
    EXPECT_EQ(atEnd.status, c.status);
    // A failure also says why, below the outcome line.
    EXPECT_EQ(atEnd.reason, c.expectedResult == 2 ? "dem.bin: file too short" : "");
    EXPECT_EQ(dialog.job().running.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProgressOutcome,
    ::testing::Values(
        OutcomeCase{"ModelRunSuccess", kJobModelRun, &SucceedingWorker, 1, "Done!",
                    "Successful Completion!"},
        OutcomeCase{"ClimateFailure", kJobClimate, &FailingWorker, 2, "Done!",
                    "Failure To Complete!"},
        OutcomeCase{"CurvePoints", kJobCurvePoints, &SucceedingWorker, 1,
                    "Done computing curve points!", "Successful Completion!"},
        OutcomeCase{"AnimationFrames", kJobAnimationFrames, &FailingWorker, 2,
                    "Done preparing animation frames!", "Failure To Complete!"},
        OutcomeCase{"Scaling", kJobScaling, &SucceedingWorker, 1, "Done scaling!",
                    "Successful Completion!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressDlg, RunningDialogShowsTruncatedPercentAndRefusesToClose) {
    g_release = false;
    CProgressDlg dialog;
    dialog.SetWorker(&HeldWorker);
    Seen running;
    bool visibleAfterClose = false;
    WhenModal([&] {
        for (int i = 0; i < 2000 && dialog.windowTitle().isEmpty(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        running = Look(dialog);
        // Neither a close request nor an attempt to end the modal loop closes it now.
        dialog.close();
        dialog.done(1);
        QApplication::processEvents();
        visibleAfterClose = dialog.isVisible();
        g_release = true;
        WaitForOk(dialog);
        dialog.OnButton();
    });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(running.caption, "Progress: 99%");
    EXPECT_EQ(running.bar, 99);
    EXPECT_EQ(running.button, "Cancel");
    EXPECT_TRUE(visibleAfterClose);
}

TEST(ProgressDlg, EscapeRequestsStopAndTheStoppedJobEndsAsFailure) {
    CProgressDlg dialog;
    dialog.SetWorker(&StoppableWorker);
    Seen afterStop;
    int keepRunningAfterEscape = -1;
    WhenModal([&] {
        PressEscape(dialog);
        keepRunningAfterEscape = dialog.job().keepRunning.load();
        WaitForOk(dialog);
        afterStop = Look(dialog);
        PressEscape(dialog);  // now the same as "OK"
    });
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_EQ(keepRunningAfterEscape, 0);
    EXPECT_EQ(afterStop.status, "Failure To Complete!");
    EXPECT_EQ(afterStop.caption, "Done!");
    EXPECT_EQ(afterStop.button, "OK");
}

TEST(ProgressDlg, KindWithoutWorkerFailsHonestly) {
    CProgressDlg dialog;
    dialog.job().jobKind = kJobScaling;
    WhenModal([&] {
        WaitForOk(dialog);
        dialog.OnButton();
    });
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_FALSE(dialog.job().FailureReason().empty());
}

}  // namespace
}  // namespace ostrel::gui::test
