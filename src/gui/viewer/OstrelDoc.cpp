#include "gui/viewer/OstrelDoc.h"

#include <QFileInfo>

#include "gui/app/OstrelApp.h"
#include "gui/platform/Platform.h"
#include "gui/project/RawFileDlg.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel::gui {

bool COstrelDoc::OpenWithLayout(const QString& path, int32_t availWidth, int32_t availHeight,
                                const RawFileLayout& layout, const QString& title) {
    m_strPathName = path;
    m_map.SetAvailableSize(availHeight, availWidth);
    m_map.m_strPath = path.toStdString();
    m_map.m_strName = QFileInfo(path).fileName().toStdString();
    m_map.m_strColorFile = ColorFilePath(m_map.m_strName);
    m_map.SetSpecs(layout.headerBytes, layout.pixels, layout.lines, layout.typeCode,
                   layout.byteOrder, layout.decimals, title.toStdString());
    if (m_map.m_strColorFile.empty()) return false;
    return m_map.Serialize(false);
}

bool COstrelDoc::OnOpenDocument(const QString& path, int32_t availWidth, int32_t availHeight,
                                QWidget* dialogParent) {
    COstrelApp* app = TheApp();
    std::optional<RawFileLayout> layout;
    QString title;
    if (app && app->m_bOpenPending) {
        RawFileLayout pending;
        pending.headerBytes = 0;
        pending.pixels = app->m_settings.pixels;
        pending.lines = app->m_settings.lines;
        pending.typeCode = app->m_nOpenDataType;
        pending.byteOrder = 0;
        pending.decimals = app->m_nOpenDecimals;
        layout = pending;
        title = app->m_strOpenTitle;
    } else {
        layout = CRawFileDlg::Ask(QFileInfo(path).fileName(), RawFileLayout(), dialogParent);
    }
    if (!layout || !OpenWithLayout(path, availWidth, availHeight, *layout, title)) {
        QString text = "Could not open new file!";
        // Say why when the map knows it (a missing or short file, a wrong structure).
        if (m_map.HasError() && !m_map.GetErrorReason().empty())
            text += "\n\n" + QString::fromStdString(m_map.GetErrorReason());
        CurrentPlatform().MessageBox(dialogParent, text, kProgramTitle, Buttons::Ok,
                                     Icon::Warning);
        return false;
    }
    return true;
}

bool COstrelDoc::Serialize() { return m_map.Serialize(true); }

}  // namespace ostrel::gui
