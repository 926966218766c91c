// The scaling dialog and command, and the single point dialog: their checks and messages,
// and a whole scaling from the question to the saved project file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "CloseNextProgress.h"
#include "ScriptedPlatform.h"
#include "gui/jobs/ProgressDlg.h"
#include "gui/jobs/ScaleInputDlg.h"
#include "gui/viewer/GetPointDlg.h"
#include "gui/viewer/GraphCtl.h"
#include "gui/viewer/ListGraphDlg.h"
#include "gui/viewer/AnimationCommand.h"
#include "gui/viewer/TimeSeriesCommand.h"
#include "project/PathRoutines.h"
#include "project/RasterConventions.h"
#include "viewer/Map.h"
#include "viewer/SessionTempDirectory.h"
#include <QListWidget>
#include <QMouseEvent>
#include "project/OutputCatalogue.h"
#include "project/ProjectSettings.h"

namespace ostrel::gui::test {
namespace {

// Runs `script` once the active modal window is a T.
template <typename T>
void WhenModalIs(std::function<void(T&)> script) {
    // Polls every 2 ms, so the script runs only after the modal loop of the awaited dialog has
    // started.
    auto* timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer, script] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // The wait continues while the modal widget is missing, of another type or not yet shown.
        if (!dialog || !dialog->isVisible()) return;
        // The timer is stopped and scheduled for deletion before the script runs, since the script
        // may open a nested modal loop and must not be run twice.
        timer->stop();
        timer->deleteLater();
        script(*dialog);
    });
    timer->start();
}

// A 10-line, 9-pixel project whose inputs lie in in/, its outputs in out/.
class SmallProject : public ::testing::Test {
protected:
    // Every input raster holds 10 x 9 = 90 equal values under in/, and the sub-directories give
    // the scaling a valid input and output target.
    void SetUp() override {
        for (const char* sub : {"in", "out", "scaled", "scaledout"}) QDir(dir.path()).mkpath(sub);
        s = MakeStartupSettings();
        s.lines = 10;
        s.pixels = 9;
        s.horzResolution = 30;
        s.vertResolution = 30;
        s.startDay = 1;
        s.endDay = 3;
        SetPathField(s.outputDir, Path("out"));
        BuildOutputTemplates(s);
        Raster<uint8_t>(s.watershedFile, "mask.bin", 99);
        Raster<uint8_t>(s.soilTextureFile, "texture.bin", 50);
        Raster<uint8_t>(s.landCoverFile, "cover.bin", 1);
        Raster<uint8_t>(s.laiFile, "lai.bin", 30);
        Raster<float>(s.initWaterTableFile, "wt.bin", 1.0f);
        Raster<float>(s.soilDepthFile, "depth.bin", 2.0f);
        Raster<float>(s.demFile, "dem.bin", 100.0f);
        Raster<float>(s.slopeFile, "slope.bin", 3.0f);
        Raster<float>(s.aspectFile, "aspect.bin", 90.0f);
        std::ofstream(Path("in/station.txt").c_str()) << "station\n";
        SetPathField(s.climateFile, Path("in/station.txt"));
    }
    // Writes 90 values of T in raw form and stores the file's path in the given settings field.
    template <typename T>
    void Raster(char (&field)[kPathSize], const std::string& name, T value) {
        const std::vector<T> v(90, value);
        std::ofstream(Path("in/" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(T)));
        SetPathField(field, Path("in/" + name));
    }
    // Turns a name relative to the temporary directory into an absolute path.
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    QTemporaryDir dir;
    ProjectSettings s{};
    ScriptedPlatform platform;
};

// At factor 1 the scaled line count shows the project's own 10.
TEST_F(SmallProject, ScaleDialogChecksFactorAndFolders) {
    CScaleInputDlg dialog(s);
    EXPECT_EQ(dialog.FactorEdit()->text(), "1");
    EXPECT_EQ(dialog.ScaledEdit(2)->text(), "10");

    struct Case {
        const char* factor;
        std::string input, output;
        const char* message;  // nullptr: accepted
    };
    // Factor 1 is too small and 10 too large; the input directory may not be empty, missing or the
    // project's in/ (with or without a slash), and the output directory may not be empty or the
    // project's out/.
    const Case cases[] = {
        {"1", Path("scaled"), Path("scaledout"), "Scaling factor is too small"},
        {"10", Path("scaled"), Path("scaledout"), "Scaling factor is too large"},
        {"4", "", Path("scaledout"), "Invalid scaled input files' directory. Select another directory."},
        {"4", Path("in"), Path("scaledout"), "Invalid scaled input files' directory. Select another directory."},
        {"4", Path("in") + "/", Path("scaledout"), "Invalid scaled input files' directory. Select another directory."},
        {"4", Path("nosuch"), Path("scaledout"), "Invalid scaled input files' directory. Select another directory."},
        {"4", Path("scaled"), Path("out") + "/", "Invalid scaled output files' directory. Select another directory."},
        {"4", Path("scaled"), "", "Invalid scaled output files' directory. Select another directory."},
        {"4", Path("scaled"), Path("scaledout"), nullptr},
    };
    // Messages and result are reset so each case is judged alone.
    for (const Case& c : cases) {
        platform.messages.clear();
        dialog.setResult(0);
        dialog.FactorEdit()->setText(c.factor);
        dialog.InputEdit()->setText(QString::fromStdString(c.input));
        dialog.OutputEdit()->setText(QString::fromStdString(c.output));
        dialog.accept();
        if (c.message) {
            EXPECT_EQ(platform.messages, QStringList{c.message}) << c.factor << " " << c.input;
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join("|").toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
    // The scaled grid of factor 4: resolutions x 4, 10 / 4 lines, 9 / 4 pixels.
    EXPECT_EQ(dialog.ScaledEdit(0)->text(), "120");
    EXPECT_EQ(dialog.ScaledEdit(1)->text(), "120");
    EXPECT_EQ(dialog.ScaledEdit(2)->text(), "2");
    EXPECT_EQ(dialog.ScaledEdit(3)->text(), "2");
}

TEST_F(SmallProject, ScaleDialogBrowse) {
    CScaleInputDlg dialog(s);
    // The scripted file dialog first returns an empty path, which is reported as an error, then
    // the scaled directory.
    platform.files = {"", QString::fromStdString(Path("scaled"))};
    dialog.OnBrowseInput();
    EXPECT_EQ(platform.messages, QStringList{"Error calculating path. Please try again."});
    dialog.OnBrowseInput();
    EXPECT_EQ(dialog.InputEdit()->text().toStdString(), Path("scaled"));
    EXPECT_EQ(platform.fileDialogTitles,
              (QStringList{"Scaled Input Directory:", "Scaled Input Directory:"}));
}

// The question is answered OK, and the save path is taken from the scripted files; the dialog is
// filled with factor 2, and the progress dialog is closed once its button reads OK.
TEST_F(SmallProject, ScalingModuleFromQuestionToSavedProject) {
    platform.answers = {kOk};
    platform.files = {QString::fromStdString(Path("scaled.qxps"))};
    WhenModalIs<CScaleInputDlg>([this](CScaleInputDlg& dialog) {
        dialog.FactorEdit()->setText("2");
        dialog.InputEdit()->setText(QString::fromStdString(Path("scaled")));
        dialog.OutputEdit()->setText(QString::fromStdString(Path("scaledout")));
        dialog.accept();
        WhenModalIs<CProgressDlg>([](CProgressDlg& progress) {
            auto* button = progress.findChild<QPushButton*>("button");
            // The button turns to OK only when the scaling job ends, so events are processed while
            // waiting.
            while (button->text() != "OK") {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            button->click();
        });
    });
    RunScalingModule(s);
    ASSERT_EQ(platform.messages.size(), 2) << platform.messages.join("|").toStdString();
    EXPECT_TRUE(platform.messages[0].startsWith("This option will scale current program inputs\n"));
    EXPECT_EQ(platform.messages[1], "Project Settings File Saved Successfully!");
    ProjectSettings scaled{};
    ASSERT_TRUE(ReadSettingsFile(Path("scaled.qxps"), scaled));
    // 10 / 2 lines and 9 / 2 pixels truncated give 5 x 4.
    EXPECT_EQ(scaled.lines, 5);
    EXPECT_EQ(scaled.pixels, 4);
    EXPECT_EQ(PathField(scaled.demFile), Path("scaled/dem.bin"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("scaled/station.txt"))));
    // 5 x 4 floats of 4 bytes each.
    EXPECT_EQ(QFileInfo(QString::fromStdString(Path("scaled/dem.bin"))).size(), 5 * 4 * 4);
}

// Cancelling the question gives only its own message; rejecting the dialog adds a second one.
TEST_F(SmallProject, ScalingModuleCancelledAtEitherStep) {
    platform.answers = {kCancel};
    RunScalingModule(s);
    EXPECT_EQ(platform.messages.size(), 1);
    platform.messages.clear();
    platform.answers = {kOk};
    WhenModalIs<CScaleInputDlg>([](CScaleInputDlg& dialog) { dialog.reject(); });
    RunScalingModule(s);
    EXPECT_EQ(platform.messages.size(), 2);
    EXPECT_EQ(platform.messages.value(1), "No scaling will be performed.");
}

TEST_F(SmallProject, PointDialogChecksAndWrites) {
    CGetPointDlg dialog;
    dialog.m_pSettings = &s;
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    EXPECT_TRUE(dialog.RowEdit()->text().isEmpty());
    struct Case {
        const char* row;
        const char* column;
        const char* message;
    };
    // Rows run 1..10 and columns 1..9; when both are wrong, as in 11 and 0, the column is
    // reported.
    const Case cases[] = {
        {"0", "1", "Invalid Row."}, {"1", "10", "Invalid Column."}, {"11", "0", "Invalid Column."},
        {"", "", "Invalid Column."}, {"10", "9", nullptr},
    };
    for (const Case& c : cases) {
        platform.messages.clear();
        dialog.setResult(0);
        dialog.RowEdit()->setText(c.row);
        dialog.ColumnEdit()->setText(c.column);
        dialog.accept();
        if (c.message) {
            EXPECT_EQ(platform.messages, QStringList{c.message});
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.RowEdit()->text(), c.row);  // the typed values stay
        } else {
            EXPECT_TRUE(platform.messages.isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
    // The accepted case writes PointData.txt into the output directory.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("out/PointData.txt"))));

    // An output directory that does not exist makes the write fail with its own message.
    SetPathField(s.outputDir, Path("nosuch"));
    platform.messages.clear();
    dialog.accept();
    EXPECT_EQ(platform.messages, QStringList{"Couldn't open output file"});
}

TEST_F(SmallProject, TimeSeriesAndAnimationCommandsOnAMapWindow) {
    // Daily NPP of days 1..3; the map window shows day 2.
    const std::string npp = PathField(s.outputPaths[kSlotNpp]);
    QDir().mkpath(QString::fromStdString(*DirectoryOfPath(npp)));
    for (int day = 1; day <= 3; ++day) {
        std::vector<float> v(90);
        for (int i = 0; i < 90; ++i) v[i] = static_cast<float>(day * 10 + i % 3);
        std::ofstream(BuildNumberedPath(npp, day), std::ios::binary)
            .write(reinterpret_cast<const char*>(v.data()), 360);
    }
    CMap map;
    map.m_strPath = BuildNumberedPath(npp, 2);
    map.m_strName = FileNameOfPath(map.m_strPath);
    map.m_strColorFile = ColorFilePath(map.m_strName);
    map.m_strTitle = "Daily NPP (g C/m^2/day)";
    map.SetAvailableSize(10, 9);
    map.SetSpecs(0, 9, 10, kFloat32, 0, 2, map.m_strTitle);
    ASSERT_TRUE(map.Serialize(false));
    // The source names the map, its file and the day it shows.
    const SeriesSource source{&map, map.m_strPath, 2};

    QPointer<CListGraphDlg> window;
    // Columns are 0..8, so x1 = 9 is refused.
    EXPECT_FALSE(TimeSeries(s, source, 0, 0, 9, 9, window));  // column 9 is off the grid
    // CloseNextProgress is set up before each command that shows a progress dialog.
    CloseNextProgress();
    ASSERT_TRUE(TimeSeries(s, source, 0, 0, 8, 9, window));
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->windowTitle(), "Time Series: Daily_NPP.bin");
    ASSERT_EQ(window->List()->count(), 3);
    EXPECT_EQ(window->List()->item(0)->text(), "1    11.00");
    // A day outside the simulated days is refused before any job runs.
    EXPECT_FALSE(TimeSeries(s, {&map, map.m_strPath, 9}, 0, 0, 8, 9, window));

    QWidget mapWindow;
    mapWindow.setWindowTitle("Daily_NPP2.bin");
    QPointer<CAnimationDlg> animation;
    CloseNextProgress();
    ASSERT_TRUE(RunAnimation(s, &map, &mapWindow, map.m_strPath, 2, animation));
    ASSERT_FALSE(animation.isNull());
    EXPECT_EQ(animation->windowTitle(), "Animation Control: Daily_NPP2.bin: (2:3)");
    animation->close();
    window->close();
    DeleteColorFile(map.m_strColorFile);
}

// Day / 4 puts day 150 at 37.50; removing a point takes it off the graph and out of the saved text
// only.
TEST(ListGraphDlg, DropPointsAddThemBackAndSaveOnlyTheGraph) {
    ScriptedPlatform platform;
    QTemporaryDir dir;
    CListGraphDlg window;
    window.resize(820, 420);
    window.show();
    std::vector<SeriesPoint> points;
    for (int day = 148; day <= 152; ++day) points.push_back({day, day / 4.0f});
    window.ShowSeries("Daily_NPP.bin", points, "Day of Year", "Daily NPP", 2);
    EXPECT_EQ(window.windowTitle(), "Time Series: Daily_NPP.bin");
    ASSERT_EQ(window.List()->count(), 5);
    EXPECT_EQ(window.List()->item(2)->text(), "150    37.50");
    EXPECT_EQ(window.EditButton()->text(), "<No Selection>");

    window.List()->setCurrentRow(2);
    EXPECT_EQ(window.EditButton()->text(), "Delete From Graph");
    window.EditButton()->click();
    EXPECT_EQ(window.EditButton()->text(), "Add To Graph");
    EXPECT_EQ(window.Graph()->GetCount(), 4);

    // The second path's directory does not exist, so the second save fails.
    platform.files = {dir.filePath("series.txt"), dir.filePath("no/such/dir/series.txt")};
    window.OnSave();
    window.OnSave();
    EXPECT_EQ(platform.messages,
              (QStringList{"Time series saved successfully!", "Invalid File Path!"}));
    QFile saved(dir.filePath("series.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(),
              "148\t37.0000000000\n149\t37.2500000000\n151\t37.7500000000\n152\t38.0000000000\n");

    // Added back from its list line; a click on a point selects its line.
    window.EditButton()->click();
    EXPECT_EQ(window.Graph()->GetCount(), 5);
    EXPECT_EQ(window.EditButton()->text(), "Delete From Graph");
    window.List()->setCurrentRow(0);
    const QPoint at = window.Graph()->PointPosition(4);
    ASSERT_GE(at.x(), 0);
    const QPointF click = at + QPoint(2, -2);
    QMouseEvent press(QEvent::MouseButtonPress, click, window.Graph()->mapToGlobal(click),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Graph(), &press);
    EXPECT_EQ(window.List()->currentRow(), 4);
    EXPECT_EQ(window.EditButton()->text(), "Delete From Graph");
}

}  // namespace
}  // namespace ostrel::gui::test

namespace ostrel::gui::test {
namespace {

// A series whose values all lie just below zero (a base flow): every point is drawn inside
// the axes.
TEST(GraphCtl, PointsJustBelowZeroLieInsideThePlot) {
    // The values lie in (-0.01, 0), which NiceScale turns into -0.01..0.01, so every point must
    // fall within PlotRect.
    CGraphCtl graph;
    graph.resize(400, 300);
    graph.Reset(4);
    const float values[] = {-0.0076f, -0.0051f, -0.0032f, -0.0013f};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(graph.AddPoint(180 + i, values[i]));
    const QRect plot = graph.PlotRect();
    ASSERT_FALSE(plot.isEmpty());
    for (int i = 0; i < graph.GetCount(); ++i)
        EXPECT_TRUE(plot.contains(graph.PointPosition(i))) << i;
}

}  // namespace
}  // namespace ostrel::gui::test
