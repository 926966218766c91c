// The sub-region dialog on a daily output map window: attaching, the two corners following
// the cursor with their tie, typed corners and their range checks, and the series of the
// rectangle.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "CloseNextProgress.h"
#include "MapFixture.h"
#include "gui/jobs/ProgressDlg.h"
#include "gui/viewer/AreaSelectDlg.h"
#include "gui/viewer/ListGraphDlg.h"
#include "gui/viewer/MapDataWnd.h"
#include "gui/viewer/TimeSeriesCommand.h"

namespace ostrel::gui::test {
namespace {

class SubRegion : public MapWindows {
protected:
    // A 20 x 10 daily NPP of days 100..102 with value day + column (0-based); the mask keeps
    // only columns 11..20 (1-based). The window shows day 101.
    void OpenDailyMap() {
        DefineProject(20, 10);
        EditProjectSettings(app, [&](ProjectSettings& s) {
            SetPathField(s.watershedFile, Path("mask.bin").toStdString());
        });
        WriteRaster(Path("mask.bin"), Grid<uint8_t>(20, 10, [](int x, int) { return x < 10 ? 0 : 7; }));
        WriteRaster(Path("landcover.bin"), Grid<uint8_t>(20, 10, [](int, int) { return 1; }));
        for (int day = 100; day <= 102; ++day)
            WriteRaster(Path(("Daily_NPP" + std::to_string(day) + ".bin").c_str()),
                        Grid<float>(20, 10, [day](int x, int) { return day + x; }));
        ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, 101));
        view = app.ActiveView();
        ASSERT_NE(view, nullptr);
    }
    CAreaSelectDlg* OpenDialog() {
        app.MainFrame()->UpdateCommandUI();
        QAction* action = app.MainFrame()->Action("timeSeriesSubRegion");
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        Process();
        return app.AreaSelectDialog();
    }
    QPoint Cursor() const {
        const MapPoint c = view->Map().GetCursor();
        return {c.x, c.y};
    }
    void Type(CAreaSelectDlg* dialog, int edit, const QString& text) {
        dialog->Edit(edit)->setText(text);
        dialog->ValidateEdit(edit);
    }
    COstrelView* view = nullptr;
};

TEST_F(SubRegion, AttachesTiedAndCornersFollowTheCursorWithTheTieRule) {
    OpenDailyMap();
    Key(view, Qt::Key_Right);
    Key(view, Qt::Key_Down);  // cursor (2, 2)
    CAreaSelectDlg* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Daily_NPP101.bin");
    EXPECT_EQ(dialog->CornerData(0), QPoint(2, 2));
    EXPECT_EQ(dialog->CornerData(1), QPoint(2, 2));
    EXPECT_TRUE(view->m_bShowSubRegion);
    EXPECT_EQ(view->m_subRegion.topLeft(), view->m_cursorPoint);
    EXPECT_EQ(dialog->ActiveCorner(), CAreaSelectDlg::kTopLeft);
    EXPECT_TRUE(dialog->IsTied());
    EXPECT_TRUE(dialog->FixButton(0)->isEnabled());
    EXPECT_TRUE(dialog->ViewDataButton(0)->isEnabled());
    EXPECT_FALSE(dialog->FixButton(1)->isEnabled());
    EXPECT_FALSE(dialog->ViewDataButton(1)->isEnabled());
    EXPECT_FALSE(dialog->Edit(0)->isReadOnly());
    EXPECT_TRUE(dialog->Edit(2)->isReadOnly());
    EXPECT_EQ(dialog->ScreenLabel(0, 0)->text(), QString("X: %1").arg(view->m_cursorPoint.x()));

    // Tied: both corners follow the arrow keys.
    Key(view, Qt::Key_Right);
    EXPECT_EQ(dialog->CornerData(0), QPoint(3, 2));
    EXPECT_EQ(dialog->CornerData(1), QPoint(3, 2));
    EXPECT_EQ(dialog->Edit(2)->text(), "3");

    // Fixing the top-left hands the cursor to the bottom-right, untied.
    dialog->FixButton(0)->click();
    EXPECT_EQ(dialog->ActiveCorner(), CAreaSelectDlg::kBottomRight);
    EXPECT_FALSE(dialog->IsTied());
    EXPECT_FALSE(dialog->FixButton(0)->isEnabled());
    EXPECT_TRUE(dialog->FixButton(1)->isEnabled());
    EXPECT_TRUE(dialog->Edit(0)->isReadOnly());
    EXPECT_FALSE(dialog->Edit(3)->isReadOnly());
    const QPoint fixedScreen = dialog->CornerScreen(0);
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down}) Key(view, key);
    EXPECT_EQ(dialog->CornerData(0), QPoint(3, 2));
    EXPECT_EQ(dialog->CornerData(1), QPoint(5, 4));
    EXPECT_EQ(view->m_subRegion, QRect(fixedScreen, view->m_cursorPoint));

    // Bottom-right moved above the top-left: the top-left is pulled along and they tie.
    dialog->FixButton(1)->click();
    EXPECT_EQ(dialog->ActiveCorner(), CAreaSelectDlg::kTopLeft);
    Key(view, Qt::Key_Left);  // top-left (4, 4), bottom-right stays
    EXPECT_EQ(dialog->CornerData(0), QPoint(4, 4));
    EXPECT_EQ(dialog->CornerData(1), QPoint(5, 4));
    EXPECT_FALSE(dialog->IsTied());
    Key(view, Qt::Key_Right);
    Key(view, Qt::Key_Right);  // top-left right of the bottom-right
    EXPECT_EQ(dialog->CornerData(0), QPoint(6, 4));
    EXPECT_EQ(dialog->CornerData(1), QPoint(6, 4));
    EXPECT_TRUE(dialog->IsTied());
    Key(view, Qt::Key_Up);
    EXPECT_EQ(dialog->CornerData(1), QPoint(6, 3));

    // A click on the image moves the tied corners to the clicked pixel.
    Click(view, QPoint(1, 1) - view->ScrollOffset());
    EXPECT_EQ(Cursor(), QPoint(1, 1));
    EXPECT_EQ(dialog->CornerData(0), QPoint(1, 1));
    EXPECT_EQ(dialog->CornerData(1), QPoint(1, 1));

    // "View Data At Point" opens the map data window; a click on its table moves the cursor
    // and the corners with it.
    dialog->ViewDataButton(0)->click();
    CMapDataWnd* data = app.MapDataWindow();
    ASSERT_NE(data, nullptr);
    const int column = data->m_nCols / 2 + 1, row = data->m_nRows / 2;
    ASSERT_EQ(data->CellNumbers(column, row), QPoint(2, 1));
    const QPoint cell(column * data->m_nCellWidth + data->m_nCellWidth / 2,
                      row * data->m_nCellHeight + data->m_nCellHeight / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(cell), data->mapToGlobal(QPointF(cell)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(data, &press);
    EXPECT_EQ(Cursor(), QPoint(2, 1));
    EXPECT_EQ(dialog->CornerData(0), QPoint(2, 1));
    EXPECT_EQ(dialog->CornerData(1), QPoint(2, 1));
    EXPECT_EQ(view->m_subRegion.topLeft(), view->m_cursorPoint);

    // Enter and Escape leave it open; "Exit" hides the rectangle and the dialog is forgotten.
    Key(dialog, Qt::Key_Escape);
    Key(dialog, Qt::Key_Return);
    Process();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(app.AreaSelectDialog(), dialog);
    dialog->findChild<QPushButton*>("exit")->click();
    EXPECT_EQ(app.AreaSelectDialog(), nullptr);
    EXPECT_FALSE(view->m_bShowSubRegion);
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join("|").toStdString();
}

TEST_F(SubRegion, TypedCornersAreCheckedAndMoveTheCursor) {
    OpenDailyMap();
    CAreaSelectDlg* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int edit;  // 0 TL column, 1 TL row, 2 BR column, 3 BR row
        const char* text;
        const char* message;  // null: taken
        QPoint topLeft, bottomRight;
        bool fixFirst;
    };
    const Case cases[] = {
        {0, "0", "Top-left data column is out of range!\n", {1, 1}, {1, 1}, false},
        {0, "21", "Top-left data column is out of range!\n", {1, 1}, {1, 1}, false},
        {1, "11", "Top-left data row is out of range!\n", {1, 1}, {1, 1}, false},
        {1, "", "Top-left data row is out of range!\n", {1, 1}, {1, 1}, false},
        {0, "20", nullptr, {20, 1}, {20, 1}, false},  // tied: both go
        {0, "5", nullptr, {5, 1}, {5, 1}, false},
        {1, "3", nullptr, {5, 3}, {5, 3}, false},
        {2, "0", "Bottom-right data column is out of range!\n", {5, 3}, {5, 3}, true},
        {2, "21", "Bottom-right data column is out of range!\n", {5, 3}, {5, 3}, false},
        {3, "11", "Bottom-right data row is out of range!\n", {5, 3}, {5, 3}, false},
        {3, "10", nullptr, {5, 3}, {5, 10}, false},
        {2, "20", nullptr, {5, 3}, {20, 10}, false},
        {2, "4", nullptr, {4, 10}, {4, 10}, false},  // left of the top-left: tied again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.edit) + " '" + c.text + "'");
        if (c.fixFirst) dialog->FixButton(dialog->ActiveCorner())->click();
        platform.messages.clear();
        dialog->Edit(c.edit)->setText(c.text);
        // Leaving the edit is what checks it.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dialog->Edit(c.edit), &out);
        if (c.message) {
            EXPECT_EQ(platform.messages, QStringList{c.message});
        } else {
            EXPECT_TRUE(platform.messages.isEmpty());
            EXPECT_EQ(Cursor(), c.edit < 2 ? c.topLeft : c.bottomRight);
            const MapPoint d = view->Map().CursorToDisplay();
            EXPECT_EQ(view->m_cursorPoint, QPoint(d.x, d.y));
        }
        EXPECT_EQ(dialog->CornerData(0), c.topLeft);
        EXPECT_EQ(dialog->CornerData(1), c.bottomRight);
    }
    // The fixed corner's edits are read-only and never checked.
    platform.messages.clear();
    ASSERT_EQ(dialog->ActiveCorner(), CAreaSelectDlg::kBottomRight);
    dialog->Edit(0)->setText("0");
    EXPECT_FALSE(dialog->ValidateEdit(0));
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(SubRegion, GraphAveragesTheRectangleInsideTheMask) {
    OpenDailyMap();
    CAreaSelectDlg* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // Columns 19..20 (the last one included), rows 2..3.
    Type(dialog, 0, "19");
    Type(dialog, 1, "2");
    dialog->FixButton(0)->click();
    Type(dialog, 2, "20");
    Type(dialog, 3, "3");
    ASSERT_EQ(dialog->CornerData(0), QPoint(19, 2));
    ASSERT_EQ(dialog->CornerData(1), QPoint(20, 3));
    CloseNextProgress();
    dialog->findChild<QPushButton*>("graph")->click();
    auto* window = qobject_cast<CListGraphDlg*>(app.ListGraphWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->List()->count(), 3);
    EXPECT_EQ(window->List()->item(0)->text(), "100    118.50");
    EXPECT_EQ(window->List()->item(2)->text(), "102    120.50");
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join("|").toStdString();

    // A rectangle wholly outside the mask: the job fails and the window keeps its series.
    dialog->FixButton(1)->click();
    Type(dialog, 0, "2");  // top-left (2, 2), the bottom-right stays
    dialog->FixButton(0)->click();
    Type(dialog, 2, "10");
    Type(dialog, 3, "9");
    ASSERT_EQ(dialog->CornerData(0), QPoint(2, 2));
    ASSERT_EQ(dialog->CornerData(1), QPoint(10, 9));
    CloseNextProgress();
    dialog->findChild<QPushButton*>("graph")->click();
    EXPECT_EQ(platform.messages, QStringList{kSubRegionFailed});
    EXPECT_EQ(window->List()->item(0)->text(), "100    118.50");

    // Closing the map window takes the dialog with it.
    app.ActiveChildFrame()->close();
    Process();
    EXPECT_EQ(app.AreaSelectDialog(), nullptr);
}

}  // namespace
}  // namespace ostrel::gui::test
