// The colour table and the legend of a map window: inserting, deleting and regrouping
// colour intervals, keeping or resetting the edits of a map left for another, the legend's
// fit messages and drag limits, and its edit dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QListWidget>

#include "MapFixture.h"
#include "ModalScript.h"
#include "gui/viewer/ColorBPointInsertDlg.h"
#include "gui/viewer/ColorLegend.h"
#include "gui/viewer/ColorLegendEditDlg.h"
#include "gui/viewer/ColorTableCtl.h"
#include "gui/viewer/ColorTableDlg.h"

namespace ostrel::gui::test {
namespace {

class ColorTable : public MapWindows {
protected:
    // A map of the ten values 0..9 (one per column pair), each its own interval.
    COstrelChildFrame* OpenTenValues(const char* name) {
        DefineProject(20, 4);
        WriteRaster(Path(name), Grid<uint8_t>(20, 4, [](int x, int) { return x / 2; }));
        return OpenKnown(Path(name), 0, 0, QSize(20, 4));
    }
    std::vector<int> Starts(const CMap& map) {
        std::vector<int> starts;
        for (int i = 0; i < map.GetIntervalCount(); ++i) starts.push_back(map.GetIntervalStart(i));
        return starts;
    }
    void ChooseInModal(int row) {
        WhenModal([row] {
            auto* dialog = qobject_cast<CColorBPointInsertDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Select Value:");
            dialog->List()->setCurrentRow(row);
            dialog->accept();
        });
    }
};

// A fill (-999) and values whose keys pass the 32-bit range at 6 and 8 decimals: the legend
// and the colour table list each as itself, and the breakpoint column has room for it.
TEST_F(ColorTable, FloatMapsListTheirFillAsItselfAtEveryPrecision) {
    const struct {
        int decimals;
        const char* fill;
        const char* large;
    } cases[] = {{2, "-999.00", "3000.50"},
                 {6, "-999.000000", "3000.500000"},
                 {8, "-999.00000000", "3000.50000000"}};
    DefineProject(8, 2);
    WriteRaster(Path("flow.bin"), Grid<float>(8, 2, [](int x, int y) {
                    return x == 0 && y == 0 ? -999.0f : x == 7 ? 3000.5f : -0.0076f + 0.001f * x;
                }));
    for (const auto& c : cases) {
        COstrelChildFrame* frame = OpenKnown(Path("flow.bin"), 4, c.decimals, QSize(8, 2));
        ASSERT_NE(frame, nullptr);
        COstrelView* view = frame->GetActiveView();
        view->OnLegendShow();
        ASSERT_TRUE(view->Legend().IsBuilt());
        const int last = frame->GetDocument()->m_map.GetIntervalCount() - 1;
        EXPECT_EQ(view->Legend().Label(0), c.fill) << c.decimals;
        EXPECT_EQ(view->Legend().Label(last), c.large) << c.decimals;

        app.OnColorTable();
        ASSERT_NE(app.ColorTableDialog(), nullptr);
        CColorTableCtl* ctl = app.ColorTableDialog()->Control();
        EXPECT_EQ(ctl->BreakpointText(0), c.fill) << c.decimals;
        EXPECT_EQ(ctl->BreakpointText(last), c.large) << c.decimals;
        for (int i = 0; i <= last; ++i)
            EXPECT_LE(ctl->fontMetrics().horizontalAdvance(ctl->BreakpointText(i)),
                      ctl->BreakpointTextWidth())
                << c.decimals << " row " << i;
        app.ColorTableDialog()->reject();
        frame->close();
        Process();
    }
}

TEST_F(ColorTable, InsertDeleteAndRegroupWithTheirMessages) {
    COstrelChildFrame* frame = OpenTenValues("ten.bin");
    CMap& map = frame->GetDocument()->m_map;
    app.OnColorTable();
    CColorTableDlg* dialog = app.ColorTableDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "ten.bin");
    EXPECT_EQ(dialog->IntervalsEdit()->text(), "10");

    // Five intervals: the values grouped two by two.
    dialog->IntervalsEdit()->setText("5");
    dialog->OnReset();
    EXPECT_EQ(Starts(map), (std::vector<int>{0, 2, 4, 6, 8}));
    EXPECT_EQ(map.GetIntervalClass(1), 51);
    EXPECT_EQ(dialog->m_nSel, 0);
    // The same count again changes nothing.
    dialog->OnReset();
    EXPECT_TRUE(platform.messages.isEmpty());

    // Insert at 5 (inside the third interval) splits it; the new one is black.
    ChooseInModal(5);
    dialog->OnInsert();
    EXPECT_EQ(Starts(map), (std::vector<int>{0, 2, 4, 5, 6, 8}));
    EXPECT_EQ(dialog->m_nSel, 3);
    EXPECT_EQ(dialog->IntervalsEdit()->text(), "6");
    EXPECT_EQ(dialog->ColorEdit(0)->text() + dialog->ColorEdit(1)->text() + dialog->ColorEdit(2)->text(), "000");
    // Inserting where an interval already starts fails with the message.
    ChooseInModal(4);
    dialog->OnInsert();
    EXPECT_EQ(platform.messages,
              QStringList{"Error occurred. Color intervals may not have been updated properly."});

    // Colour the new interval.
    dialog->ShowSelection(3);
    dialog->ColorEdit(0)->setText("250");
    dialog->ColorEdit(1)->setText("10");
    dialog->ColorEdit(2)->setText("20");
    dialog->OnUpdate();
    EXPECT_EQ(map.GetIntervalColor(5).red, 250);
    dialog->ColorEdit(0)->setText("256");
    platform.messages.clear();
    dialog->OnUpdate();
    EXPECT_EQ(platform.messages, QStringList{"Please enter an integer between 0 and 255."});

    // Deleting the second interval merges its values into the first.
    const uint8_t first = map.GetIntervalClass(0);
    dialog->ShowSelection(1);
    dialog->OnDelete();
    EXPECT_EQ(Starts(map), (std::vector<int>{0, 4, 5, 6, 8}));
    EXPECT_EQ(map.GetIntervalClass(0), first);
    platform.messages.clear();
    dialog->ShowSelection(0);
    dialog->OnDelete();
    EXPECT_EQ(platform.messages, QStringList{"Cannot delete first color breakpoint."});

    // While the table is open the map refuses zoom and precision changes.
    platform.messages.clear();
    frame->GetActiveView()->OnZoomOut();
    EXPECT_EQ(platform.messages, QStringList{"Cannot zoom while Color Table is being edited.\nYou "
                                             "must finish Color Table editing first."});

    // Cancel returns to the colours last kept.
    dialog->reject();
    Process();
    EXPECT_EQ(app.ColorTableDialog(), nullptr);
    EXPECT_EQ(map.GetIntervalCount(), 10);
    EXPECT_FALSE(map.IsColorEditing());
}

// Zooms, a fit and precision changes show the same colour table and legend texts: the
// classes are kept, and a precision change carries each breakpoint over to the new keys.
TEST_F(ColorTable, EditedColoursAndLegendTextsSurviveZoomAndPrecision) {
    DefineProject(40, 20);
    WriteRaster(Path("kept.bin"), Grid<float>(40, 20, [](int x, int y) { return 0.01f * (x + 40 * y); }));
    COstrelChildFrame* frame = OpenKnown(Path("kept.bin"), 4, 2, QSize(20, 10));
    COstrelView* view = frame->GetActiveView();
    CMap& map = frame->GetDocument()->m_map;
    ASSERT_EQ(map.GetZoomMode(), 1);
    app.OnColorTable();
    app.ColorTableDialog()->IntervalsEdit()->setText("5");
    app.ColorTableDialog()->OnReset();
    app.ColorTableDialog()->accept();
    Process();
    ASSERT_EQ(map.GetIntervalCount(), 5);
    view->OnLegendShow();
    view->Legend().SetLabel(1, "dry");
    struct Table {
        std::vector<double> starts;
        std::vector<int> colours;
        bool operator==(const Table&) const = default;
    };
    const auto tableOf = [&map] {
        Table t;
        for (int i = 0; i < map.GetIntervalCount(); ++i) {
            t.starts.push_back(map.KeyValue(map.GetIntervalStart(i)));
            const RgbQuad c = map.GetIntervalColor(map.GetIntervalStart(i));
            t.colours.push_back(c.red << 16 | c.green << 8 | c.blue);
        }
        return t;
    };
    const Table edited = tableOf();

    const struct {
        const char* step;
        void (COstrelView::*command)();
    } steps[] = {{"in", &COstrelView::OnZoomIn},   {"in", &COstrelView::OnZoomIn},
                 {"out", &COstrelView::OnZoomOut}, {"out", &COstrelView::OnZoomOut},
                 {"out", &COstrelView::OnZoomOut}, {"fit", &COstrelView::OnZoomToFit}};
    for (const auto& s : steps) {
        (view->*s.command)();
        Process();
        EXPECT_EQ(tableOf(), edited) << s.step;
        EXPECT_EQ(view->Legend().Label(1), "dry") << s.step;
    }
    DeviceBitmap fitted;
    ASSERT_TRUE(map.CopyBitmapTo(fitted));

    // One decimal more and back: the same breakpoints, colours, texts and picture.
    platform.answers = {kYes, kOk, kYes, kOk};
    view->OnIncreaseDecimal();
    ASSERT_EQ(map.GetDecimals(), 3);
    const Table finer = tableOf();
    EXPECT_EQ(finer.colours, edited.colours);
    ASSERT_EQ(finer.starts.size(), edited.starts.size());
    for (std::size_t i = 0; i < finer.starts.size(); ++i)
        EXPECT_NEAR(finer.starts[i], edited.starts[i], 1e-9) << i;
    EXPECT_EQ(view->Legend().Label(1), "dry");
    DeviceBitmap atThree;
    ASSERT_TRUE(map.CopyBitmapTo(atThree));
    EXPECT_EQ(atThree.bits, fitted.bits);
    view->OnDecreaseDecimal();
    ASSERT_EQ(map.GetDecimals(), 2);
    EXPECT_EQ(tableOf(), edited);
    EXPECT_EQ(view->Legend().Label(1), "dry");
    EXPECT_FALSE(map.HasError());
}

// A day opened after another day of the same output had its colours edited is offered that
// colour table (from an open window, or the last one closed); No keeps its own colours.
TEST_F(ColorTable, AnotherDayOfTheSameOutputIsOfferedTheEditedColours) {
    DefineProject(20, 10);
    for (int day = 100; day <= 103; ++day)
        WriteRaster(Path(("Daily_NPP" + std::to_string(day) + ".bin").c_str()),
                    Grid<float>(20, 10, [day](int x, int y) { return 0.5f * (day - 100) + x + 0.25f * y; }));
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, 100));
    COstrelChildFrame* first = app.ActiveChildFrame();
    const CMap& edited = first->GetDocument()->m_map;
    EXPECT_TRUE(platform.messages.isEmpty());  // nothing to offer yet
    app.OnColorTable();
    app.ColorTableDialog()->IntervalsEdit()->setText("3");
    app.ColorTableDialog()->OnReset();
    app.ColorTableDialog()->accept();
    Process();
    ASSERT_EQ(edited.GetIntervalCount(), 3);
    const auto colours = [](const CMap& map) {
        std::vector<std::pair<std::string, int>> rows;
        for (int i = 0; i < map.GetIntervalCount(); ++i) {
            const RgbQuad c = map.GetIntervalColor(map.GetIntervalStart(i));
            rows.emplace_back(map.FormatKey(map.GetIntervalStart(i)), c.red << 16 | c.green << 8 | c.blue);
        }
        return rows;
    };
    const auto table = colours(edited);

    // 101 takes day 100's table and so offers it on; 102 declines; with every window closed
    // the last edited one closed (101) still offers it.
    const struct {
        int day;
        int answer;
        bool closeAll;
        int from;
        bool taken;
    } cases[] = {{101, kYes, false, 100, true}, {102, kNo, false, 101, false}, {103, kYes, true, 101, true}};
    std::vector<COstrelChildFrame*> opened{first};
    for (const auto& c : cases) {
        if (c.closeAll) {
            for (COstrelChildFrame* f : opened) f->close();
            Process();
        }
        platform.messages.clear();
        platform.answers = {c.answer};
        ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, c.day));
        opened.push_back(app.ActiveChildFrame());
        const CMap& next = app.ActiveDocument()->m_map;
        ASSERT_EQ(platform.messages.size(), 1) << c.day;
        EXPECT_EQ(platform.messages.front(),
                  QString("Use the colour table of Daily_NPP%1.bin for Daily_NPP%2.bin, so that "
                          "the days compare?").arg(c.from).arg(c.day));
        EXPECT_EQ(next.GetIntervalCount() == 3, c.taken) << c.day;
        if (c.taken) {
            // The breakpoints and colours of day 100; the first interval starts at this
            // day's own lowest value (it takes every value below the second breakpoint).
            auto shown = colours(next);
            auto expected = table;
            EXPECT_EQ(shown.front().first, QString::number(0.5 * (c.day - 100), 'f', 2).toStdString());
            shown.front().first = expected.front().first;
            EXPECT_EQ(shown, expected) << c.day;
        }
        EXPECT_FALSE(next.HasError());
    }
}

TEST_F(ColorTable, OkKeepsTheEditsForTheNextOpening) {
    COstrelChildFrame* frame = OpenTenValues("keep.bin");
    CMap& map = frame->GetDocument()->m_map;
    app.OnColorTable();
    app.ColorTableDialog()->IntervalsEdit()->setText("2");
    app.ColorTableDialog()->OnReset();
    app.ColorTableDialog()->accept();
    Process();
    EXPECT_EQ(app.ColorTableDialog(), nullptr);
    EXPECT_EQ(map.GetIntervalCount(), 2);
    app.OnColorTable();
    EXPECT_EQ(app.ColorTableDialog()->IntervalsEdit()->text(), "2");
    app.ColorTableDialog()->ShowSelection(1);
    app.ColorTableDialog()->OnDelete();
    app.ColorTableDialog()->close();  // the close box works like Cancel
    Process();
    EXPECT_EQ(map.GetIntervalCount(), 2);
}

struct Retarget {
    const char* name;
    int answer;
    int countAfter;  // intervals of the first map after switching
};
class ColorTableRetarget : public ColorTable, public ::testing::WithParamInterface<Retarget> {};

TEST_P(ColorTableRetarget, KeepOrResetThePreviousMap) {
    COstrelChildFrame* first = OpenTenValues("first.bin");
    WriteRaster(Path("second.bin"), Grid<uint8_t>(20, 4, [](int x, int) { return x % 3; }));
    app.OnColorTable();
    app.ColorTableDialog()->IntervalsEdit()->setText("3");
    app.ColorTableDialog()->OnReset();
    COstrelChildFrame* second = OpenKnown(Path("second.bin"), 0, 0, QSize(20, 4));
    platform.answers = {GetParam().answer};
    app.OnColorTable();
    EXPECT_EQ(platform.messages, QStringList{"Keep color changes made to previously editted map?"});
    EXPECT_EQ(app.ColorTableDialog()->m_pFrame, second);
    EXPECT_FALSE(first->GetDocument()->m_map.IsColorEditing());
    EXPECT_EQ(first->GetDocument()->m_map.GetIntervalCount(), GetParam().countAfter);
    // Its colour file holds the same state: editing it again starts from there.
    ASSERT_TRUE(first->GetDocument()->m_map.BeginColorEdit());
    ASSERT_TRUE(first->GetDocument()->m_map.ResetColors());
    EXPECT_EQ(first->GetDocument()->m_map.GetIntervalCount(), GetParam().countAfter);
    first->GetDocument()->m_map.EndColorEdit(false);
}

INSTANTIATE_TEST_SUITE_P(Answers, ColorTableRetarget,
                         ::testing::Values(Retarget{"Keep", kYes, 3}, Retarget{"Reset", kNo, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColorTable, ListSelectsOnlyExistingIntervals) {
    OpenTenValues("rows.bin");
    app.OnColorTable();
    CColorTableCtl* ctl = app.ColorTableDialog()->Control();
    ctl->resize(300, 30 * ctl->RowHeight());
    EXPECT_EQ(ctl->IntervalAt(QPoint(5, ctl->RowHeight() / 2)), -1);         // header
    EXPECT_EQ(ctl->IntervalAt(QPoint(5, ctl->RowHeight() * 3 + 1)), 2);
    EXPECT_EQ(ctl->IntervalAt(QPoint(5, ctl->RowHeight() * 12 + 1)), -1);    // below the last
}

// ---------------------------------------------------------------- legend

class Legend : public ColorTable {};

TEST_F(Legend, TextsFitMessagesAndDragLimits) {
    DefineProject(3, 1);
    WriteRaster(Path("three.bin"), std::vector<float>{0.0f, 15.0f, 30.0f});
    COstrelView* view = OpenKnown(Path("three.bin"), 4, 2, QSize(300, 100))->GetActiveView();
    CMap& map = view->GetDocument()->m_map;
    CColorLegend legend;
    const int row = [&] {
        EXPECT_TRUE(legend.Build(&map, 1000, 1000));
        return legend.RowHeight();
    }();
    EXPECT_EQ(legend.Label(0), "0.00");
    EXPECT_EQ(legend.Label(1), "15.00");
    EXPECT_EQ(legend.Label(2), "30.00");
    EXPECT_TRUE(platform.messages.isEmpty());

    const QString partial = "Part or all of the Color Legend will not be visible at current window size.";
    const QString full = "Color Legend will be fully visible at current window size.";
    legend.Fit(1000, 2 * row);
    EXPECT_EQ(legend.RowsFit(), 2);
    legend.Fit(1000, 2 * row + 1);
    EXPECT_EQ(platform.messages, QStringList{partial});
    legend.Fit(1000, 3 * row);
    EXPECT_EQ(platform.messages, (QStringList{partial, full}));
    // Narrower than box and texts: no row at all.
    legend.Fit(legend.BoxWidth() + legend.LabelWidth() - 1, 3 * row);
    EXPECT_EQ(legend.RowsFit(), 0);
    // Each message once per map: cut again, fitting again, nothing more is said.
    legend.Fit(1000, 3 * row);
    legend.Fit(1000, row);
    EXPECT_EQ(platform.messages, (QStringList{partial, full}));

    // Drag: moves inside the host, stops at its border.
    legend.Fit(400, 400);
    const QRect start = legend.Rect();
    legend.OnLButtonDown(QPoint(2, 2));
    legend.OnMouseMove(QPoint(52, 42), nullptr);
    EXPECT_EQ(legend.Rect().topLeft(), QPoint(50, 40));
    legend.OnMouseMove(QPoint(1, 42), nullptr);  // the left edge would cross 0
    EXPECT_EQ(legend.Rect().topLeft(), QPoint(50, 40));
    EXPECT_EQ(legend.IsDragging(), false);
    legend.OnMouseMove(QPoint(100, 100), nullptr);  // no longer dragging
    EXPECT_EQ(legend.Rect().topLeft(), QPoint(50, 40));
    EXPECT_EQ(legend.Rect().size(), start.size());
    // A legend exactly as tall as its host moves sideways, its bottom on the host's edge.
    legend.Fit(400, 3 * row);
    ASSERT_EQ(legend.Rect().height(), 3 * row);
    legend.MoveTo(QPoint(0, 0));
    legend.OnLButtonDown(QPoint(2, 2));
    legend.OnMouseMove(QPoint(12, 2), nullptr);
    EXPECT_EQ(legend.Rect().topLeft(), QPoint(10, 0));
    EXPECT_EQ(legend.IsDragging(), true);
    legend.OnLButtonUp();

    // Removing the widest row narrows the text column; adding it back restores its value.
    legend.SetLabel(0, "a much longer text than the others");
    legend.TextChanged(0);
    legend.RemoveEntry(0);
    EXPECT_EQ(legend.LabelWidth(), legend.TextWidth("15.00") + 2);
    legend.AddEntry(0);
    EXPECT_EQ(legend.Label(0), "0.00");
    // Texts keep at most 255 characters.
    legend.SetLabel(1, std::string(400, 'x'));
    EXPECT_EQ(legend.Label(1).size(), 255u);
}

TEST_F(Legend, ShowHideClearAndTheColourTableRebuild) {
    COstrelChildFrame* frame = OpenTenValues("legend.bin");
    COstrelView* view = frame->GetActiveView();
    view->OnLegendHide();
    EXPECT_FALSE(view->Legend().IsBuilt());
    view->OnLegendShow();
    EXPECT_TRUE(view->Legend().IsVisible());
    EXPECT_EQ(view->Legend().ShownCount(), 10);
    view->Legend().SetLabel(3, "three");
    view->Legend().SetTextColor(Qt::white);
    view->Legend().MoveTo(QPoint(5, 0));
    // A colour table change rebuilds it: start values, black texts, same place.
    app.OnColorTable();
    app.ColorTableDialog()->IntervalsEdit()->setText("5");
    app.ColorTableDialog()->OnReset();
    EXPECT_EQ(view->Legend().ShownCount(), 5);
    EXPECT_EQ(view->Legend().Label(1), "2");
    EXPECT_EQ(view->Legend().TextColor(), QColor(Qt::black));
    EXPECT_EQ(view->Legend().Rect().topLeft(), QPoint(5, 0));
    app.ColorTableDialog()->reject();
    Process();
    view->OnLegendHide();
    EXPECT_TRUE(view->Legend().IsBuilt());
    EXPECT_FALSE(view->Legend().IsVisible());
    view->OnLegendClear();
    EXPECT_FALSE(view->Legend().IsBuilt());
}

TEST_F(Legend, AReloadRebuildsTheLegendKeepingEditedTextsAndRemovedRows) {
    COstrelChildFrame* frame = OpenTenValues("reload.bin");
    COstrelView* view = frame->GetActiveView();
    view->OnLegendShow();
    view->Legend().SetLabel(3, "three");
    view->Legend().RemoveEntry(5);
    // Halved, the map keeps its ten intervals: the zoom changes what is shown, not the
    // colours.
    view->OnZoomOut();
    CMap& map = frame->GetDocument()->m_map;
    ASSERT_FALSE(map.HasError());
    ASSERT_EQ(map.GetIntervalCount(), 10);
    EXPECT_EQ(view->Legend().Label(3), "three");
    EXPECT_FALSE(view->Legend().IsShown(5));
    EXPECT_EQ(view->Legend().Label(4), "4");
    EXPECT_EQ(view->Legend().ShownCount(), 9);
}

// A float map of many intervals lists 16 evenly spread rows (first and last among them) on
// a white box at 80 % that shows over any colour; the edit dialog changes the box.
TEST_F(Legend, FloatLegendListsSixteenRowsOnABackgroundBox) {
    DefineProject(40, 20);
    WriteRaster(Path("many.bin"), Grid<float>(40, 20, [](int x, int y) { return 0.01f * (x + 40 * y); }));
    COstrelChildFrame* frame = OpenKnown(Path("many.bin"), 4, 2, QSize(40, 20));
    COstrelView* view = frame->GetActiveView();
    CMap& map = frame->GetDocument()->m_map;
    ASSERT_EQ(map.GetIntervalCount(), 256);
    view->OnLegendShow();
    CColorLegend& legend = view->Legend();
    EXPECT_EQ(legend.ShownCount(), 16);
    EXPECT_TRUE(legend.IsShown(0));
    EXPECT_TRUE(legend.IsShown(17));
    EXPECT_TRUE(legend.IsShown(255));
    EXPECT_FALSE(legend.IsShown(1));
    EXPECT_EQ(legend.Label(255), map.FormatKey(map.GetIntervalStart(255)));
    // A hidden row can still be added, as before.
    legend.AddEntry(1);
    EXPECT_EQ(legend.ShownCount(), 17);
    EXPECT_EQ(legend.Label(1), map.FormatKey(map.GetIntervalStart(1)));

    // Drawn over pure blue, the box lightens the legend's area to white at 80 %.
    const auto shownAt = [&legend] {
        QImage image(legend.Rect().right() + 4, legend.Rect().bottom() + 4, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        QPainter painter(&image);
        legend.Draw(painter);
        painter.end();
        return image.pixelColor(legend.Rect().right() - 1, legend.Rect().top() + 1);
    };
    EXPECT_EQ(legend.Background(), QColor(255, 255, 255, 204));
    QColor c = shownAt();
    EXPECT_NEAR(c.red(), 204, 2);
    EXPECT_EQ(c.blue(), 255);

    CColorLegendEditDlg dialog(view, &legend, view);
    dialog.OpacityBox()->setValue(50);
    dialog.BackgroundBox()->setCurrentText("Black");
    EXPECT_EQ(legend.Background(), QColor(0, 0, 0, 128));
    c = shownAt();
    EXPECT_EQ(c.red(), 0);
    EXPECT_NEAR(c.blue(), 127, 2);
    // White text on the black box stays; black text turns the box white.
    dialog.TextColorBox()->setCurrentText("White");
    EXPECT_EQ(legend.Background(), QColor(0, 0, 0, 128));
    dialog.TextColorBox()->setCurrentText("Black");
    EXPECT_EQ(legend.Background(), QColor(255, 255, 255, 128));
    dialog.BackgroundBox()->setCurrentText("None");
    EXPECT_EQ(legend.Background().alpha(), 0);
    EXPECT_EQ(shownAt(), QColor(0, 0, 255));
}

TEST_F(Legend, EditDialogUpdatesAddsRemovesAndRecolours) {
    COstrelChildFrame* frame = OpenTenValues("edit.bin");
    COstrelView* view = frame->GetActiveView();
    view->OnLegendShow();
    CColorLegendEditDlg dialog(view, &view->Legend());
    dialog.SelectRow(2);
    EXPECT_EQ(dialog.TextEdit()->text(), "2");
    dialog.TextEdit()->setText("two");
    dialog.OnUpdate();
    EXPECT_EQ(view->Legend().Label(2), "two");
    dialog.OnRemove();
    EXPECT_EQ(view->Legend().ShownCount(), 9);
    EXPECT_EQ(dialog.TextEdit()->text(), "");
    dialog.OnAdd();
    EXPECT_EQ(view->Legend().Label(2), "2");
    dialog.TextColorBox()->setCurrentText("White");
    EXPECT_EQ(view->Legend().TextColor(), QColor(Qt::white));
}

}  // namespace
}  // namespace ostrel::gui::test
