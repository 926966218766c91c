// Pictures of the analysis tools for the documentation: the time-series window on a daily NPP
// series, the animation control during playback and the scaling dialog. Runs only when
// OSTREL_SCREENSHOT_DIR names a directory and OSTREL_SCREENSHOT_PROJECT a project that has
// been run (under a virtual X server).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <thread>

#include "gui/jobs/ScaleInputDlg.h"
#include "gui/viewer/AnimationDlg.h"
#include "gui/viewer/ListGraphDlg.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"
#include "project/RasterConventions.h"
#include "viewer/AnimationFrames.h"
#include "viewer/Map.h"
#include "viewer/SessionTempDirectory.h"
#include "viewer/TimeSeries.h"

namespace ostrel::gui::test {
namespace {

// Runs the event loop for about ms milliseconds instead of sleeping outright, so pending paints,
// layouts and timers such as the animation's frame steps get handled; each pass processes events
// for up to 10 ms and then sleeps 5 ms.
void Settle(int ms = 200) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Shows the widget and lets 200 ms of events pass so it is laid out and painted. It then grabs the
// widget and writes name.png into the directory named by OSTREL_SCREENSHOT_DIR.
void Shot(QWidget& widget, const char* name) {
    widget.show();
    Settle();
    widget.grab().save(QDir(qEnvironmentVariable("OSTREL_SCREENSHOT_DIR")).filePath(QString(name) + ".png"));
}

// A stand-in for the map window: shows the map's current image.
class MapPicture : public QWidget {
public:
    // Fixed to the map's display size, so the grab matches the map image pixel for pixel.
    explicit MapPicture(CMap& map) : m_map(map) { setFixedSize(map.GetDisplaySize().width, map.GetDisplaySize().height); }
    // Repaints from a fresh copy of the map's bitmap on every paint, so the picture follows
    // whatever frame the animation control has loaded into the map; when CopyBitmapTo fails,
    // nothing is drawn.
    void paintEvent(QPaintEvent*) override {
        DeviceBitmap image;
        if (!m_map.CopyBitmapTo(image)) return;
        // One byte per pixel, with the bitmap's palette as the color table and each RgbQuad turned
        // into an opaque qRgb.
        QImage picture(image.width, image.height, QImage::Format_Indexed8);
        QList<QRgb> colors;
        for (const RgbQuad& q : image.palette) colors.push_back(qRgb(q.red, q.green, q.blue));
        picture.setColorTable(colors);
        for (int y = 0; y < image.height; ++y) std::copy_n(image.TopRow(y), image.width, picture.scanLine(y));
        QPainter(this).drawImage(0, 0, picture);
    }

private:
    // Held by reference, so the map must outlive this widget.
    CMap& m_map;
};

TEST(Screenshots, AnalysisTools) {
    const QString projectFile = qEnvironmentVariable("OSTREL_SCREENSHOT_PROJECT");
    // Skipped rather than failed when either variable is empty, so ordinary test runs pass without
    // a prepared project.
    if (qEnvironmentVariableIsEmpty("OSTREL_SCREENSHOT_DIR") || projectFile.isEmpty())
        GTEST_SKIP() << "OSTREL_SCREENSHOT_DIR or OSTREL_SCREENSHOT_PROJECT not set";
    ProjectSettings s{};
    ASSERT_TRUE(ReadSettingsFile(projectFile.toStdString(), s));
    // The path held in the project's kSlotNpp output slot; it serves both the time series and,
    // below, the animation's frame template.
    const std::string npp = PathField(s.outputPaths[kSlotNpp]);

    // The time series of daily NPP over the whole watershed.
    Job series;
    series.settings = s;
    auto p = std::make_unique<CurvePointsParameters>();
    // A false result is what this test takes as success. The corners (0, 0) and (pixels - 1, lines
    // - 1) span the whole grid, for example (0, 0) to (7, 3) on an 8 by 4 grid.
    ASSERT_FALSE(PrepareCurvePoints(s, npp, kFloat32, 0, 0, s.pixels - 1, s.lines - 1, *p));
    series.parameters = std::move(p);
    // Begin comes before the worker, which runs here on the test thread; a nonzero return fails
    // the test and prints the job's failure reason.
    series.Begin();
    ASSERT_EQ(RunCurvePointsThread(series), 0) << series.FailureReason();
    CListGraphDlg graph;
    graph.resize(900, 440);
    graph.ShowSeries("Daily_NPP.bin", series.ParametersAs<CurvePointsParameters>()->m_fSeries,
                     "Day of Year", "Daily NPP (g C/m^2/day)", 2);
    Shot(graph, "time-series");

    // The animation control during playback.
    CMap map;
    // A summer month, where the map changes from day to day.
    const int first = std::clamp(160, s.startDay, s.endDay);
    map.m_strPath = BuildNumberedPath(npp, first);
    map.m_strName = FileNameOfPath(map.m_strPath);
    map.m_strColorFile = ColorFilePath(map.m_strName);
    map.SetAvailableSize(400, 500);
    map.SetSpecs(0, s.pixels, s.lines, kFloat32, 0, 2, "Daily NPP (g C/m^2/day)");
    // Must succeed before the frame job, which works from this map.
    ASSERT_TRUE(map.Serialize(false));
    Job frames;
    auto f = std::make_unique<AnimationFramesParameters>();
    f->m_szFrameTemplate = npp;
    f->m_szFrameDir = SessionTempDirectory();
    f->m_nFrameFirstDay = first;
    // At most 41 frames: a first day of 160 with endDay 365 stops at day 200.
    f->m_nFrameLastDay = std::min(s.endDay, first + 40);
    // Points at the local map, which therefore has to stay alive until the animation is closed.
    f->m_pFrameMap = &map;
    frames.parameters = std::move(f);
    frames.Begin();
    ASSERT_EQ(RunAnimationFramesThread(frames), 0) << frames.FailureReason();
    MapPicture window(map);
    window.setWindowTitle(QString::fromStdString(map.m_strName));
    window.show();
    auto* animation = new CAnimationDlg;
    animation->show();
    // Uses the frame files the job just produced; the map shows day first, so playback starts from
    // that day.
    ASSERT_TRUE(animation->Start(first, s.endDay, &map, &window, npp, first,
                                 frames.ParametersAs<AnimationFramesParameters>()->m_szFrameFiles));
    // With 40 ms between frames, the 500 ms settle lets playback move on several frames, so the
    // grab catches the control mid-run.
    animation->SetWaitMs(40);
    animation->OnPlayForward();
    Settle(500);
    {
        // The map window and the control together, each under its caption.
        const QPixmap picture = window.grab();
        const QPixmap control = animation->grab();
        // Height of each caption strip; the text baseline sits 16 pixels into it. A picture of 400
        // by 500 and a control of 300 by 120 give an image 400 wide and 44 + 500 + 120 = 664 high.
        const int bar = 22;
        QImage shot(std::max(picture.width(), control.width()), 2 * bar + picture.height() + control.height(),
                     QImage::Format_RGB32);
        shot.fill(QColor(240, 240, 240));
        QPainter painter(&shot);
        painter.fillRect(0, 0, shot.width(), bar, QColor(200, 210, 225));
        painter.drawText(6, 16, window.windowTitle());
        painter.drawPixmap(0, bar, picture);
        painter.fillRect(0, bar + picture.height(), shot.width(), bar, QColor(200, 210, 225));
        painter.drawText(6, bar + picture.height() + 16, animation->windowTitle());
        painter.drawPixmap(0, 2 * bar + picture.height(), control);
        painter.end();
        shot.save(QDir(qEnvironmentVariable("OSTREL_SCREENSHOT_DIR")).filePath("animation-playing.png"));
    }
    // Lets the close be processed before the scaling dialog is built.
    animation->close();
    Settle(100);

    // The scaling dialog with the scaled grid of factor 2.
    CScaleInputDlg scaling(s);
    scaling.FactorEdit()->setText("2");
    // Once factor 2 has been typed, the dialog is asked to show the scaled grid.
    scaling.OnShowScaled();
    // These paths are typed only for the picture; nothing is read from or written to them.
    scaling.InputEdit()->setText("/home/user/sample-by-2");
    scaling.OutputEdit()->setText("/home/user/sample-by-2/output");
    Shot(scaling, "scaling-dialog");
    // Removes the color file named for the map.
    DeleteColorFile(map.m_strColorFile);
}

}  // namespace
}  // namespace ostrel::gui::test
