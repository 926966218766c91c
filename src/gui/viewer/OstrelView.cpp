/*
 * Shows a document's map in a scrolling viewport and turns clicks, arrow keys, plus/minus and
 * Ctrl+wheel into cursor moves and zoom steps on the document's CMap. Painting fills the
 * background, shifts the painter by the scroll offset and calls OnDraw in drawing coordinates,
 * where the map, cursor cross, sub-region and legend share one origin. Zoom, no-data and precision
 * reloads first end any animation through the session, and most of them finish in AfterReload,
 * which resyncs the cursor, scroll ranges and legend and announces the reload. Copy, export and
 * print compose their pictures through OnDraw, zooming out for the duration when the map is too
 * large.
 */
#include "gui/viewer/OstrelView.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "gui/platform/Platform.h"
#include "gui/viewer/ColorTableDlg.h"
#include "gui/viewer/ColorLegendEditDlg.h"
#include "gui/viewer/MapPainter.h"
#include "gui/viewer/MapPrintPage.h"
#include "gui/viewer/MapSession.h"
#include "gui/viewer/OstrelDoc.h"
#include "viewer/BitmapFiles.h"
#include "project/RasterConventions.h"
#include "viewer/Map.h"

namespace ostrel::gui {

namespace {

// Shows the wait cursor for the lifetime of the object; the destructor restores it on every exit
// from the scope, so each override is paired with exactly one restore.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Routes every message through the platform layer with the program title; callers compare the
// returned button code with kYes and kCancel.
int Message(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok,
            Icon icon = Icon::Information) {
    return CurrentPlatform().MessageBox(parent, text, kProgramTitle, buttons, icon);
}

// The palette's button colour is the default background; copy and export reset m_bkBrush to it
// after a user-chosen colour was used.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

}  // namespace

COstrelView::COstrelView(COstrelDoc& document, CMapSession& session, QWidget* parent)
    : QAbstractScrollArea(parent), m_bkBrush(ButtonFace()), m_document(document),
      m_session(session) {
    setObjectName("COstrelView");
    // Strong focus lets the arrow and plus/minus keys reach keyPressEvent; with tracking off,
    // mouseMoveEvent fires only while a button is held.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_legend.SetMessageParent(this);
    // A cursor moved by a tool window is brought into view here.
    connect(&m_session, &CMapSession::CursorMoved, this, [this](QObject* source) {
        // The view's own CursorChanged emits with this as source; those emissions are skipped
        // because the view has already placed its cursor.
        if (source != this) EnsureCursorVisible();
    });
}

CMap& COstrelView::Map() const { return m_document.m_map; }

// Scroll bar values are the drawing coordinates of the viewport's top-left pixel, because the
// ranges start at 0 and the map is drawn at the drawing origin.
QPoint COstrelView::ScrollOffset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QPoint COstrelView::ToDrawing(QPoint p) const { return p + ScrollOffset(); }

QSize COstrelView::ClientSize() const { return viewport()->size(); }

void COstrelView::OnInitialUpdate() {
    // Reads the map's cursor position in display pixels before the first paint, so the cross
    // starts where the map's cursor is.
    m_cursorPoint = QPoint(Map().CursorToDisplay().x, Map().CursorToDisplay().y);
    UpdateScrollSizes();
}

void COstrelView::UpdateScrollSizes() {
    // Decide the scroll bars from the whole area, not from the viewport the bars shown now
    // leave, so that a map that fits again loses its bars.
    const MapSize size = Map().GetDisplaySize();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize client = this->size() - QSize(2 * frameWidth(), 2 * frameWidth());
    bool needH = size.width > client.width();
    bool needV = size.height > client.height();
    if (needH) client.rheight() -= extent;
    if (needV) client.rwidth() -= extent;
    // Adds a bar that is needed only because the other bar narrowed the area: a 500x400 area with
    // 16-pixel bars and a 490x450 map needs the vertical bar, which leaves 484 pixels of width, so
    // the horizontal bar is added too and the ranges become 0..6 and 0..66.
    if (!needH && size.width > client.width()) client.rheight() -= extent;
    if (!needV && size.height > client.height()) client.rwidth() -= extent;
    // The range ends at the map's overhang, clamped to 0 when the map fits; the page step is the
    // visible extent and the single step a tenth of it, both at least 1 for a collapsed viewport.
    horizontalScrollBar()->setRange(0, std::max(0, size.width - client.width()));
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    horizontalScrollBar()->setSingleStep(std::max(1, client.width() / 10));
    verticalScrollBar()->setRange(0, std::max(0, size.height - client.height()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    verticalScrollBar()->setSingleStep(std::max(1, client.height() / 10));
}

// Repaints the whole viewport instead of shifting pixels: paintEvent recomputes everything from
// the scroll offset, so the deltas are unused.
void COstrelView::scrollContentsBy(int, int) { viewport()->update(); }

void COstrelView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // Outside the image the client area shows the background colour.
    painter.fillRect(viewport()->rect(), m_bkBrush);
    // With the painter shifted by minus the offset, OnDraw works in drawing coordinates, and the
    // part passed is the viewport's rectangle there, so only the visible area of the map is
    // composed.
    painter.translate(-ScrollOffset());
    OnDraw(painter, QRect(ScrollOffset(), viewport()->size()));
}

void COstrelView::OnDraw(QPainter& painter, const QRect& part) {
    // Only the part asked for is composed from the map's classes.
    CPainterCanvas canvas(painter);
    Map().Draw(canvas, part.x(), part.y(), part.width(), part.height());
    // The cursor, sub-region and legend are drawn after the map in that order, so the legend
    // covers the others.
    if (m_bShowCursor) DrawCursor(painter);
    if (m_bShowSubRegion) {
        painter.save();
        // XOR with white inverts the pixels under the outline so it shows on any colour;
        // normalized turns a rectangle with a negative width or height into one with positive
        // sides.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_subRegion.normalized());
        painter.restore();
    }
    if (m_legend.IsVisible()) m_legend.Draw(painter);
}

void COstrelView::DrawCursor(QPainter& painter) const {
    // A black cross of 2 x kCursorArm + 1 pixels edged in white: it shows on every colour,
    // dark or light, and stays visible at any zoom.
    constexpr int kCursorArm = 10;
    const int x = m_cursorPoint.x();
    const int y = m_cursorPoint.y();
    painter.save();
    // At (100, 50) the white bars cover x 99..101, y 39..61 and x 89..111, y 49..51; the black
    // bars drawn after them cover x 100, y 40..60 and x 90..110, y 50, leaving a one-pixel white
    // edge all round.
    painter.fillRect(QRect(x - 1, y - kCursorArm - 1, 3, 2 * kCursorArm + 3), Qt::white);
    painter.fillRect(QRect(x - kCursorArm - 1, y - 1, 2 * kCursorArm + 3, 3), Qt::white);
    painter.fillRect(QRect(x, y - kCursorArm, 1, 2 * kCursorArm + 1), Qt::black);
    painter.fillRect(QRect(x - kCursorArm, y, 2 * kCursorArm + 1, 1), Qt::black);
    painter.restore();
}

void COstrelView::CursorChanged() {
    // Emits with this as source so the view's own connection ignores it, then takes focus back so
    // the arrow keys keep moving the cursor.
    emit m_session.CursorMoved(this);
    setFocus();
}

void COstrelView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = ToDrawing(event->position().toPoint());
    // The legend sees every left press in drawing coordinates; the cursor moves only when the
    // point lies inside the map's display area, with negative coordinates rejected before
    // IsInDisplay is asked.
    m_legend.OnLButtonDown(p);
    if (p.x() >= 0 && p.y() >= 0 && Map().IsInDisplay(p.x(), p.y())) {
        m_cursorPoint = p;
        viewport()->update();
        Map().DisplayToCursor({p.x(), p.y()});
        CursorChanged();
    }
}

void COstrelView::mouseReleaseEvent(QMouseEvent* event) {
    m_legend.OnLButtonUp();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void COstrelView::mouseMoveEvent(QMouseEvent* event) {
    m_legend.OnMouseMove(ToDrawing(event->position().toPoint()), viewport());
    QAbstractScrollArea::mouseMoveEvent(event);
}

void COstrelView::keyPressEvent(QKeyEvent* event) {
    int dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left: dx = -1; break;
        case Qt::Key_Up: dy = -1; break;
        case Qt::Key_Right: dx = 1; break;
        case Qt::Key_Down: dy = 1; break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
        case Qt::Key_Minus: {
            // Zoom centred on the cursor cross.
            ZoomAround(event->key() != Qt::Key_Minus, m_cursorPoint - ScrollOffset());
            return;
        }
        // Any other key goes to the scroll area, which handles keys such as Page Up and Page Down.
        default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // The map's cursor before the move decides whether the session is told: when MoveCursor leaves
    // it unchanged, no CursorMoved is emitted, but the cross is still kept in view.
    const MapPoint before = Map().GetCursor();
    Map().MoveCursor(dx, dy);
    const MapPoint d = Map().CursorToDisplay();
    const QPoint point(d.x, d.y);
    if (point != m_cursorPoint) {
        m_cursorPoint = point;
        viewport()->update();
    }
    EnsureCursorVisible();
    if (!(Map().GetCursor() == before)) CursorChanged();
}

void COstrelView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    // A positive vertical delta (the wheel turned away from the user) zooms in and a negative one
    // zooms out, one step per event whatever its size, keeping the data point under the mouse in
    // place; a zero delta does nothing but is still accepted.
    if (delta != 0) ZoomAround(delta > 0, event->position().toPoint());
    event->accept();
}

void COstrelView::EnsureCursorVisible() {
    constexpr int kMargin = 12;  // room for the cross's arm
    const QPoint offset = ScrollOffset();
    const QSize client = ClientSize();
    // Scrolls the least amount: a cross whose margin starts before the first visible pixel is
    // brought to the first, and one reaching past the last is brought to the last. A cursor at x
    // 700 in a 500-wide viewport at offset 0 gives 712 >= 500, so the bar goes to 213, showing
    // 213..712.
    auto follow = [](QScrollBar* bar, int position, int first, int extent) {
        if (position - kMargin < first)
            bar->setValue(position - kMargin);
        else if (position + kMargin >= first + extent)
            bar->setValue(position + kMargin - extent + 1);
    };
    follow(horizontalScrollBar(), m_cursorPoint.x(), offset.x(), client.width());
    follow(verticalScrollBar(), m_cursorPoint.y(), offset.y(), client.height());
}

namespace {
// Display pixels per data pixel.
double DisplayScale(const CMap& map) {
    // In zoom mode -1 a factor f gives f display pixels per data pixel, and in any other mode 1/f;
    // the factor is raised to at least 1, so factor 4 gives 4.0 or 0.25, and factor 0 gives 1.
    const double f = std::max(1, map.GetZoomFactor());
    return map.GetZoomMode() == -1 ? f : 1.0 / f;
}
}  // namespace

void COstrelView::ZoomAround(bool in, QPoint anchor) {
    CMap& map = Map();
    // Converts the anchor to data pixels before the zoom and back afterwards, then scrolls so that
    // point sits under the anchor again: at scale 1 with offset (50, 0), anchor (100, 80) is data
    // (150, 80); at scale 2 that point is (300, 160), so the bars go to 200 and 80.
    const QPointF dataPoint = QPointF(ToDrawing(anchor)) / DisplayScale(map);
    const MapSize before = map.GetDisplaySize();
    in ? OnZoomIn() : OnZoomOut();
    if (map.GetDisplaySize() == before) return;  // refused or failed: nothing moved
    const QPointF now = dataPoint * DisplayScale(map);
    // When the size changed, OnZoomIn or OnZoomOut has already run AfterReload, so the bars carry
    // the new ranges before these values are set and clamped to them.
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(now.x() - anchor.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(now.y() - anchor.y())));
}

void COstrelView::OnZoomToFit() {
    if (RefuseWhileColorEditing("Cannot zoom while Color Table is being edited.\nYou must "
                                "finish Color Table editing first."))
        return;
    CMap& map = Map();
    emit m_session.AnimationMustEnd();
    // The room is the whole widget less its frame, not the viewport, so the scroll bars shown now
    // do not shrink the fit; each side is at least 1, and SetAvailableSize takes the height before
    // the width.
    const QSize room = size() - QSize(2 * frameWidth(), 2 * frameWidth());
    map.SetAvailableSize(std::max(1, room.height()), std::max(1, room.width()));
    // Only the sampling changes: the classes and the colour table stay.
    if (!map.ZoomToFit())
        Message(this, "Could not reload the map: " + QString::fromStdString(map.GetErrorReason()),
                Buttons::Ok, Icon::Warning);
    // AfterReload runs even when the reload failed, so the view follows whatever the map now
    // reports.
    AfterReload();
}

void COstrelView::resizeEvent(QResizeEvent* event) {
    // The base class lays out the new viewport first, and the scroll ranges follow it; a visible
    // legend is fitted to the larger of map and viewport in each direction, the same area it is
    // built over.
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
    if (m_legend.IsVisible()) {
        const MapSize size = Map().GetDisplaySize();
        m_legend.Fit(std::max(size.width, viewport()->width()),
                     std::max(size.height, viewport()->height()));
    }
}

// ---------------------------------------------------------------- zoom and precision

bool COstrelView::RefuseWhileColorEditing(const char* message) {
    // Only an open colour table dialog refuses; in that case the message is shown and true is
    // returned.
    if (!CColorTableDlg::IsOpen()) return false;
    Message(this, message);
    return true;
}

void COstrelView::AfterReload() {
    // The order matters: the cross moves to the map's cursor first, the scroll ranges follow the
    // new display size so that later scroll positions fall inside them, the legend is rebuilt for
    // the new intervals, and only then are the repaint and MapReloaded issued.
    const MapPoint d = Map().CursorToDisplay();
    m_cursorPoint = QPoint(d.x, d.y);
    UpdateScrollSizes();
    RebuildLegendKeepingTexts();
    viewport()->update();
    emit m_session.MapReloaded();
}

void COstrelView::RebuildLegendKeepingTexts() { m_legend.RebuildKeepingTexts(); }

void COstrelView::OnZoomIn() {
    if (RefuseWhileColorEditing("Cannot zoom while Color Table is being edited.\nYou must "
                                "finish Color Table editing first."))
        return;
    CMap& map = Map();
    // An empty refusal means the step is allowed; otherwise the text is shown and nothing changes.
    if (const std::string refusal = map.ZoomInRefusal(); !refusal.empty()) {
        Message(this, QString::fromStdString(refusal));
        return;
    }
    // An animation of this map ends first: its frames have the map's present size.
    emit m_session.AnimationMustEnd();
    bool ok = false;
    {
        // The wait cursor is scoped to the zoom alone, so it is gone before any message box
        // appears.
        WaitCursor wait;
        ok = map.ZoomIn();
    }
    if (!ok)
        Message(this, "Could not reload the map: " + QString::fromStdString(map.GetErrorReason()),
                Buttons::Ok, Icon::Warning);
    AfterReload();
}

void COstrelView::OnZoomOut() {
    if (RefuseWhileColorEditing("Cannot zoom while Color Table is being edited.\nYou must "
                                "finish Color Table editing first."))
        return;
    CMap& map = Map();
    if (const std::string refusal = map.ZoomOutRefusal(); !refusal.empty()) {
        Message(this, QString::fromStdString(refusal));
        return;
    }
    // An animation of this map ends first: its frames have the map's present size.
    emit m_session.AnimationMustEnd();
    bool ok = false;
    {
        WaitCursor wait;
        ok = map.ZoomOut();
    }
    if (!ok)
        Message(this, "Could not reload the map: " + QString::fromStdString(map.GetErrorReason()),
                Buttons::Ok, Icon::Warning);
    AfterReload();
}

void COstrelView::ShowNoDataAsBackground(bool on, RgbQuad background) {
    CMap& map = Map();
    // The setting is stored on the map in every case; the reload from the map's own path happens
    // only when the map has a no-data value and no error.
    map.SetNoDataAsBackground(on, background);
    if (!map.GetNoData() || map.HasError()) return;  // nothing changes on screen
    emit m_session.AnimationMustEnd();
    bool ok = false;
    {
        WaitCursor wait;
        ok = map.Load(map.m_strPath, false);
    }
    if (!ok)
        Message(this, "Could not reload the map: " + QString::fromStdString(map.GetErrorReason()),
                Buttons::Ok, Icon::Warning);
    AfterReload();
}

// Refuses what cannot change precision (an integer file, a colour table being edited);
// true when the map's precision may change.
bool COstrelView::MayChangeDecimals() {
    const CMap& map = Map();
    if (map.GetDataType() != kFloat32 && map.GetDataType() != kFloat64) {
        Message(this, "This is an integer based file.");
        return false;
    }
    return !RefuseWhileColorEditing("Cannot change decimal precision while Color Table is being "
                                    "edited.\nYou must finish Color Table editing first.");
}

// Asks, then reloads the map with one decimal more or less through `change`.
void COstrelView::ChangeDecimals(int32_t target, bool (CMap::*change)()) {
    // `change` is a CMap member such as IncreaseDecimals, called on this map through the member
    // pointer; `target` only fills the question, and the success message reads the precision back
    // from the map.
    CMap& map = Map();
    if (Message(this,
                QString("Current decimal precision of this map: %1\nReload and recolor map based "
                        "on decimal precision of %2 decimal points?")
                    .arg(map.GetDecimals())
                    .arg(target),
                Buttons::YesNo, Icon::Question) != kYes)
        return;
    // An animation of this map ends first: its frames have the map's present size.
    emit m_session.AnimationMustEnd();
    bool ok = false;
    {
        WaitCursor wait;
        ok = (map.*change)();
    }
    // On failure the view is repainted without AfterReload, so the scroll sizes, cursor and legend
    // are not refreshed and MapReloaded is not emitted.
    if (!ok) {
        Message(this, "Error changing decimal precision!", Buttons::Ok, Icon::None);
        viewport()->update();
        return;
    }
    AfterReload();
    Message(this, QString("Successfully changed decimal precision to: %1!").arg(map.GetDecimals()));
}

void COstrelView::OnIncreaseDecimal() {
    if (!MayChangeDecimals()) return;
    const int32_t current = Map().GetDecimals();
    if (current >= CMap::GetMaxDecimals()) {
        Message(this, QString("Already at maximum decimal precision: %1").arg(CMap::kMaxDecimals));
        return;
    }
    ChangeDecimals(current + 1, &CMap::IncreaseDecimals);
}

void COstrelView::OnDecreaseDecimal() {
    if (!MayChangeDecimals()) return;
    const int32_t current = Map().GetDecimals();
    if (current <= 0) {
        Message(this, QString("Already at minimum decimal precision: %1").arg(0));
        return;
    }
    ChangeDecimals(current - 1, &CMap::DecreaseDecimals);
}

// ---------------------------------------------------------------- legend

void COstrelView::OnLegendShow() {
    // The first call builds the legend for this map over the larger of viewport and map in each
    // direction, and a failed Build leaves everything as it was; later calls only show the legend
    // already built.
    if (!m_legend.IsBuilt()) {
        const MapSize size = Map().GetDisplaySize();
        if (!m_legend.Build(&Map(), std::max(viewport()->width(), size.width),
                            std::max(viewport()->height(), size.height)))
            return;
    } else {
        m_legend.Show(true);
    }
    viewport()->update();
}

void COstrelView::OnLegendHide() {
    m_legend.Show(false);
    viewport()->update();
}

void COstrelView::OnLegendEdit() {
    if (!m_legend.IsBuilt()) return;
    CColorLegendEditDlg dialog(this, &m_legend, this);
    dialog.exec();
}

void COstrelView::OnLegendClear() {
    if (!m_legend.IsBuilt()) return;
    m_legend.Clear();
    viewport()->update();
}

void COstrelView::OnMapData() {
    // The request goes to whatever listens on the session; focus returns to the view so the arrow
    // keys keep working.
    emit m_session.MapDataRequested();
    setFocus();
}

void COstrelView::OnCursorControl() {
    emit m_session.CursorControlRequested();
    setFocus();
}

// ---------------------------------------------------------------- copy, export, print

QImage COstrelView::AtPictureZoom(const std::function<QImage()>& makePicture) {
    CMap& map = Map();
    // The whole map at a zoom whose picture passes kMaxPictureSide a side is made at the
    // largest zoom step that fits, so that it still shows the whole map.
    const int32_t mode = map.GetZoomMode();
    const int32_t factor = map.GetZoomFactor();
    const auto tooLarge = [&map] {
        const MapSize s = map.GetDisplaySize();
        return s.width > kMaxPictureSide || s.height > kMaxPictureSide;
    };
    // Steps out one zoom at a time while a side exceeds kMaxPictureSide and the map neither
    // refuses nor fails a step; the mode and factor are saved beforehand and restored with SetZoom
    // only when a step was taken. A map that is still too large gives a null picture.
    bool zoomed = false;
    while (tooLarge() && map.ZoomOutRefusal().empty() && map.ZoomOut()) zoomed = true;
    QImage picture;
    if (!tooLarge()) picture = makePicture();
    if (zoomed) map.SetZoom(mode, factor);
    return picture;
}

QImage COstrelView::ComposeImage(bool clientArea) {
    const auto compose = [this](const QSize& imageSize) {
        QImage image;
        // An empty size or a failed allocation leaves the image null, which copy and export report
        // as an error. The cursor is hidden for the draw, and the painter ends in its own scope
        // before the flag is restored and the image returned.
        if (!imageSize.isEmpty()) image = QImage(imageSize, QImage::Format_RGB32);
        if (image.isNull()) return image;
        image.fill(m_bkBrush);
        m_bShowCursor = false;
        {
            QPainter painter(&image);
            // The image's origin is the drawing origin, so the picture starts at the map's
            // top-left corner.
            OnDraw(painter, QRect(QPoint(0, 0), imageSize));
        }
        m_bShowCursor = true;
        return image;
    };
    // The client area uses the viewport's size at the present zoom; the whole map goes through
    // AtPictureZoom.
    if (clientArea) return compose(viewport()->size());
    return AtPictureZoom([this, &compose] {
        const MapSize size = Map().GetDisplaySize();
        return compose(QSize(size.width, size.height));
    });
}

bool COstrelView::AskComposition(bool exportToFile, bool& clientArea, bool& backgroundChanged) {
    const QString verb = exportToFile ? "save" : "copy";
    const QString target = exportToFile ? "bitmap file" : "clipboard";
    const int answer = Message(
        this,
        QString("Select \"Yes\" to %1 the area of the screen outlined by the client window to "
                "%2;\nSelect \"No\" to %1 the area of the screen outlined by the map itself to "
                "%2;\nSelect \"Cancel\" to cancel copy operation.\nPlease make your selection now.")
            .arg(verb, target),
        Buttons::YesNoCancel, Icon::Question);
    // Cleared before any return, so the caller resets the background only when this call changed
    // it.
    backgroundChanged = false;
    if (answer == kCancel) return false;
    clientArea = answer == kYes;
    if (!clientArea) return true;
    const MapSize size = Map().GetDisplaySize();
    // The background question is asked only when the viewport is larger than the map in some
    // direction, that is, when background would appear in the picture.
    if (viewport()->width() <= size.width && viewport()->height() <= size.height) return true;
    if (Message(this,
                "Would you like to reset background color (outside of the map area) before "
                "proceeding?",
                Buttons::YesNo, Icon::Question) != kYes)
        return true;
    for (;;) {
        // The loop lets the user pick colours until one is accepted, and a cancelled colour dialog
        // keeps the previous colour; repaint draws at once, so the new colour is on screen before
        // the next question. Cancel restores the button face if any colour was applied.
        if (std::optional<QColor> color = CurrentPlatform().ChooseColor(this, ButtonFace())) {
            m_bkBrush = *color;
            backgroundChanged = true;
            viewport()->repaint();
        }
        const int use = Message(this, "Use current background color?", Buttons::YesNoCancel,
                                Icon::Question);
        if (use == kYes) return true;
        if (use == kCancel) {
            if (backgroundChanged) {
                m_bkBrush = ButtonFace();
                viewport()->update();
            }
            return false;
        }
    }
}

void COstrelView::OnEditCopy() {
    bool clientArea = false, backgroundChanged = false;
    if (!AskComposition(false, clientArea, backgroundChanged)) return;
    const QImage image = ComposeImage(clientArea);
    // The clipboard is set only for a non-null image; the message reports the outcome either way.
    if (!image.isNull()) CurrentPlatform().SetClipboardImage(image);
    Message(this, image.isNull() ? "Encountered errors while copying data to clipboard."
                                 : "Data was successfully copied to clipboard.");
    if (backgroundChanged) {
        m_bkBrush = ButtonFace();
        viewport()->update();
    }
}

void COstrelView::OnExportImage() {
    bool clientArea = false, backgroundChanged = false;
    if (!AskComposition(true, clientArea, backgroundChanged)) return;
    const QImage image = ComposeImage(clientArea);
    bool ok = false;
    if (!image.isNull()) {
        // No file dialog is shown for a null image. A path ending in png, in any letter case, is
        // written by Qt's PNG writer; any other suffix is written as a bitmap through
        // ToDeviceBitmap.
        const std::optional<QString> path = CurrentPlatform().GetSaveFileName(
            this, "Save As", {"Bitmap Files (*.bmp);;PNG Files (*.png)", "*.bmp"}, "bmp");
        if (path) {
            if (QFileInfo(*path).suffix().compare("png", Qt::CaseInsensitive) == 0)
                ok = image.save(*path, "PNG");
            else
                ok = WriteBitmapFile(path->toStdString(), ToDeviceBitmap(image));
        }
    }
    Message(this, ok ? "Data was successfully saved to disk."
                     : "Encountered errors while saving data to disk.");
    if (backgroundChanged) {
        m_bkBrush = ButtonFace();
        viewport()->update();
    }
}

void COstrelView::PaintPage(QPrinter* printer) {
    // One page: what the map shows, the whole map fitted to the page and its legend.
    QPainter painter(printer);
    // Nothing is painted when the painter could not start on the printer.
    if (!painter.isActive()) return;
    // The page gets the whole map from FullMapPicture at the picture zoom, the document's heading
    // and the legend's rows.
    const QImage picture = AtPictureZoom([this] { return FullMapPicture(Map()); });
    PaintMapPage(painter, painter.viewport(), picture, PrintHeadingOf(m_document),
                 PrintLegendRows(m_legend, Map()));
}

QPrinter& SharedPrinter() {
    // Created on first use and kept to the end of the program (a printer must not be torn
    // down after the application object).
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

void COstrelView::OnFilePrint() {
    QPrinter& printer = SharedPrinter();
    // The document name is set before the dialog on every print, because the printer is shared by
    // all map windows.
    printer.setDocName(QString::fromStdString(Map().m_strName));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PaintPage(&printer);
}

void COstrelView::OnFilePrintPreview() {
    QPrinter& printer = SharedPrinter();
    printer.setDocName(QString::fromStdString(Map().m_strName));
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { PaintPage(p); });
    preview.resize(900, 700);
    preview.exec();
}

}  // namespace ostrel::gui
