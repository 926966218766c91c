#include "gui/viewer/OstrelChildFrame.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QStyle>

#include "gui/viewer/MapSession.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"

namespace ostrel::gui {

COstrelChildFrame::COstrelChildFrame(std::unique_ptr<COstrelDoc> document, QWidget* parent)
    : QMdiSubWindow(parent), m_document(std::move(document)) {
    setObjectName("COstrelChildFrame");
    setAttribute(Qt::WA_DeleteOnClose);
    m_session = new CMapSession(*m_document, this);
    m_view = new COstrelView(*m_document, *m_session, this);
    m_session->SetView(m_view);
    setWidget(m_view);
    setFocusProxy(m_view);
}

COstrelChildFrame::~COstrelChildFrame() {
    // The view refers to the document: it goes first.
    delete widget();
}

void COstrelChildFrame::ShrinkToFit(QSize maximum) {
    // Title bar and borders are the frame's contents margins; the view adds its own frame.
    const MapSize size = m_document->m_map.GetDisplaySize();
    const QMargins margins = contentsMargins();
    const int viewFrame = 2 * m_view->frameWidth();
    QSize wanted(size.width + margins.left() + margins.right() + viewFrame,
                 size.height + margins.top() + margins.bottom() + viewFrame);
    const int scrollExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A map larger than the area in one direction needs the other direction's scroll bar.
    if (wanted.width() > maximum.width()) wanted.rheight() += scrollExtent;
    if (wanted.height() > maximum.height()) wanted.rwidth() += scrollExtent;
    // Wide enough for the title bar to name the file.
    wanted.setWidth(std::max(wanted.width(), 220));
    resize(std::min(wanted.width(), maximum.width()), std::min(wanted.height(), maximum.height()));
}

void COstrelChildFrame::closeEvent(QCloseEvent* event) {
    emit m_session->Closing();
    QMdiSubWindow::closeEvent(event);
}

}  // namespace ostrel::gui
