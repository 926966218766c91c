#include "gui/viewer/AnimationDlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "gui/platform/Platform.h"
#include "gui/viewer/MapSession.h"
#include "gui/viewer/OstrelChildFrame.h"
#include "gui/viewer/OstrelView.h"
#include "project/PathRoutines.h"
#include "viewer/Map.h"

namespace ostrel::gui {

namespace {

constexpr const char* kControlError = "Error in Animation Control. Control will now close.";

struct ButtonSpec {
    const char* name;
    const char* text;
};
constexpr ButtonSpec kButtons[8] = {
    {"stopRewind", "Stop/Rewind"}, {"playBackward", "Play Backward"},
    {"playForward", "Play Forward"}, {"pause", "Pause"},
    {"firstFrame", "First Frame"}, {"previousFrame", "Previous Frame"},
    {"nextFrame", "Next Frame"}, {"lastFrame", "Last Frame"},
};

}  // namespace

CAnimationDlg::CAnimationDlg(QWidget* parent) : QDialog(parent, Qt::Window) {
    setObjectName("CAnimationDlg");
    m_mode = new QComboBox(this);
    m_mode->setObjectName("mode");
    m_mode->addItems({"Automatic", "Manual"});
    m_wait = new QComboBox(this);
    m_wait->setObjectName("wait");
    for (float seconds : kWaitSeconds) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(seconds));
        m_wait->addItem(text);
    }
    m_waitLabel = new QLabel("Wait Between Frames (seconds):", this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Mode:", this), 0, 0);
    layout->addWidget(m_mode, 0, 1);
    layout->addWidget(m_waitLabel, 0, 2);
    layout->addWidget(m_wait, 0, 3);
    for (int i = 0; i < 8; ++i) {
        auto* button = new QPushButton(kButtons[i].text, this);
        button->setObjectName(kButtons[i].name);
        button->setAutoDefault(false);
        layout->addWidget(button, 1 + i / 4, i % 4);
    }
    connect(Button("stopRewind"), &QPushButton::clicked, this, &CAnimationDlg::OnStopRewind);
    connect(Button("playBackward"), &QPushButton::clicked, this, &CAnimationDlg::OnPlayBackward);
    connect(Button("playForward"), &QPushButton::clicked, this, &CAnimationDlg::OnPlayForward);
    connect(Button("pause"), &QPushButton::clicked, this, &CAnimationDlg::OnPause);
    connect(Button("firstFrame"), &QPushButton::clicked, this, &CAnimationDlg::OnFirstFrame);
    connect(Button("previousFrame"), &QPushButton::clicked, this, &CAnimationDlg::OnPreviousFrame);
    connect(Button("nextFrame"), &QPushButton::clicked, this, &CAnimationDlg::OnNextFrame);
    connect(Button("lastFrame"), &QPushButton::clicked, this, &CAnimationDlg::OnLastFrame);
    connect(m_mode, &QComboBox::activated, this, [this] { OnModeChange(); });
    connect(m_wait, &QComboBox::activated, this, [this] { OnWaitChange(); });
    for (const char* name : {"firstFrame", "previousFrame", "nextFrame", "lastFrame"})
        Button(name)->setEnabled(false);
}

CAnimationDlg::~CAnimationDlg() {
    // Normally closing has stopped the worker already; a dialog destroyed otherwise still
    // never leaves a worker behind that uses it.
    StopAndJoin();
    RestoreMap();
}

QPushButton* CAnimationDlg::Button(const char* name) const {
    return findChild<QPushButton*>(name);
}

void CAnimationDlg::DeleteFrames(const std::vector<AnimationFrame>& keep) {
    std::error_code ec;
    for (const AnimationFrame& frame : m_frameNames) {
        bool kept = false;
        for (const AnimationFrame& k : keep) kept = kept || k.path == frame.path;
        if (!kept) std::filesystem::remove(frame.path, ec);
    }
    m_frameNames.clear();
    m_nFrames = 0;
}

void CAnimationDlg::RestoreMap() {
    if (!m_pMap) return;
    m_pMap->ShowOwnImage();
    if (!m_strSavedPath.empty()) {
        m_pMap->m_strPath = m_strSavedPath;
        m_pMap->m_strName = m_strSavedName;
    }
    if (m_pFrame) m_pFrame->setWindowTitle(m_strSavedTitle);
    RepaintMap();
    m_pMap = nullptr;
    m_strSavedPath.clear();
    m_strSavedName.clear();
    emit MapChanged();
}

bool CAnimationDlg::Start(int firstDay, int lastDay, CMap* map, QWidget* frame,
                          const std::string& outputTemplate, int day,
                          const std::vector<AnimationFrame>& frames) {
    StopAndJoin();
    RestoreMap();  // a previous map gets its own image, file, name and title back
    // The previous frames go, except those the new set reuses (same output, same names).
    DeleteFrames(frames);

    bool ok = map && frame && !outputTemplate.empty() && !frames.empty();
    if (ok) {
        const MapSize size = map->GetDisplaySize();
        // Frames are pictures of the whole display: a map shown too large has none.
        ok = static_cast<int64_t>(size.width) * size.height <= CMap::kMaxPictureBytes;
        if (ok && (size.width != m_nBufferWidth || size.height != m_nBufferHeight)) {
            try {
                m_pFrameBits.assign(static_cast<std::size_t>(size.width) * size.height, 0);
                m_nBufferWidth = size.width;
                m_nBufferHeight = size.height;
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        ok = ok && size.width > 0 && size.height > 0;
    }
    if (!ok) {
        m_frameNames = frames;  // deleted when the dialog closes
        m_nFrames = static_cast<int>(frames.size());
        CurrentPlatform().MessageBox(this, kControlError, kProgramTitle, Buttons::Ok, Icon::Warning);
        QTimer::singleShot(0, this, &QDialog::close);
        return false;
    }

    m_frameNames = frames;
    m_nFrames = static_cast<int>(frames.size());
    m_nFirstDay = firstDay;
    m_nLastDay = lastDay;
    int start = 0;
    for (int i = 0; i < m_nFrames; ++i)
        if (frames[i].day == day) start = i;
    m_nPos = start;
    m_nStartPos = start;
    m_pMap = map;
    m_strSavedPath = map->m_strPath;
    m_strSavedName = map->m_strName;
    m_pFrame = frame;
    m_strSavedTitle = frame->windowTitle();
    // A window destroyed without telling the dialog takes its map with it: the worker is
    // stopped and the map forgotten, never touched again.
    disconnect(m_frameGone);
    m_frameGone = connect(frame, &QObject::destroyed, this, [this] {
        StopAndJoin();
        m_pMap = nullptr;
        close();
    });
    // A zoom, a precision change or the colour table on this map, and its window closing,
    // end the animation first.
    for (QMetaObject::Connection& c : m_sessionLinks) disconnect(c);
    m_sessionLinks.clear();
    m_pView = nullptr;
    if (auto* child = qobject_cast<COstrelChildFrame*>(frame)) {
        m_pView = child->GetActiveView();
        CMapSession& session = child->Session();
        m_sessionLinks << connect(&session, &CMapSession::AnimationMustEnd, this,
                                  &CAnimationDlg::MapWindowClosing);
        m_sessionLinks << connect(&session, &CMapSession::Closing, this,
                                  &CAnimationDlg::MapWindowClosing);
    }
    m_szTemplate = outputTemplate;

    m_nWaitIndex = 0;
    m_nModeIndex = 0;
    m_wait->setCurrentIndex(0);
    m_mode->setCurrentIndex(0);
    OnModeChange();
    UpdateCaption(map->m_strName, m_nPos);
    return true;
}

void CAnimationDlg::MapWindowClosing() {
    StopAndJoin();
    RestoreMap();
    close();
}

void CAnimationDlg::UpdateCaption(const std::string& name, int index) {
    setWindowTitle(QString("Animation Control: %1: (%2:%3)")
                       .arg(QString::fromStdString(name))
                       .arg(index + 1)
                       .arg(m_nFrames));
}

void CAnimationDlg::ActivateMapWindow() {
    if (!m_pFrame) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_pFrame.data()); sub && sub->mdiArea()) {
        sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        m_pFrame->raise();
        m_pFrame->activateWindow();
    }
}

void CAnimationDlg::OnModeChange() {
    m_nModeIndex = m_mode->currentIndex();
    m_nWaitIndex = std::max(0, m_wait->currentIndex());
    const bool automatic = m_nModeIndex == 0;
    for (const char* name : {"previousFrame", "nextFrame", "firstFrame", "lastFrame"})
        Button(name)->setEnabled(!automatic);
    for (const char* name : {"playForward", "playBackward", "pause", "stopRewind"})
        Button(name)->setEnabled(automatic);
    m_wait->setEnabled(automatic);
    m_waitLabel->setEnabled(automatic);
    m_nWaitMs = static_cast<int>(kWaitSeconds[m_nWaitIndex] * 1000.0f);
    m_wait->setCurrentIndex(m_nWaitIndex);
    ActivateMapWindow();
}

void CAnimationDlg::OnWaitChange() {
    m_nModeIndex = m_mode->currentIndex();
    m_nWaitIndex = std::max(0, m_wait->currentIndex());
    m_nWaitMs = static_cast<int>(kWaitSeconds[m_nWaitIndex] * 1000.0f);
    ActivateMapWindow();
}

void CAnimationDlg::Play(bool refused, const char* refusal, bool forward, int from, int to) {
    if (m_bPlaying.load() || m_closing.load() || m_nFrames == 0) return;
    // The previous worker has been told to stop (nothing is playing): it ends within one
    // frame load, and must be gone before the next one starts.
    if (m_worker.joinable()) m_worker.join();
    std::lock_guard<std::recursive_mutex> lock(m_playLock);
    if (m_bPlaying.load()) return;
    if (refused) {
        if (refusal)
            CurrentPlatform().MessageBox(this, refusal, kProgramTitle, Buttons::Ok, Icon::Information);
        return;
    }
    ActivateMapWindow();
    m_bForward = forward ? 1 : 0;
    m_nFrom = from;
    m_nTo = to;
    m_bPlaying = 1;
    m_workerRunning = true;
    const int mode = m_nModeIndex;
    m_worker = std::thread([this, mode] { PlaybackWorker(mode); });
}

void CAnimationDlg::OnPlayForward() {
    const int pos = m_nPos;
    Play(pos == m_nFrames - 1, "Already At End!", true, pos + 1, m_nFrames - 1);
}
void CAnimationDlg::OnPlayBackward() {
    const int pos = m_nPos;
    Play(pos == 0, "Already At Start!", false, pos - 1, 0);
}
void CAnimationDlg::OnNextFrame() {
    const int pos = m_nPos;
    Play(pos == m_nFrames - 1, "Already At End!", true, pos + 1, pos + 1);
}
void CAnimationDlg::OnPreviousFrame() {
    const int pos = m_nPos;
    Play(pos == 0, "Already At Start!", false, pos - 1, pos - 1);
}
void CAnimationDlg::OnFirstFrame() { Play(m_nPos == 0, nullptr, true, 0, 0); }
void CAnimationDlg::OnLastFrame() {
    Play(m_nPos == m_nFrames - 1, nullptr, true, m_nFrames - 1, m_nFrames - 1);
}

void CAnimationDlg::OnPause() {
    ActivateMapWindow();
    m_bPlaying = 0;
    m_waitWake.notify_all();
}

void CAnimationDlg::OnStopRewind() {
    ActivateMapWindow();
    // A worker that was told to stop must be gone before "First Frame" may start another,
    // and it needs the lock on its way out: it is awaited before the lock is taken.
    if (!m_bPlaying.load() && m_worker.joinable()) m_worker.join();
    std::lock_guard<std::recursive_mutex> lock(m_playLock);
    if (m_bPlaying.load()) {
        m_bPlaying = 0;  // stop only, no rewind
        m_waitWake.notify_all();
        return;
    }
    if (m_nPos != 0) OnFirstFrame();
}

// Sleeps the wait between frames; a stop or a close ends it early. False when stopped.
bool CAnimationDlg::WaitBetweenFrames() {
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_waitWake.wait_for(lock, std::chrono::milliseconds(std::max(0, m_nWaitMs.load())),
                        [this] { return m_closing.load() || !m_bPlaying.load(); });
    return m_bPlaying.load() && !m_closing.load();
}

void CAnimationDlg::PlaybackWorker(int mode) {
    bool error = false;
    if (mode == 0) WaitBetweenFrames();
    std::unique_lock<std::recursive_mutex> lock(m_playLock);
    const int step = m_bForward ? 1 : -1;
    for (int i = m_nFrom; (m_bForward ? i <= m_nTo : i >= m_nTo) && m_bPlaying.load() &&
                          !m_closing.load() && !error;
         i += step) {
        lock.unlock();
        if (i < 0 || i >= m_nFrames ||
            !m_pMap->LoadFrameBitmap(m_frameNames[i].path, m_pFrameBits)) {
            error = true;
        } else {
            m_nPos = i;
            // Names, titles and painting belong to the user-interface thread.
            QMetaObject::invokeMethod(this, [this, i] { OnFrameShown(i); }, Qt::QueuedConnection);
            WaitBetweenFrames();
        }
        lock.lock();
    }
    lock.unlock();
    if (error && !m_closing.load())
        QMetaObject::invokeMethod(this, [this] { OnPlaybackError(); }, Qt::QueuedConnection);
    m_bPlaying = 0;
    m_workerRunning = false;
}

void CAnimationDlg::RepaintMap() {
    // The map is drawn by the view's viewport: repainting the window frame around it would
    // leave the previous picture on the screen.
    if (m_pView)
        m_pView->viewport()->repaint();
    else if (m_pFrame)
        m_pFrame->repaint();
}

void CAnimationDlg::OnFrameShown(int index) {
    if (!m_pMap || index < 0 || index >= m_nFrames) return;
    const std::string dayFile = BuildNumberedPath(m_szTemplate, m_frameNames[index].day);
    const std::string name = FileNameOfPath(dayFile);
    m_pMap->m_strPath = dayFile;
    m_pMap->m_strName = name;
    if (m_pFrame) m_pFrame->setWindowTitle(QString::fromStdString(name));
    RepaintMap();
    UpdateCaption(name, index);
    emit MapChanged();
}

void CAnimationDlg::OnPlaybackError() {
    CurrentPlatform().MessageBox(this, kControlError, kProgramTitle, Buttons::Ok, Icon::Warning);
    close();
}

void CAnimationDlg::StopAndJoin() {
    m_bPlaying = 0;
    m_waitWake.notify_all();
    // The worker never waits for this thread, so it ends within one frame load.
    if (m_worker.joinable()) m_worker.join();
}

void CAnimationDlg::closeEvent(QCloseEvent* event) {
    if (m_released) {
        QDialog::closeEvent(event);
        return;
    }
    m_closing = true;
    m_bPlaying = 0;
    m_waitWake.notify_all();
    if (m_workerRunning.load()) {
        // Nothing is released while the worker may still use the frames, the buffer or the
        // map; the close is tried again once it has returned, without waiting here.
        event->ignore();
        QTimer::singleShot(5, this, &QWidget::close);
        return;
    }
    StopAndJoin();
    std::error_code ec;
    for (const AnimationFrame& frame : m_frameNames) std::filesystem::remove(frame.path, ec);
    m_frameNames.clear();
    m_nFrames = 0;
    m_pFrameBits.clear();
    m_nBufferWidth = m_nBufferHeight = 0;
    RestoreMap();
    m_released = true;
    emit Closed();
    QDialog::closeEvent(event);
    deleteLater();
}

void CAnimationDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape never close the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ostrel::gui
