#include "gui/viewer/MapSession.h"

namespace ostrel::gui {

namespace {

// The sessions of the open map windows; used on the user-interface thread only.
QList<CMapSession*>& Sessions() {
    static QList<CMapSession*> sessions;
    return sessions;
}

}  // namespace

CMapSession::CMapSession(COstrelDoc& document, QObject* parent)
    : QObject(parent), m_document(document) {
    Sessions().append(this);
}

CMapSession::~CMapSession() { Sessions().removeAll(this); }

QList<CMapSession*> CMapSession::OpenSessions() { return Sessions(); }

}  // namespace ostrel::gui
