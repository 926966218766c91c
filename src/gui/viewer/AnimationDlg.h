// The animation control: plays the frames of a daily output inside the map's own window,
// forwards or backwards, continuously ("Automatic") or one frame per press ("Manual"), with a
// chosen wait between frames. Each frame shown makes the map stand for its day (file, name,
// window title). Closing deletes the frames and gives the map window back its own image, file,
// name and title.
//
// Playback runs on a worker thread that only loads frame pixels into the map (under the map's
// lock) and posts a message per frame; everything that touches windows or the map's names
// happens on the user-interface thread when that message arrives. The worker never waits for
// the user-interface thread, so closing can stop it and wait for its end without a deadlock;
// the window is released only once the worker has returned.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "viewer/AnimationFrames.h"
#include "viewer/DeviceBitmap.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ostrel {
class CMap;
}

namespace ostrel::gui {

class COstrelView;

class CAnimationDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAnimationDlg(QWidget* parent = nullptr);
    ~CAnimationDlg() override;

    // Takes over a finished frame set of `map`, shown in the window `frame`; `day` is the day
    // the window shows. A dialog that already animates another map first gives it back its
    // own image, file, name and title. Shows "Error in Animation Control. Control will now
    // close." and closes when an argument is missing or no frame buffer can be had.
    bool Start(int firstDay, int lastDay, CMap* map, QWidget* frame,
               const std::string& outputTemplate, int day,
               const std::vector<AnimationFrame>& frames);

    // Stops a running playback and waits for its worker (it never waits for this thread).
    void StopPlayback() { StopAndJoin(); }

    // The map window calls this while it closes, before its map goes: playback stops, the map
    // gets its own image, file and name back, and the dialog closes.
    void MapWindowClosing();

    // Playback buttons.
    void OnPlayForward();
    void OnPlayBackward();
    void OnNextFrame();
    void OnPreviousFrame();
    void OnFirstFrame();
    void OnLastFrame();
    void OnPause();
    void OnStopRewind();
    void OnModeChange();
    void OnWaitChange();

    int Position() const { return m_nPos.load(); }
    int FrameCount() const { return m_nFrames; }
    bool IsPlaying() const { return m_bPlaying.load() != 0; }
    int WaitMs() const { return m_nWaitMs.load(); }
    CMap* Map() const { return m_pMap; }
    QWidget* Frame() const { return m_pFrame; }
    QComboBox* ModeBox() const { return m_mode; }
    QComboBox* WaitBox() const { return m_wait; }
    QPushButton* Button(const char* name) const;
    // Shortens the waits (tests).
    void SetWaitMs(int ms) { m_nWaitMs.store(ms); }

    static constexpr float kWaitSeconds[9] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f,
                                              3.0f, 4.0f, 5.0f, 10.0f};

signals:
    // A frame was shown, or the map got its own image back: the map data window refreshes.
    void MapChanged();
    // The dialog is gone; the application forgets it.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Starts a playback of frames from..to unless one is running; `refusal` is shown instead
    // when `refused` (nullptr: refused silently).
    void Play(bool refused, const char* refusal, bool forward, int from, int to);
    void PlaybackWorker(int mode);
    bool WaitBetweenFrames();
    void OnFrameShown(int index);
    void OnPlaybackError();
    void StopAndJoin();
    void RestoreMap();
    // Shows the map's present image in its window.
    void RepaintMap();
    void DeleteFrames(const std::vector<AnimationFrame>& keep);
    void ActivateMapWindow();
    void UpdateCaption(const std::string& name, int index);

    std::recursive_mutex m_playLock;
    int m_nFirstDay = 0;
    int m_nLastDay = 0;
    CMap* m_pMap = nullptr;
    QPointer<QWidget> m_pFrame;
    QPointer<COstrelView> m_pView;  // the view inside m_pFrame that draws the map
    QMetaObject::Connection m_frameGone;
    QList<QMetaObject::Connection> m_sessionLinks;
    std::string m_szTemplate;
    std::vector<AnimationFrame> m_frameNames;
    int m_nBufferWidth = 0;
    int m_nBufferHeight = 0;
    int m_bForward = 1;
    std::atomic<int32_t> m_bPlaying{0};
    std::atomic<int32_t> m_nWaitMs{500};
    std::vector<uint8_t> m_pFrameBits;
    int m_nFrames = 0;
    std::atomic<int32_t> m_nPos{0};
    int m_nFrom = 0;
    int m_nTo = 0;
    int m_nWaitIndex = 0;
    int m_nModeIndex = 0;
    std::string m_strSavedPath;
    std::string m_strSavedName;
    QString m_strSavedTitle;
    int m_nStartPos = 0;

    std::thread m_worker;
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_workerRunning{false};
    std::mutex m_waitMutex;
    std::condition_variable m_waitWake;
    bool m_released = false;

    QComboBox* m_mode = nullptr;
    QComboBox* m_wait = nullptr;
    QLabel* m_waitLabel = nullptr;
};

}  // namespace ostrel::gui
