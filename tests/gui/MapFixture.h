// A running application with its main window shown, a project on a small grid and helpers
// to write rasters and to drive the map windows as a user does.
#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "EditProject.h"
#include "ScriptedPlatform.h"
#include "gui/app/MainFrame.h"
#include "gui/app/OstrelApp.h"
#include "gui/viewer/OstrelChildFrame.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"
#include "project/ProjectSettings.h"
#include "viewer/Map.h"

namespace ostrel::gui::test {

// Writes a raster file as a run of `headerBytes` filler bytes followed by the values in host byte
// order with nothing between them. A 30 x 20 float grid with a 512-byte header gives 512 + 2400
// bytes. std::ofstream opens for output, so an existing file is replaced, which lets a test
// rewrite one path with another size.
template <typename T>
void WriteRaster(const QString& path, const std::vector<T>& values, int headerBytes = 0) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    // With the default of zero this vector is empty and the write below adds nothing.
    const std::vector<char> header(static_cast<size_t>(headerBytes), 'H');
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(T)));
}

// value(pixel, line), 0-based, row after row.
template <typename T, typename F>
std::vector<T> Grid(int pixels, int lines, F value) {
    // Builds values in row order, so the value of (x, y) lands at index y * pixels + x. Grid<T>(3,
    // 2, f) yields f(0,0), f(1,0), f(2,0), f(0,1), f(1,1), f(2,1). The static_cast truncates
    // fractional results for integer T.
    std::vector<T> v;
    // The cast comes before the multiplication, so the product is computed in size_t, not int.
    v.reserve(static_cast<size_t>(pixels) * lines);
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < pixels; ++x) v.push_back(static_cast<T>(value(x, y)));
    return v;
}

// Each test gets a fresh temporary directory, scripted platform and application. Members are built
// in declaration order and destroyed in reverse, so the app is created after the platform and
// destroyed before it and the directory.
class MapWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT failing in SetUp skips the test body.
        ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
        // A fixed, shown main window gives the MDI area a real size for the fitted maps.
        app.MainFrame()->resize(900, 700);
        app.MainFrame()->show();
        Process();
    }
    void TearDown() override {
        app.DestroyToolWindows();
        // Tool windows are destroyed before the map windows are closed.
        app.MainFrame()->mdiArea()->closeAllSubWindows();
        Process();
    }
    // Five passes also deliver events posted while earlier ones were being handled, such as layout
    // after a show or a close.
    static void Process() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    QString Path(const char* name) const { return dir.filePath(name); }

    // A project of `pixels` x `lines` whose outputs live in the temporary directory.
    void DefineProject(int pixels, int lines, int startDay = 100, int endDay = 102) {
        // Edits a copy of the current settings and hands the whole copy back through SetProject.
        ProjectSettings settings = app.Settings();
        settings.pixels = pixels;
        settings.lines = lines;
        settings.startDay = startDay;
        settings.endDay = endDay;
        // Tests write their daily rasters (Daily_NPP102.bin) and totals (Daily_NPP.bin.total)
        // beside this path in the temporary directory.
        SetPathField(settings.outputPaths[61], Path("Daily_NPP.bin").toStdString());
        SetPathField(settings.demFile, Path("dem.bin").toStdString());
        SetPathField(settings.landCoverFile, Path("landcover.bin").toStdString());
        app.SetProject(settings, app.SettingsPath(), COstrelApp::ProjectState::AllReady());
    }

    // Opens a raster of a known structure, as the map commands do, in a window whose map
    // fits `avail` pixels.
    COstrelChildFrame* OpenKnown(const QString& path, int type, int decimals, QSize avail) {
        // The request carries the project's size and a type and decimals, so no raw structure
        // dialog is needed.
        MapOpenRequest request;
        request.pixels = app.Settings().pixels;
        request.lines = app.Settings().lines;
        request.typeCode = type;
        request.decimals = decimals;
        // The remembered size applies only to this open. It is cleared afterwards, so later opens
        // in the same test fit the real window.
        app.SetRememberedAvailableSize(avail);
        // May return null, so callers check before dereferencing.
        COstrelChildFrame* frame = app.OpenDocumentFile(path, &request);
        app.SetRememberedAvailableSize(QSize());
        Process();
        return frame;
    }

    // Press and release are sent synchronously to the viewport in viewport coordinates, so the
    // view has handled the click when this returns.
    void Click(COstrelView* view, QPoint p) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), view->viewport()->mapToGlobal(QPointF(p)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p),
                            view->viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
    }
    // Only a press is sent, with no release, which is enough for views that act on key presses.
    void Key(QWidget* widget, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }

    QTemporaryDir dir;
    ScriptedPlatform platform;
    COstrelApp app;
};

}  // namespace ostrel::gui::test
