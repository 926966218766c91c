// The animation control on four frames of a small output: its opening state, manual steps and
// their refusals, playback over partial ranges, stop and rewind, a frame that disappeared, and
// closing while playing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "ScriptedPlatform.h"
#include "gui/viewer/AnimationDlg.h"
#include "project/RasterConventions.h"
#include "viewer/AnimationFrames.h"
#include "viewer/Map.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel::gui::test {
namespace {

// Polls done while pumping events and returns false once ms milliseconds (5000 by default) have
// passed. done is checked before the clock, so a condition already true returns at once.
// deleteLater requests are delivered explicitly on each pass because processEvents alone does not
// run them here; without that, a QPointer such as dialog would never turn null.
bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more round after the condition holds, so work queued by the same event (restoring,
    // closing, deleting) is finished before the test checks results.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// Each test gets four 8 by 4 float frames for days 1 to 4, a map showing day 2, and an animation
// control already started on that map.
class Animation : public ::testing::Test {
protected:
    void SetUp() override {
        for (int day = 1; day <= 4; ++day) {
            std::vector<float> v(8 * 4);
            // The day times i mod 5, so every day's grid differs: on day 3 at i = 7 the value is 3
            // * 2 = 6.
            for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(day * (i % 5));
            // 32 floats of 4 bytes each, 128 bytes per file, written raw with no header.
            std::ofstream(Path("NPP" + std::to_string(day) + ".bin"), std::ios::binary)
                .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
        }
        map.m_strPath = Path("NPP2.bin");
        map.m_strName = "NPP2.bin";
        map.m_strColorFile = ColorFilePath(map.m_strName);
        map.SetAvailableSize(4, 8);
        // 8 pixels by 4 lines, matching the 32 values written above.
        map.SetSpecs(0, 8, 4, kFloat32, 0, 2, "Daily NPP");
        ASSERT_TRUE(map.Serialize(false));

        Job job;
        auto p = std::make_unique<AnimationFramesParameters>();
        p->m_szFrameTemplate = Path("NPP.bin");
        p->m_szFrameDir = SessionTempDirectory();
        p->m_nFrameFirstDay = 1;
        p->m_nFrameLastDay = 4;
        p->m_pFrameMap = &map;
        job.parameters = std::move(p);
        job.Begin();
        // The frame files are built once here from the NPP.bin template; the test expects exactly
        // one per day.
        ASSERT_EQ(RunAnimationFramesThread(job), 0) << job.FailureReason();
        frames = job.ParametersAs<AnimationFramesParameters>()->m_szFrameFiles;
        ASSERT_EQ(frames.size(), 4u);

        window.setWindowTitle("NPP2.bin");
        dialog = new CAnimationDlg;
        // Records the map's name at each MapChanged, which gives the order in which frames were
        // shown.
        QObject::connect(dialog, &CAnimationDlg::MapChanged, [this] { shown.push_back(map.m_strName); });
        QObject::connect(dialog, &CAnimationDlg::Closed, [this] { closed = true; });
        dialog->show();
        // Started on day 2 of days 1 to 4. The tests expect this as position 1, since positions
        // count from 0.
        ASSERT_TRUE(dialog->Start(1, 4, &map, &window, Path("NPP.bin"), 2, frames));
        // Drops anything Start itself reported, so shown holds only what each test causes.
        shown.clear();
    }
    void TearDown() override {
        // dialog is already null if a test saw it deleted. Otherwise it is closed here, and the
        // teardown waits for its deletion before removing the color file.
        if (dialog) dialog->close();
        WaitUntil([this] { return dialog.isNull(); });
        DeleteColorFile(map.m_strColorFile);
    }
    std::string Path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    void Manual() {
        // Index 1 of the mode box is the mode that enables the step buttons, as the first test
        // checks. OnModeChange is called explicitly after the index change, and a 1 ms wait keeps
        // steps quick.
        dialog->ModeBox()->setCurrentIndex(1);
        dialog->OnModeChange();
        dialog->SetWaitMs(1);
    }
    // Returns false if playback has not stopped within 5 s; callers assert on the result.
    bool Idle() {
        return WaitUntil([this] { return !dialog->IsPlaying(); });
    }

    QTemporaryDir dir;
    // Records messages instead of showing them; the tests compare platform.messages.
    ScriptedPlatform platform;
    CMap map;
    std::vector<AnimationFrame> frames;
    // Stands in for the map window whose title the control keeps in step with the frame shown.
    QWidget window;
    // A QPointer because the control deletes itself after closing, and this pointer turns null at
    // that point.
    QPointer<CAnimationDlg> dialog;
    std::vector<std::string> shown;
    bool closed = false;
};

TEST_F(Animation, OpensAutomaticOnTheDayOfTheWindow) {
    // "(2:4)" means day 2 of last day 4, while Position counts from 0, so day 2 is position 1. The
    // wait box shows seconds, and "0.5" corresponds to 500 ms.
    EXPECT_EQ(dialog->windowTitle(), "Animation Control: NPP2.bin: (2:4)");
    EXPECT_EQ(dialog->Position(), 1);
    EXPECT_EQ(dialog->ModeBox()->currentText(), "Automatic");
    EXPECT_EQ(dialog->WaitBox()->currentText(), "0.5");
    EXPECT_EQ(dialog->WaitMs(), 500);
    // In automatic mode the step buttons are off and the play buttons on; manual mode turns the
    // step buttons on, turns pause off and locks the wait box.
    EXPECT_FALSE(dialog->Button("nextFrame")->isEnabled());
    EXPECT_TRUE(dialog->Button("playForward")->isEnabled());
    Manual();
    EXPECT_TRUE(dialog->Button("nextFrame")->isEnabled());
    EXPECT_FALSE(dialog->Button("pause")->isEnabled());
    EXPECT_FALSE(dialog->WaitBox()->isEnabled());
}

TEST_F(Animation, ManualStepsAndTheirRefusals) {
    Manual();
    dialog->OnLastFrame();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(dialog->Position(), 3);
    EXPECT_EQ(map.m_strName, "NPP4.bin");
    EXPECT_EQ(window.windowTitle(), "NPP4.bin");
    EXPECT_EQ(dialog->windowTitle(), "Animation Control: NPP4.bin: (4:4)");
    // Two further moves past the end leave exactly one message, as the check below expects.
    dialog->OnNextFrame();
    dialog->OnLastFrame();
    EXPECT_EQ(platform.messages, QStringList{"Already At End!"});
    dialog->OnFirstFrame();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(dialog->Position(), 0);
    // The same at the start: two moves before the first frame add only one message.
    dialog->OnPreviousFrame();
    dialog->OnFirstFrame();
    EXPECT_EQ(platform.messages, (QStringList{"Already At End!", "Already At Start!"}));
    dialog->OnNextFrame();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(dialog->Position(), 1);
}

TEST_F(Animation, PlaysForwardAndBackwardOverPartialRanges) {
    dialog->SetWaitMs(2);
    dialog->OnPlayForward();  // from frame 2 of 4: shows 3 and 4
    ASSERT_TRUE(Idle());
    // From day 2 only days 3 and 4 remain, so there are just two MapChanged signals.
    EXPECT_EQ(shown, (std::vector<std::string>{"NPP3.bin", "NPP4.bin"}));
    dialog->OnPlayForward();
    EXPECT_EQ(platform.messages, QStringList{"Already At End!"});
    shown.clear();
    // Backward from day 4 passes days 3 and 2 and ends on day 1, position 0.
    dialog->OnPlayBackward();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(shown, (std::vector<std::string>{"NPP3.bin", "NPP2.bin", "NPP1.bin"}));
    EXPECT_EQ(dialog->Position(), 0);
    dialog->OnPlayBackward();
    EXPECT_EQ(platform.messages, (QStringList{"Already At End!", "Already At Start!"}));
}

TEST_F(Animation, StopThenRewind) {
    // Long enough that no frame has advanced when the stop arrives, so the position stays 1.
    dialog->SetWaitMs(300);
    dialog->OnPlayForward();
    EXPECT_TRUE(dialog->IsPlaying());
    dialog->OnStopRewind();  // only stops
    ASSERT_TRUE(Idle());
    EXPECT_EQ(dialog->Position(), 1);
    dialog->SetWaitMs(2);
    dialog->OnStopRewind();  // idle, not on the first frame: back to the first frame
    ASSERT_TRUE(Idle());
    EXPECT_EQ(dialog->Position(), 0);
    EXPECT_EQ(map.m_strName, "NPP1.bin");
}

TEST_F(Animation, AMissingFrameClosesTheControlAndRestoresTheMap) {
    // frames[2] is day 3, the first frame playback from day 2 needs.
    std::filesystem::remove(frames[2].path);
    dialog->SetWaitMs(2);
    dialog->OnPlayForward();
    ASSERT_TRUE(WaitUntil([this] { return closed; }));
    EXPECT_EQ(platform.messages, QStringList{"Error in Animation Control. Control will now close."});
    // After the error the map goes back to the file it showed before playback, and every frame
    // file is removed.
    EXPECT_EQ(map.m_strName, "NPP2.bin");
    EXPECT_EQ(map.m_strPath, Path("NPP2.bin"));
    EXPECT_EQ(window.windowTitle(), "NPP2.bin");
    for (const AnimationFrame& frame : frames) EXPECT_FALSE(std::filesystem::exists(frame.path));
}

TEST_F(Animation, ClosingWhilePlayingStopsFirstAndRestores) {
    // Taken before playback, to show that the restored map image matches the original byte for
    // byte.
    DeviceBitmap before;
    ASSERT_TRUE(map.CopyBitmapTo(before));
    dialog->SetWaitMs(20);
    dialog->OnPlayForward();
    // Waits for the first frame, so the close happens in the middle of playback.
    WaitUntil([this] { return !shown.empty(); });
    dialog->close();
    ASSERT_TRUE(WaitUntil([this] { return closed && dialog.isNull(); }));
    EXPECT_EQ(map.m_strName, "NPP2.bin");
    EXPECT_EQ(window.windowTitle(), "NPP2.bin");
    DeviceBitmap after;
    ASSERT_TRUE(map.CopyBitmapTo(after));
    EXPECT_EQ(after.bits, before.bits);
    for (const AnimationFrame& frame : frames) EXPECT_FALSE(std::filesystem::exists(frame.path));
}

TEST_F(Animation, TheMapWindowClosingEndsTheAnimation) {
    dialog->SetWaitMs(20);
    dialog->OnPlayForward();
    // The map window's own notice that it is closing, sent while playback is running.
    dialog->MapWindowClosing();
    ASSERT_TRUE(WaitUntil([this] { return closed && dialog.isNull(); }));
    EXPECT_EQ(map.m_strName, "NPP2.bin");
}

TEST_F(Animation, AWindowDestroyedWithoutAWordStopsPlayback) {
    // Started again on another window: the first gets its title back, the frames stay.
    auto* other = new QWidget;
    other->setWindowTitle("NPP1.bin");
    // Restarting on another window at day 1 gives the first window its old title back and reuses
    // the same frame files.
    ASSERT_TRUE(dialog->Start(1, 4, &map, other, Path("NPP.bin"), 1, frames));
    EXPECT_EQ(window.windowTitle(), "NPP2.bin");
    dialog->SetWaitMs(20);
    dialog->OnPlayForward();
    // Destroyed without calling MapWindowClosing. The control is still expected to close, and to
    // report nothing.
    delete other;
    ASSERT_TRUE(WaitUntil([this] { return closed && dialog.isNull(); }));
    EXPECT_TRUE(platform.messages.isEmpty());
}

}  // namespace
}  // namespace ostrel::gui::test
