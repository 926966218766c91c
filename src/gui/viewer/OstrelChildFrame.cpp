#include "gui/viewer/OstrelChildFrame.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QStyle>

#include "gui/app/OstrelApp.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"

namespace ostrel::gui {

COstrelChildFrame::COstrelChildFrame(std::unique_ptr<COstrelDoc> document, QWidget* parent)
    : QMdiSubWindow(parent), m_document(std::move(document)) {
    setObjectName("COstrelChildFrame");
    setAttribute(Qt::WA_DeleteOnClose);
    m_view = new COstrelView(*m_document, this);
    setWidget(m_view);
    setFocusProxy(m_view);
}

COstrelChildFrame::~COstrelChildFrame() {
    // The view refers to the document: it goes first.
    delete widget();
}

QSize COstrelChildFrame::FrameSizeFor(QSize client) const {
    const int frameWidth = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int titleHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int viewFrame = 2 * m_view->frameWidth();
    return {client.width() + 2 * frameWidth + viewFrame,
            client.height() + titleHeight + frameWidth + viewFrame};
}

void COstrelChildFrame::ShrinkToFit(QSize maximum) {
    const MapSize size = m_document->m_map.GetDisplaySize();
    QSize wanted = FrameSizeFor(QSize(size.width, size.height));
    const int scrollExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A map larger than the area in one direction needs the other direction's scroll bar.
    if (wanted.width() > maximum.width()) wanted.rheight() += scrollExtent;
    if (wanted.height() > maximum.height()) wanted.rwidth() += scrollExtent;
    resize(std::min(wanted.width(), maximum.width()), std::min(wanted.height(), maximum.height()));
}

void COstrelChildFrame::closeEvent(QCloseEvent* event) {
    if (COstrelApp* app = TheApp()) app->OnChildFrameClosing(this);
    QMdiSubWindow::closeEvent(event);
}

}  // namespace ostrel::gui
