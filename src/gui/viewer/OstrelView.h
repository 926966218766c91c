// The scrolling view of a map window: draws the map at the top-left corner with an
// inverting cursor cross, the optional sub-region rectangle and the colour legend; moves
// the cursor by mouse and arrow keys; zooms, changes the decimal precision, copies the
// picture to the clipboard, exports it as a bitmap (or PNG) file and prints it.
#pragma once

#include <functional>

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include "gui/viewer/ColorLegend.h"
#include "viewer/DeviceBitmap.h"

class QPrinter;

namespace ostrel {
class CMap;
}

namespace ostrel::gui {

class CMapSession;
class COstrelDoc;

// The printer every map window prints on, so that "Print Setup..." applies to all.
QPrinter& SharedPrinter();

class COstrelView : public QAbstractScrollArea {
    Q_OBJECT
public:
    COstrelView(COstrelDoc& document, CMapSession& session, QWidget* parent = nullptr);

    COstrelDoc* GetDocument() const { return &m_document; }
    CMapSession& Session() const { return m_session; }
    CMap& Map() const;

    // Scroll sizes follow the map's display size.
    void OnInitialUpdate();
    void UpdateScrollSizes();
    // Draws the map, cursor, sub-region and legend in drawing coordinates; of the map only
    // the `part` (drawing coordinates) that the target shows is composed.
    void OnDraw(QPainter& painter, const QRect& part);
    // Drawing coordinates of a viewport position (scroll offset added).
    QPoint ToDrawing(QPoint viewportPoint) const;
    QPoint ScrollOffset() const;
    QSize ClientSize() const;

    // Commands.
    void OnZoomIn();
    void OnZoomOut();
    // "Zoom to Fit": the whole map in the window as it is now.
    void OnZoomToFit();
    // One zoom step keeping the map point under `viewportAnchor` where it is.
    void ZoomAround(bool in, QPoint viewportAnchor);
    // Scrolls the least that brings the cursor cross into view.
    void EnsureCursorVisible();
    void OnIncreaseDecimal();
    void OnDecreaseDecimal();
    void OnLegendShow();
    void OnLegendHide();
    void OnLegendEdit();
    void OnLegendClear();
    void OnMapData();
    void OnCursorControl();
    void OnEditCopy();
    void OnExportImage();
    void OnFilePrint();
    void OnFilePrintPreview();
    // Reloads the map at its zoom with fill pixels drawn in `background` (on) or classed as
    // every other value (off).
    void ShowNoDataAsBackground(bool on, RgbQuad background);

    // The picture that copy and export hand out: the client area (clientArea true) or the
    // whole map at its display size, without the cursor cross. A map shown larger than
    // kMaxPictureSide a side is pictured at the largest zoom step that fits.
    static constexpr int kMaxPictureSide = 16384;
    QImage ComposeImage(bool clientArea);
    // Runs `makePicture` with the map at its zoom, or at the largest zoom step whose whole
    // picture fits kMaxPictureSide a side; the zoom is restored after. Null when none fits.
    QImage AtPictureZoom(const std::function<QImage()>& makePicture);
    // Repaints the viewport (the legend's and tool windows' hook).
    void Repaint() { viewport()->update(); }
    // After a reload changed the intervals: a built legend is rebuilt, texts the user edited
    // kept where their interval still exists.
    void RebuildLegendKeepingTexts();

    // The legend drawn over the map; the colour table and the legend commands work on it.
    CColorLegend& Legend() { return m_legend; }
    const CColorLegend& Legend() const { return m_legend; }

    QPoint m_cursorPoint;
    QRect m_subRegion;
    bool m_bShowSubRegion = false;
    bool m_bShowCursor = true;
    QColor m_bkBrush;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    CColorLegend m_legend;

    void DrawCursor(QPainter& painter) const;
    // Tells the tool windows that follow the cursor.
    void CursorChanged();
    // Asks which area to take and, for the client area, the background colour. Returns
    // false when the user cancelled.
    bool AskComposition(bool exportToFile, bool& clientArea, bool& backgroundChanged);
    bool RefuseWhileColorEditing(const char* message);
    bool MayChangeDecimals();
    void ChangeDecimals(int32_t target, bool (CMap::*change)());
    void AfterReload();
    void PaintPage(QPrinter* printer);

    COstrelDoc& m_document;
    CMapSession& m_session;
};

}  // namespace ostrel::gui
