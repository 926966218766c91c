// Moving about a map as in a desktop GIS: zoom to fit (also after Tile), Ctrl+wheel and +/-
// zoom that keep the point under the mouse or the cursor in place, and a view that scrolls
// to keep the cursor in sight.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>

#include "MapFixture.h"
#include "gui/viewer/MapSession.h"

namespace ostrel::gui::test {
namespace {

// The data pixel (0-based, fractional) drawn at a viewport position.
QPointF DataAt(COstrelView* view, QPoint viewportPoint) {
    const CMap& map = view->Map();
    const double f = map.GetZoomFactor();
    const double scale = map.GetZoomMode() == -1 ? f : 1.0 / f;
    return QPointF(view->ToDrawing(viewportPoint)) / scale;
}

bool CursorInSight(COstrelView* view) {
    return QRect(view->ScrollOffset(), view->ClientSize()).contains(view->m_cursorPoint);
}

class MapNavigation : public MapWindows {
protected:
    COstrelView* OpenGrid(int pixels, int lines, QSize avail) {
        DefineProject(pixels, lines);
        WriteRaster(Path("g.bin"), Grid<float>(pixels, lines, [](int x, int y) { return x + 0.01 * y; }));
        COstrelChildFrame* frame = OpenKnown(Path("g.bin"), 4, 2, avail);
        return frame ? frame->GetActiveView() : nullptr;
    }
};

TEST_F(MapNavigation, ZoomToFitAlsoAfterTile) {
    COstrelView* view = OpenGrid(120, 90, QSize(240, 180));
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 4; ++i) view->OnZoomIn();
    ASSERT_GT(view->Map().GetDisplaySize().width, view->ClientSize().width());
    app.MainFrame()->CommandAction(CommandId::ZoomToFit)->trigger();
    Process();
    const MapSize fitted = view->Map().GetDisplaySize();
    EXPECT_LE(fitted.width, view->ClientSize().width());
    EXPECT_LE(fitted.height, view->ClientSize().height());
    EXPECT_GE(fitted.width * 2, view->ClientSize().width());  // fills it, not a corner of it

    // A second window, then Window > Tile: both show their whole map.
    WriteRaster(Path("h.bin"), Grid<float>(120, 90, [](int x, int) { return x; }));
    ASSERT_NE(OpenKnown(Path("h.bin"), 4, 2, QSize(960, 720)), nullptr);
    QAction* tile = nullptr;
    QMenu* windowMenu = app.MainFrame()->findChild<QMenu*>("Window");
    emit windowMenu->aboutToShow();  // as the menu opens
    for (QAction* a : windowMenu->actions())
        if (a->text() == "&Tile") tile = a;
    ASSERT_NE(tile, nullptr);
    tile->trigger();
    Process();
    for (COstrelChildFrame* frame : app.ChildFrames()) {
        COstrelView* v = frame->GetActiveView();

        EXPECT_LE(v->Map().GetDisplaySize().width, v->ClientSize().width());
        EXPECT_LE(v->Map().GetDisplaySize().height, v->ClientSize().height());
    }
    EXPECT_TRUE(platform.messages.isEmpty());
}

// Ctrl+wheel zooms about the mouse, +/- about the cursor; a plain wheel only scrolls.
TEST_F(MapNavigation, ZoomKeepsThePointUnderTheMouseOrTheCursor) {
    COstrelView* view = OpenGrid(200, 150, QSize(200, 150));
    ASSERT_NE(view, nullptr);
    const QPoint mouse(150, 40);
    for (int step = 0; step < 3; ++step) {
        const QPointF before = DataAt(view, mouse);
        QWheelEvent wheel(QPointF(mouse), view->viewport()->mapToGlobal(QPointF(mouse)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        Process();
        EXPECT_EQ(view->Map().GetZoomFactor(), 2 << step);  // x2, x4, x8
        const QPointF after = DataAt(view, mouse);
        EXPECT_NEAR(after.x(), before.x(), 1.0) << step;
        EXPECT_NEAR(after.y(), before.y(), 1.0) << step;
    }
    // The cursor at a data point far from the corner; "-" zooms out about it.
    view->Map().SetCursor(120, 100);
    view->m_cursorPoint = QPoint(view->Map().CursorToDisplay().x, view->Map().CursorToDisplay().y);
    view->EnsureCursorVisible();
    const QPoint cursorOnScreen = view->m_cursorPoint - view->ScrollOffset();
    Key(view, Qt::Key_Minus);
    Process();
    EXPECT_EQ(view->Map().GetZoomFactor(), 4);
    EXPECT_LE((view->m_cursorPoint - view->ScrollOffset() - cursorOnScreen).manhattanLength(), 4);
    EXPECT_TRUE(platform.messages.isEmpty());
}

// Arrow keys and the tool windows move the cursor; the view follows it out of the corner.
TEST_F(MapNavigation, TheViewKeepsTheCursorInSight) {
    COstrelView* view = OpenGrid(100, 80, QSize(100, 80));
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 4; ++i) view->OnZoomIn();  // x5: 500 x 400 in a smaller window
    Process();  // the scroll bars appear
    ASSERT_GT(view->Map().GetDisplaySize().width, view->ClientSize().width());
    for (int i = 0; i < 90; ++i) Key(view, Qt::Key_Right);
    for (int i = 0; i < 70; ++i) Key(view, Qt::Key_Down);
    Process();
    EXPECT_TRUE(CursorInSight(view));
    EXPECT_GT(view->ScrollOffset().x(), 0);

    // A tool window moves it back to the top-left corner through the map's session.
    view->Map().SetCursor(1, 1);
    view->m_cursorPoint = QPoint(view->Map().CursorToDisplay().x, view->Map().CursorToDisplay().y);
    emit view->Session().CursorMoved(nullptr);
    Process();
    EXPECT_TRUE(CursorInSight(view));
    EXPECT_EQ(view->ScrollOffset(), QPoint(0, 0));
}

}  // namespace
}  // namespace ostrel::gui::test
