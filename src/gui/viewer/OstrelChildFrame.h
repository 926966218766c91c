// A map window: an MDI child frame holding one view of one document and the session the
// tool windows follow. It owns the document; closing it tells the session's subscribers.
#pragma once

#include <QMdiSubWindow>
#include <memory>

namespace ostrel::gui {

class CMapSession;
class COstrelDoc;
class COstrelView;

class COstrelChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit COstrelChildFrame(std::unique_ptr<COstrelDoc> document, QWidget* parent = nullptr);
    ~COstrelChildFrame() override;

    COstrelDoc* GetDocument() const { return m_document.get(); }
    COstrelView* GetActiveView() const { return m_view; }
    CMapSession& Session() const { return *m_session; }

    // Sizes the frame to show the whole map when the area allows, never larger than
    // `maximum` (the frame's outer size).
    void ShrinkToFit(QSize maximum);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<COstrelDoc> m_document;
    CMapSession* m_session = nullptr;
    COstrelView* m_view = nullptr;
};

}  // namespace ostrel::gui
