/*
 * Opens a raster as a map window's map, and saves that map's colour file. OnOpenDocument settles
 * the raster's structure from an open request, a .hdr file beside the raster, or the structure
 * dialog. It then calls OpenWithLayout, which sets the map's paths, specs and fill value and has
 * the map serialize. Any failure ends in one warning box.
 */
#include "gui/viewer/OstrelDoc.h"

#include <QFileInfo>

#include "gui/platform/Platform.h"
#include "gui/project/RawFileDlg.h"
#include "project/RasterConventions.h"
#include "viewer/RasterSidecar.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel::gui {

bool COstrelDoc::OpenWithLayout(const QString& path, int32_t availWidth, int32_t availHeight,
                                const RawFileLayout& layout, const QString& title) {
    m_strPathName = path;
    m_layout = layout;
    m_map.SetAvailableSize(availHeight, availWidth);
    m_map.m_strPath = path.toStdString();
    m_map.m_strName = QFileInfo(path).fileName().toStdString();
    m_map.m_strColorFile = ColorFilePath(m_map.m_strName);
    m_map.SetSpecs(layout.headerBytes, layout.pixels, layout.lines, layout.typeCode,
                   layout.byteOrder, layout.decimals, title.toStdString());
    m_map.SetNoData(layout.noData);
    // Without a colour file path for this name, the open stops before the map is serialized.
    if (m_map.m_strColorFile.empty()) return false;
    // The map's serialize call with false, the opposite direction to saving's, decides whether the
    // open succeeds.
    return m_map.Serialize(false);
}

bool COstrelDoc::OnOpenDocument(const QString& path, int32_t availWidth, int32_t availHeight,
                                const MapOpenRequest* request, QWidget* dialogParent,
                                const RawFileLayout& proposed) {
    std::optional<RawFileLayout> layout;
    QString title;
    if (request) {
        RawFileLayout known;
        known.headerBytes = request->headerBytes;
        known.pixels = request->pixels;
        known.lines = request->lines;
        known.typeCode = request->typeCode;
        // The request carries no byte order, so 0 is used.
        known.byteOrder = 0;
        known.decimals = request->decimals;
        known.noData = request->noData;
        // The .hdr the run wrote beside the file names the fill when the output has none.
        if (!known.noData)
            if (const auto sidecar = ReadRasterSidecar(path.toStdString())) known.noData = sidecar->noData;
        layout = known;
        title = request->title;
        m_strOutputName = request->outputName;
        m_strUnits = request->units;
    } else {
        // A .hdr beside the file describes it: no need to ask.
        if (const auto sidecar = ReadRasterSidecar(path.toStdString())) {
            layout = LayoutOfSidecar(*sidecar);
        } else {
            layout = CRawFileDlg::Ask(QFileInfo(path).fileName(), proposed, dialogParent);
            // This is set even when the dialog is cancelled; the missing layout then fails the
            // open below.
            m_bAsked = true;
        }
    }
    // Opens without a request keep an empty title.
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
