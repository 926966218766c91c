// Map windows as a user drives them: opening outputs of a chosen day and inputs through the
// raw structure dialog, zoom limits, decimal precision, the cursor by mouse and keys with
// the tool windows following, synchronising maps, and the picture handed to the clipboard
// and written to a file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QWindow>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include "MapFixture.h"
#include "ModalScript.h"
#include "gui/project/RawFileDlg.h"
#include "gui/viewer/CursorControlDlg.h"
#include "gui/viewer/MapDataWnd.h"
#include "gui/viewer/SelectSimDayDlg.h"
#include "viewer/BitmapFiles.h"

namespace ostrel::gui::test {
namespace {

constexpr CommandId kDailyNpp = CommandId::DailyNpp;
constexpr CommandId kTotalNpp = CommandId::TotalNpp;

// Converts the map's palette-indexed bitmap to RGB32 by looking up each index. EXPECT, not ASSERT,
// lets a failed copy still yield an image, whose mismatch is then reported by the caller.
QImage MapImage(const CMap& map) {
    DeviceBitmap bitmap;
    EXPECT_TRUE(map.CopyBitmapTo(bitmap));
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            // TopRow(y) gives the row that is drawn y rows from the top, so the image is not
            // upside down.
            const RgbQuad c = bitmap.palette[bitmap.TopRow(y)[x]];
            image.setPixel(x, y, qRgb(c.red, c.green, c.blue));
        }
    return image;
}

// Only the day-102 file exists, so the day dialog should preselect it.
TEST_F(MapWindows, DailyOutputOfTheChosenDayOpensOnceAndCarriesItsDay) {
    DefineProject(20, 10);
    WriteRaster(Path("Daily_NPP102.bin"), Grid<float>(20, 10, [](int x, int y) { return x + 0.25 * y; }));
    QStringList days;
    // The callback runs once the day dialog is modal; it records the offered days and accepts day
    // 102.
    WhenModal([&] {
        auto* dialog = qobject_cast<CSelectSimDayDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select Simulation Output Image");
        for (int i = 0; i < dialog->DayBox()->count(); ++i) days << dialog->DayBox()->itemText(i);
        // Index 2 of days 100..102 is 102, the only day written.
        EXPECT_EQ(dialog->DayBox()->currentIndex(), 2);  // the first day with a file
        dialog->DayBox()->setCurrentIndex(2);
        dialog->accept();
    });
    // OnMapCommand returns only after the modal dialog has been handled by the callback.
    ASSERT_TRUE(app.OnMapCommand(kDailyNpp));
    // Days are listed with a leading space and span startDay..endDay, even days without a file.
    EXPECT_EQ(days, (QStringList{" 100", " 101", " 102"}));
    ASSERT_EQ(app.ChildFrames().size(), 1);
    COstrelDoc* doc = app.ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nDay, 102);
    EXPECT_EQ(doc->m_map.GetDataType(), 4);
    EXPECT_EQ(doc->m_map.GetDecimals(), 2);
    // Title and units come from the command, and the name is the file name without the directory.
    EXPECT_EQ(doc->m_map.m_strTitle, "Daily NPP (g C/m^2/day)");
    EXPECT_EQ(doc->m_map.m_strName, "Daily_NPP102.bin");
    EXPECT_TRUE(app.RecentFiles().first().endsWith("Daily_NPP102.bin"));

    // The same day again: the window is activated, not duplicated.
    doc->m_nDay = 7;
    // With the day given, no dialog is shown. The existing window is reused, and its day is set
    // back from the 7 planted above to 102.
    ASSERT_TRUE(app.OnMapCommand(kDailyNpp, 102));
    EXPECT_EQ(app.ChildFrames().size(), 1);
    EXPECT_EQ(app.ActiveDocument(), doc);
    EXPECT_EQ(doc->m_nDay, 102);
    EXPECT_TRUE(platform.messages.isEmpty());
}

// Menu state is read after UpdateCommandUI each time, because the enabled flags are only
// recomputed there.
TEST_F(MapWindows, MenuItemsFollowTheProjectStateAndTheSoilFiles) {
    COstrelMFrame& frame = *app.MainFrame();
    // Refreshes command UI first, so every query reflects the current project state.
    auto enabled = [&](CommandId id) {
        frame.UpdateCommandUI();
        return frame.MapCommandAction(id)->isEnabled();
    };
    auto popup = [&](const char* title) {
        frame.UpdateCommandUI();
        return frame.PopupMenu(title)->menuAction()->isEnabled();
    };
    EXPECT_FALSE(enabled(CommandId::Dem));  // DEM
    EXPECT_FALSE(enabled(kDailyNpp));
    EXPECT_FALSE(popup("Carbon Fluxes"));
    EXPECT_FALSE(popup("Soil Survey"));
    // The interim outputs exist only after a model run.
    EXPECT_FALSE(enabled(CommandId::SoilB));
    EXPECT_FALSE(popup("Soil Param.."));
    EXPECT_FALSE(frame.Action("zoomIn")->isEnabled());

    // Defined with climate ready but no model run: inputs open, while outputs and interim soil
    // maps stay off.
    DefineProject(4, 3);
    app.SetProjectState({.defined = true, .climateReady = true, .modelReady = false});
    EXPECT_TRUE(enabled(CommandId::Dem));
    EXPECT_TRUE(popup("Soil Survey"));
    EXPECT_FALSE(popup("Carbon Fluxes"));
    EXPECT_FALSE(popup("Climate Params.."));
    EXPECT_FALSE(popup("Soil Param.."));
    EXPECT_FALSE(enabled(kDailyNpp));
    // AllReady enables the output and interim entries checked below.
    app.SetProjectState(COstrelApp::ProjectState::AllReady());
    EXPECT_TRUE(popup("Carbon Fluxes"));
    EXPECT_TRUE(enabled(kDailyNpp));
    EXPECT_TRUE(enabled(kTotalNpp));
    EXPECT_TRUE(enabled(CommandId::SoilB));
    EXPECT_TRUE(popup("Soil Param.."));
    // Entries without a command stay disabled.
    for (CommandId id : {CommandId::SurfacePorosity, CommandId::SurfaceK0, CommandId::Awc})
        EXPECT_FALSE(enabled(id)) << static_cast<int>(id);

    // Sand is offered only when its file is a raster of the project's size.
    EXPECT_FALSE(enabled(CommandId::Sand));
    // The sand path is set before the file exists, so at first nothing is there to match.
    EditProjectSettings(app, [&](ProjectSettings& s) {
        SetPathField(s.sandFile, Path("sand.bin").toStdString());
    });
    // 11 floats is one short of the 4 x 3 = 12 pixels of the project, so Sand stays disabled.
    WriteRaster(Path("sand.bin"), std::vector<float>(11, 1.0f));
    EXPECT_FALSE(enabled(CommandId::Sand));
    // Exactly 12 floats matches the project size and enables Sand.
    WriteRaster(Path("sand.bin"), std::vector<float>(12, 1.0f));
    EXPECT_TRUE(enabled(CommandId::Sand));
    // A directory is not a raster file, so the entry is disabled again.
    EditProjectSettings(app, [&](ProjectSettings& s) { SetPathField(s.sandFile, dir.path().toStdString()); });
    EXPECT_FALSE(enabled(CommandId::Sand));
}

// Totals carry day -1, so day-based actions are off. A failed open adds one message and no window.
TEST_F(MapWindows, TotalsHaveNoDayAndAMissingDayFileLeavesNoWindow) {
    DefineProject(20, 10);
    WriteRaster(Path("Daily_NPP.bin.total"), Grid<float>(20, 10, [](int x, int) { return x; }));
    ASSERT_TRUE(app.OnMapCommand(kTotalNpp));
    // -1 marks a map without a simulation day.
    EXPECT_EQ(app.ActiveDocument()->m_nDay, -1);
    EXPECT_EQ(app.ActiveDocument()->m_map.m_strName, "Daily_NPP.bin.total");
    app.MainFrame()->UpdateCommandUI();
    // Animation needs a day, so it is disabled while the total is active.
    EXPECT_FALSE(app.MainFrame()->Action("animation")->isEnabled());

    // Day 101 has no file, so the open fails with one message and the single window remains.
    EXPECT_FALSE(app.OnMapCommand(kDailyNpp, 101));  // the model wrote no day 101
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].startsWith("Could not open new file!"));
    EXPECT_EQ(app.ChildFrames().size(), 1);

    // Afterwards a file opened by hand asks for its structure again.
    bool asked = false;
    // Any raw dialog that appears is rejected, and the flag records that it was shown.
    WhenModal([&] {
        auto* dialog = qobject_cast<CRawFileDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = true;
        dialog->reject();
    });
    // A path already open is matched to its window, so no structure is asked for.
    EXPECT_EQ(app.OpenDocumentFile(Path("Daily_NPP.bin.total")) != nullptr, true);  // open already
    EXPECT_FALSE(asked);
    // 200 bytes of unknown structure: the dialog appears, its rejection cancels the open, and null
    // is returned.
    WriteRaster(Path("other.bin"), std::vector<uint8_t>(200, 3));
    EXPECT_EQ(app.OpenDocumentFile(Path("other.bin")), nullptr);
    EXPECT_TRUE(asked);
}

// The 512-byte header must be skipped using the number typed into the dialog.
TEST_F(MapWindows, OpenBinaryFileReadsTheStructureFromTheRawDialogSkippingTheHeader) {
    WriteRaster(Path("dem_with_header.img"),
                Grid<float>(30, 20, [](int x, int y) { return 100.0 + x + 1000.0 * y; }), 512);
    // The scripted platform answers the next file-open prompt with this path.
    platform.files.push_back(Path("dem_with_header.img"));
    WhenModal([&] {
        auto* dialog = qobject_cast<CRawFileDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Header, size and type 4 are typed in as a user would; decimals are left as the dialog
        // offers them.
        dialog->HeaderEdit()->setText("512");
        dialog->PixelsEdit()->setText("30");
        dialog->LinesEdit()->setText("20");
        dialog->TypeButton(4)->setChecked(true);
        dialog->accept();
    });
    app.OnFileOpen();
    COstrelDoc* doc = app.ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_map.GetHeaderBytes(), 512);
    // The dialog left decimals untouched, yet the map reports 2.
    EXPECT_EQ(doc->m_map.GetDecimals(), 2);
    EXPECT_EQ(doc->m_nDay, -1);
    // The value under a cursor moved to pixel 4, line 3 is the one written there.
    doc->m_map.SetCursor(4, 3);
    // A 3 x 3 window around the cursor. `centre` gives the cursor's place in it, which may shift
    // at a border.
    std::vector<double> grid(9, 0.0);
    MapPoint centre;
    ASSERT_TRUE(doc->m_map.ReadNeighbourhood(grid, 3, 3, centre));
    // Indexes the window in row order, as it was filled.
    EXPECT_DOUBLE_EQ(grid[static_cast<size_t>(centre.y) * 3 + centre.x], 100.0 + 3 + 2000.0);
}

// A .hdr beside the file says all the dialog would ask: the file opens without it.
TEST_F(MapWindows, OpenBinaryFileWithAnHdrAsksNothing) {
    // 16-bit signed values with -999 on the diagonal as no-data, after a 64-byte header.
    WriteRaster(Path("npp.bin"), Grid<int16_t>(30, 20, [](int x, int y) { return x == y ? -999 : x + y; }), 64);
    // The .hdr names byte order, size, bit depth, sign, skipped bytes and no-data, so the map
    // opens without the dialog.
    std::ofstream(Path("npp.hdr").toStdString())
        << "BYTEORDER I\nLAYOUT BIL\nNROWS 20\nNCOLS 30\nNBITS 16\nPIXELTYPE SIGNEDINT\n"
           "SKIPBYTES 64\nNODATA -999\n";
    platform.files.push_back(Path("npp.bin"));
    bool asked = false;
    // If any modal appears the flag is set and the modal closed, so the test cannot hang.
    WhenModal([&] {
        asked = true;
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    app.OnFileOpen();
    EXPECT_FALSE(asked);
    COstrelDoc* doc = app.ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_map.GetPixels(), 30);
    EXPECT_EQ(doc->m_map.GetLines(), 20);
    // Type code 2 is what a 16-bit signed raster maps to here.
    EXPECT_EQ(doc->m_map.GetDataType(), 2);
    EXPECT_EQ(doc->m_map.GetHeaderBytes(), 64);
    EXPECT_EQ(doc->m_map.GetNoData(), -999.0);
    EXPECT_TRUE(platform.messages.isEmpty());
}

// One walk in a zoom direction until the map refuses, with the expected mode, last factor and
// message.
struct ZoomCase {
    const char* name;
    int pixels, lines;
    QSize avail;
    bool zoomIn;      // the direction walked until refused
    // 1 means reduced, shown at 1/factor, and -1 enlarged, shown at factor times.
    int mode;         // zoom mode the map opens in
    int lastFactor;   // factor when the refusal comes
    const char* message;
};

// Combines the window fixture with the parameter interface, so each ZoomCase gets a fresh app.
class ZoomLimits : public MapWindows, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomLimits, WalkUntilRefused) {
    const ZoomCase& c = GetParam();
    DefineProject(c.pixels, c.lines);
    // Type 0 with 0 decimals, as opened below; values cycle through 0..6.
    WriteRaster(Path("z.bin"), Grid<uint8_t>(c.pixels, c.lines, [](int x, int y) { return (x + y) % 7; }));
    COstrelChildFrame* frame = OpenKnown(Path("z.bin"), 0, 0, c.avail);
    ASSERT_NE(frame, nullptr);
    CMap& map = frame->GetDocument()->m_map;
    EXPECT_EQ(map.GetZoomMode(), c.mode);
    COstrelView* view = frame->GetActiveView();
    // Stops at the first message. The 200-step cap keeps a missing refusal from looping forever.
    for (int i = 0; i < 200 && platform.messages.isEmpty(); ++i)
        c.zoomIn ? view->OnZoomIn() : view->OnZoomOut();
    // Exactly one message: the refusal, with no error before it.
    EXPECT_EQ(platform.messages, QStringList{c.message});
    // The refused step must leave the factor where it was.
    EXPECT_EQ(map.GetZoomFactor(), c.lastFactor);
    EXPECT_FALSE(map.HasError());
    // The cross follows the data cursor through every zoom.
    EXPECT_EQ(view->m_cursorPoint, QPoint(map.CursorToDisplay().x, map.CursorToDisplay().y));
}

// 400 x 100 in 100 x 100 stops at 1/50 (half the short side). 100 x 100 stops at 1/25 (width 4).
// 16 x 16 enlarged passes 1 and stops at 1/4 (16 / 4 = 4 pixels wide).
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomLimits,
    ::testing::Values(
        ZoomCase{"ReducedOutStopsAtHalfTheShortSide", 400, 100, QSize(100, 100), false, 1, 50,
                 "Can not zoom out further. Map would be too small."},
        ZoomCase{"ReducedOutStopsBeforeTheWidthFallsBelowFour", 100, 100, QSize(40, 40), false,
                 1, 25, "Can not zoom out further. Map would be too small."},
        ZoomCase{"ReducedInGoesOnEnlarging", 6000, 40, QSize(600, 600), true, 1, 64,
                 "Can not zoom in further. Map would be too large."},
        // 6 x 6 cannot be reduced (4 pixels wide at least): x1 is the end.
        ZoomCase{"EnlargedOutStopsAtFullSize", 6, 6, QSize(60, 60), false, -1, 1,
                 "Can not zoom out further. Already at 100%."},
        // x1 goes on into reduction, down to the 4-pixel width.
        ZoomCase{"EnlargedOutGoesOnReducing", 16, 16, QSize(60, 60), false, -1, 4,
                 "Can not zoom out further. Map would be too small."},
        ZoomCase{"EnlargedInStopsBeforeTheSideTooLarge", 40000, 10, QSize(80000, 2000), true,
                 -1, 26, "Can not zoom in further. Map would be too large."}),
    [](const auto& info) { return std::string(info.param.name); });

// Decimal changes ask first. A refusal keeps the precision, and the range 0..6 ends with its own
// message.
TEST_F(MapWindows, DecimalPrecisionAsksReloadsAndStopsAtItsLimits) {
    DefineProject(16, 8);
    WriteRaster(Path("f.bin"), Grid<float>(16, 8, [](int x, int y) { return 0.123456 * x + y; }));
    WriteRaster(Path("i.bin"), Grid<uint8_t>(16, 8, [](int x, int) { return x; }));
    COstrelView* view = OpenKnown(Path("f.bin"), 4, 2, QSize(200, 200))->GetActiveView();
    CMap& map = view->GetDocument()->m_map;

    // Answering No to the reload question leaves 2 decimals, with the question as the only
    // message.
    platform.answers = {kNo};
    view->OnIncreaseDecimal();
    EXPECT_EQ(map.GetDecimals(), 2);
    EXPECT_EQ(platform.messages, QStringList{"Current decimal precision of this map: 2\nReload and "
                                             "recolor map based on decimal precision of 3 "
                                             "decimal points?"});
    platform.messages.clear();
    // With no scripted answer left, the question is accepted and the map reloads at 3.
    view->OnIncreaseDecimal();  // Yes
    EXPECT_EQ(map.GetDecimals(), 3);
    EXPECT_EQ(platform.messages.last(), "Successfully changed decimal precision to: 3!");
    // Steps 4, 5 and 6 reach the maximum; the next is refused.
    for (int i = 0; i < 3; ++i) view->OnIncreaseDecimal();
    platform.messages.clear();
    view->OnIncreaseDecimal();
    EXPECT_EQ(platform.messages, QStringList{"Already at maximum decimal precision: 6"});
    // Six decreases from 6 reach 0.
    for (int i = 0; i < 6; ++i) view->OnDecreaseDecimal();
    EXPECT_EQ(map.GetDecimals(), 0);
    platform.messages.clear();
    view->OnDecreaseDecimal();
    EXPECT_EQ(platform.messages, QStringList{"Already at minimum decimal precision: 0"});

    // Opening this window makes it the active map for the command UI check below.
    COstrelView* integer = OpenKnown(Path("i.bin"), 0, 0, QSize(200, 200))->GetActiveView();
    platform.messages.clear();
    // Both directions are refused on integer data with the same message.
    integer->OnIncreaseDecimal();
    integer->OnDecreaseDecimal();
    EXPECT_EQ(platform.messages,
              (QStringList{"This is an integer based file.", "This is an integer based file."}));
    app.MainFrame()->UpdateCommandUI();
    // The increase action follows the active map, which is integer.
    EXPECT_FALSE(app.MainFrame()->Action("increaseDecimal")->isEnabled());
}

// Each enlarged pixel is 2 x 2 screen points, and the cross sits at the odd point: data (p, l) is
// drawn at (2(p-1)+1, 2(l-1)+1).
TEST_F(MapWindows, CursorByClickAndKeysWithTheToolWindowsFollowing) {
    DefineProject(12, 9);
    // The value at 1-based cursor (p, l) is 100 * l + p, so (4, 3) reads 304.
    WriteRaster(Path("c.bin"), Grid<int16_t>(12, 9, [](int x, int y) { return 100 * (y + 1) + x + 1; }));
    // 12 x 9 in a 24 x 18 area: enlarged twice.
    COstrelView* view = OpenKnown(Path("c.bin"), 2, 0, QSize(24, 18))->GetActiveView();
    CMap& map = view->GetDocument()->m_map;
    ASSERT_EQ(map.GetZoomMode(), -1);
    // Fitting 12 x 9 into 24 x 18 needs an exact x2.
    ASSERT_EQ(map.GetZoomFactor(), 2);
    view->OnMapData();
    view->OnCursorControl();
    ASSERT_NE(app.MapDataWindow(), nullptr);
    ASSERT_NE(app.CursorControlDialog(), nullptr);

    // (7, 5) / 2 = (3, 2) in 0-based data, which is cursor (4, 3).
    Click(view, QPoint(7, 5));  // pixel 4, line 3
    // Both tool windows are owned by the main window and of a kind kept above their owner,
    // so the click into the map leaves them in front.
    for (QWidget* tool : {static_cast<QWidget*>(app.MapDataWindow()),
                          static_cast<QWidget*>(app.CursorControlDialog())}) {
        ASSERT_NE(tool->windowHandle(), nullptr);
        EXPECT_EQ(tool->windowHandle()->transientParent(), app.MainFrame()->windowHandle());
        const Qt::WindowType kind = tool->windowType();
        EXPECT_TRUE(kind == Qt::Tool || kind == Qt::Dialog) << tool->objectName().toStdString();
    }
    // The cross stays at the clicked point, which here is already the pixel's drawn point.
    EXPECT_EQ(view->m_cursorPoint, QPoint(7, 5));
    EXPECT_EQ(map.GetCursor(), (MapPoint{4, 3}));
    CCursorControlDlg* control = app.CursorControlDialog();
    EXPECT_EQ(control->DataPixelEdit()->text(), "4");
    EXPECT_EQ(control->DataLineEdit()->text(), "3");
    EXPECT_EQ(control->ScreenPixelEdit()->text(), "7");
    EXPECT_EQ(control->windowTitle(), "Cursor Control for: c.bin");
    CMapDataWnd* data = app.MapDataWindow();
    EXPECT_EQ(data->windowTitle(), "c.bin (7,5)");
    // The middle cell is the cursor's value.
    EXPECT_EQ(data->CellText(data->m_nCols / 2, data->m_nRows / 2), "304");

    Key(view, Qt::Key_Right);
    Key(view, Qt::Key_Down);
    // One key press moves one data pixel: (4, 3) to (5, 4), and the cross to (2*4+1, 2*3+1) = (9,
    // 7).
    EXPECT_EQ(map.GetCursor(), (MapPoint{5, 4}));
    EXPECT_EQ(view->m_cursorPoint, QPoint(9, 7));
    EXPECT_EQ(control->DataPixelEdit()->text(), "5");
    // 100 * 4 + 5 = 405, the value at the new cursor.
    EXPECT_EQ(data->CellText(data->m_nCols / 2, data->m_nRows / 2), "405");

    // At the border the keys leave everything as it was.
    map.SetCursor(12, 9);
    // The cross is placed by hand, because SetCursor moves only the data cursor.
    view->m_cursorPoint = QPoint(map.CursorToDisplay().x, map.CursorToDisplay().y);
    const QString title = data->windowTitle();
    // (12, 9) is the last pixel and line, so these keys are ignored and the table title keeps its
    // coordinates.
    Key(view, Qt::Key_Right);
    Key(view, Qt::Key_Down);
    EXPECT_EQ(map.GetCursor(), (MapPoint{12, 9}));
    EXPECT_EQ(data->windowTitle(), title);

    // A click on a value of the table moves the cursor, the cross and the cursor control.
    map.SetCursor(4, 3);
    // Called again after SetCursor(4, 3), so the table is rebuilt around that cursor before the
    // click.
    view->OnMapData();
    const int cw = data->m_nCellWidth, ch = data->m_nCellHeight;
    const QPoint right((data->m_nCols / 2 + 1) * cw + cw / 2, (data->m_nRows / 2) * ch + ch / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(right), data->mapToGlobal(QPointF(right)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(data, &press);
    EXPECT_EQ(map.GetCursor(), (MapPoint{5, 3}));
    // Cursor (5, 3) is drawn at (2*4+1, 2*2+1) = (9, 5).
    EXPECT_EQ(view->m_cursorPoint, QPoint(9, 5));
    EXPECT_EQ(control->DataPixelEdit()->text(), "5");
}

// Windows a and b are both 40 x 30 and reduced 2x; small is 20 x 10, so only b should follow a
// synchronise.
TEST_F(MapWindows, CursorControlValidatesRecomputesAndSynchronizesMapsOfTheSameSize) {
    DefineProject(40, 30);
    for (const char* name : {"a.bin", "b.bin"})
        WriteRaster(Path(name), Grid<uint8_t>(40, 30, [](int x, int y) { return x * y % 11; }));
    WriteRaster(Path("small.bin"), Grid<uint8_t>(20, 10, [](int x, int) { return x; }));
    // 40 x 30 in 20 x 15 opens reduced by 2.
    COstrelView* b = OpenKnown(Path("b.bin"), 0, 0, QSize(20, 15))->GetActiveView();  // reduced 2x
    // The project size is changed only so the 20 x 10 raster opens at its own size, then set back
    // for a.
    EditProjectSettings(app, [](ProjectSettings& s) { s.pixels = 20, s.lines = 10; });
    COstrelView* small = OpenKnown(Path("small.bin"), 0, 0, QSize(100, 100))->GetActiveView();
    EditProjectSettings(app, [](ProjectSettings& s) { s.pixels = 40, s.lines = 30; });
    COstrelView* a = OpenKnown(Path("a.bin"), 0, 0, QSize(20, 15))->GetActiveView();
    CMap& map = a->GetDocument()->m_map;
    ASSERT_EQ(map.GetZoomMode(), 1);
    ASSERT_EQ(map.GetZoomFactor(), 2);
    a->OnCursorControl();
    CCursorControlDlg* control = app.CursorControlDialog();
    ASSERT_NE(control, nullptr);

    // One invalid entry: the values typed, the mode (data or screen), and the single message
    // expected.
    struct Refusal {
        const char* pixel;
        const char* line;
        bool screen;
        const char* message;
    };
    const QSize display(map.GetDisplaySize().width, map.GetDisplaySize().height);
    // Data must lie in 1..40 and 1..30, and screen coordinates in 0..19 and 0..14 for the 20 x 15
    // display. A zero data pixel fails the integer range check first.
    for (const Refusal& r : {Refusal{"41", "1", false, "Invalid data pixel!"},
                             Refusal{"1", "31", false, "Invalid data line!"},
                             Refusal{"0", "1", false, "Please enter an integer between 1 and 1000000."},
                             Refusal{"20", "0", true, "Invalid screen pixel!"},
                             Refusal{"0", "15", true, "Invalid screen line!"}}) {
        platform.messages.clear();
        control->SetMode(r.screen ? 1 : 0);
        (r.screen ? control->ScreenPixelEdit() : control->DataPixelEdit())->setText(r.pixel);
        (r.screen ? control->ScreenLineEdit() : control->DataLineEdit())->setText(r.line);
        r.screen ? control->OnRecomputeScreen() : control->OnRecomputeData();
        EXPECT_EQ(platform.messages, QStringList{r.message}) << r.message;
        // A refused entry leaves the cursor at its starting (1, 1).
        EXPECT_EQ(map.GetCursor(), (MapPoint{1, 1}));
        // Re-targets the dialog at a after each refusal, so every case starts from the same map.
        control->SetTarget(a);
    }
    // Checked after the loop, so the refusals cannot have changed the display size.
    ASSERT_EQ(display, QSize(20, 15));

    // Data pixel 40 (= m_pixels) is accepted.
    control->SetMode(0);
    control->DataPixelEdit()->setText("40");
    control->DataLineEdit()->setText("30");
    control->OnRecomputeData();
    EXPECT_EQ(map.GetCursor(), (MapPoint{40, 30}));
    // Reduced by 2, data (40, 30) shows at ((40-1)/2, (30-1)/2) = (19, 14) in integer division.
    EXPECT_EQ(a->m_cursorPoint, QPoint(19, 14));
    // Pixel 39 falls on the same screen point: data cursor changes, the cross does not.
    control->OnSynchronize();
    control->DataPixelEdit()->setText("39");
    // (39-1)/2 is 19 as well, so the cross does not move and the changed flag stays 0.
    control->OnRecomputeData();
    EXPECT_EQ(map.GetCursor(), (MapPoint{39, 30}));
    EXPECT_EQ(control->m_bChanged, 0);

    control->SetMode(1);
    control->ScreenPixelEdit()->setText("3");
    control->ScreenLineEdit()->setText("4");
    // Screen (3, 4) maps back to data (3*2+1, 4*2+1) = (7, 9).
    control->OnRecomputeScreen();
    EXPECT_EQ(map.GetCursor(), (MapPoint{7, 9}));
    EXPECT_EQ(control->DataPixelEdit()->text(), "7");

    // Only maps of a's size follow: b takes (7, 9) with its cross at (3, 4), while small keeps (1,
    // 1).
    control->OnSynchronize();
    EXPECT_EQ(b->GetDocument()->m_map.GetCursor(), (MapPoint{7, 9}));
    EXPECT_EQ(b->m_cursorPoint, QPoint(3, 4));
    EXPECT_EQ(small->GetDocument()->m_map.GetCursor(), (MapPoint{1, 1}));
    // A second synchronize without a cursor change sets the cursor but leaves the cross.
    b->GetDocument()->m_map.SetCursor(1, 1);
    // Resetting the cross shows that a synchronise with no cursor change leaves b's cross
    // untouched.
    b->m_cursorPoint = QPoint(0, 0);
    control->OnSynchronize();
    EXPECT_EQ(b->GetDocument()->m_map.GetCursor(), (MapPoint{7, 9}));
    EXPECT_EQ(b->m_cursorPoint, QPoint(0, 0));
}

// Cell width follows the widest value of the type, and resizes snap to whole cells.
TEST_F(MapWindows, MapDataWindowShowsWholeCellsAndWiderCellsForLongValues) {
    DefineProject(10, 10);
    // Type 3 holds values above 10^9, which need wider cells than uint8 data.
    WriteRaster(Path("big.bin"), Grid<int32_t>(10, 10, [](int x, int) { return 1000000000 + x; }));
    WriteRaster(Path("tiny.bin"), Grid<uint8_t>(10, 10, [](int x, int) { return x; }));
    COstrelView* view = OpenKnown(Path("tiny.bin"), 0, 0, QSize(100, 100))->GetActiveView();
    view->OnMapData();
    CMapDataWnd* data = app.MapDataWindow();
    ASSERT_NE(data, nullptr);
    // 12 characters per cell for uint8 data; 15 for the int32 map below.
    EXPECT_EQ(data->m_nCellChars, 12);
    // The window opens four cells wide and four high.
    EXPECT_EQ(data->size(), QSize(4 * data->m_nCellWidth, 4 * data->m_nCellHeight));
    // Three columns plus a partial row are asked for. The width stays at four cells, and the
    // height drops the extra 5 points to seven whole rows.
    data->resize(3 * data->m_nCellWidth, 7 * data->m_nCellHeight + 5);
    Process();
    EXPECT_EQ(data->size(), QSize(4 * data->m_nCellWidth, 7 * data->m_nCellHeight));
    // With the cursor at pixel 1 the columns left of it show no numbers.
    EXPECT_EQ(data->CellText(1, 0), "");
    EXPECT_EQ(data->CellText(2, 0), "1");

    COstrelView* big = OpenKnown(Path("big.bin"), 3, 0, QSize(100, 100))->GetActiveView();
    big->OnMapData();
    // Switching to the int32 map widens the shared table to 15 characters.
    EXPECT_EQ(data->m_nCellChars, 15);
    data->close();
    Process();
    // Closing the table clears the app's pointer and the map-data flag.
    EXPECT_EQ(app.MapDataWindow(), nullptr);
    EXPECT_FALSE(app.IsMapDataOn());
}

// The expected image is taken after the click that draws the cross, so equality shows copies leave
// the cross out.
TEST_F(MapWindows, CopyAndExportGiveTheMapWithoutTheCursorCross) {
    DefineProject(32, 16);
    // 4 x 4 blocks of five classes, so the colour changes are easy to compare.
    WriteRaster(Path("p.bin"), Grid<uint8_t>(32, 16, [](int x, int y) { return (x / 4 + y / 4) % 5; }));
    COstrelView* view = OpenKnown(Path("p.bin"), 0, 0, QSize(64, 32))->GetActiveView();
    CMap& map = view->GetDocument()->m_map;
    // Enlarged 2x, to exactly 64 x 32.
    ASSERT_EQ(map.GetDisplaySize(), (MapSize{64, 32}));
    Click(view, QPoint(10, 10));
    const QImage expected = MapImage(map);

    // No to the first question copies only the map, not the whole window.
    platform.answers = {kNo};
    view->OnEditCopy();
    EXPECT_EQ(platform.messages.last(), "Data was successfully copied to clipboard.");
    EXPECT_EQ(platform.clipboard.size(), QSize(64, 32));
    EXPECT_EQ(platform.clipboard.convertToFormat(QImage::Format_RGB32), expected);

    platform.answers = {kNo};
    platform.files.push_back(Path("out.bmp"));
    view->OnExportImage();
    EXPECT_EQ(platform.messages.last(), "Data was successfully saved to disk.");
    DeviceBitmap written;
    ASSERT_TRUE(ReadBitmapFile(Path("out.bmp").toStdString(), written));
    EXPECT_EQ(written.width, 64);
    EXPECT_EQ(written.height, 32);
    // Corners and an inner point are sampled rather than every pixel.
    for (int y : {0, 10, 31})
        for (int x : {0, 10, 63}) {
            // Each pixel is 4 bytes in blue, green, red order, hence the reversed indexes.
            const uint8_t* px = written.TopRow(y) + 4 * x;
            EXPECT_EQ(qRgb(px[2], px[1], px[0]), expected.pixel(x, y)) << x << "," << y;
        }

    platform.answers = {kNo};
    platform.files.push_back(Path("out.png"));
    view->OnExportImage();
    EXPECT_EQ(QImage(Path("out.png")).convertToFormat(QImage::Format_RGB32), expected);

    // Cancel at the first question: nothing, no message. A cancelled file dialog: error.
    platform.messages.clear();
    // Cancel at the first question, before any file is asked for.
    platform.answers = {kCancel};
    view->OnExportImage();
    EXPECT_TRUE(platform.messages.size() == 1);
    platform.answers = {kNo};
    // An empty name from the file prompt ends the export with the error message.
    platform.files.push_back("");
    view->OnExportImage();
    EXPECT_EQ(platform.messages.last(), "Encountered errors while saving data to disk.");

    // "Yes" with a window larger than the map: the client area, the background outside.
    view->GetDocument();
    // Yes copies the whole client area, which is larger than the map here; the No answers the
    // follow-up question.
    platform.answers = {kYes, kNo};
    view->OnEditCopy();
    EXPECT_EQ(platform.clipboard.size(), view->ClientSize());
}

// Closing the only map window also removes every tool window, clears the remembered size, and
// leaves no child frames.
TEST_F(MapWindows, ClosingTheLastMapWindowClosesTheToolWindows) {
    DefineProject(10, 10);
    WriteRaster(Path("t.bin"), Grid<uint8_t>(10, 10, [](int x, int) { return x; }));
    COstrelChildFrame* frame = OpenKnown(Path("t.bin"), 0, 0, QSize(100, 100));
    frame->GetActiveView()->OnCursorControl();
    frame->GetActiveView()->OnMapData();
    // The colour table puts the map into colour editing, so closing the map must end that too.
    app.OnColorTable();
    ASSERT_NE(app.ColorTableDialog(), nullptr);
    ASSERT_TRUE(frame->GetDocument()->m_map.IsColorEditing());
    frame->close();
    Process();
    EXPECT_EQ(app.CursorControlDialog(), nullptr);
    EXPECT_EQ(app.MapDataWindow(), nullptr);
    EXPECT_EQ(app.ColorTableDialog(), nullptr);
    EXPECT_TRUE(app.ChildFrames().isEmpty());
    EXPECT_TRUE(app.RememberedAvailableSize().isEmpty());
}

// A plain test without the fixture, so the command line can be passed to InitInstance. The
// platform and directory are created before the app and outlive it.
TEST(MapWindowsCommandLine, FilesNamedOnTheCommandLineOpenAsMapWindows) {
    ScriptedPlatform platform;
    QTemporaryDir dir;
    // No extension, so the structure must come from the raw dialog.
    const QString path = dir.filePath("lai");  // no extension, as rasters often come
    WriteRaster(path, Grid<uint8_t>(8, 6, [](int x, int y) { return x + y; }));
    WhenModal([] {
        auto* dialog = qobject_cast<CRawFileDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Raw File Specification for: lai");
        dialog->PixelsEdit()->setText("8");
        dialog->LinesEdit()->setText("6");
        dialog->accept();
    });
    COstrelApp app;
    // A path after the program name opens as a map window during start-up, through the scripted
    // raw dialog.
    ASSERT_TRUE(app.InitInstance({"ostrel", path}, false));
    ASSERT_EQ(app.ChildFrames().size(), 1);
    EXPECT_EQ(app.ChildFrames()[0]->GetDocument()->m_map.GetPixels(), 8);
    // The main title ends with the opened file's name.
    EXPECT_EQ(app.MainFrame()->windowTitle(), "KOVA-Selvage V2.0. - lai");
    // The recent-file list remembers it for the next start.
    EXPECT_EQ(platform.UserSettings().value("Recent File List/File1").toString(),
              QFileInfo(path).absoluteFilePath());
    // Map windows are closed before the app is destroyed, leaving none behind.
    app.MainFrame()->mdiArea()->closeAllSubWindows();
}

}  // namespace
}  // namespace ostrel::gui::test
