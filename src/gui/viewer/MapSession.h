// One map window's session: what the tool windows that work on a map follow. The view and
// the tool windows announce through it what happened to the map (the cursor moved, the map
// was reloaded, the map's image is about to change size, the window closes); the cursor
// control, map data, sub-region and animation windows subscribe to the session of the map
// they show, and the application to every session for the windows it opens on request.
#pragma once

#include <QList>
#include <QObject>

namespace ostrel::gui {

class COstrelDoc;
class COstrelView;

class CMapSession : public QObject {
    Q_OBJECT
public:
    CMapSession(COstrelDoc& document, QObject* parent = nullptr);
    ~CMapSession() override;

    COstrelDoc& Document() const { return m_document; }
    COstrelView* View() const { return m_pView; }
    void SetView(COstrelView* view) { m_pView = view; }

    // Every open map window's session, oldest first.
    static QList<CMapSession*> OpenSessions();

signals:
    // The map's cursor moved; `source` is the window that moved it (it need not follow).
    void CursorMoved(QObject* source);
    // Zoom or precision reloaded the map: displayed sizes and values changed.
    void MapReloaded();
    // The map's image is about to be replaced at another size: an animation on it ends first.
    void AnimationMustEnd();
    // The map window closes.
    void Closing();
    // The view's "Map Data" and "Cursor Control" commands ask for their windows.
    void MapDataRequested();
    void CursorControlRequested();

private:
    COstrelDoc& m_document;
    COstrelView* m_pView = nullptr;
};

}  // namespace ostrel::gui
