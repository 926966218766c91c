// One map window's document: the raster map it shows and, for a daily output, the simulated
// day of year of that map. The document never writes the raster: saving only rewrites the
// map's colour file.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "gui/project/RawFileDlg.h"
#include "viewer/Map.h"

class QWidget;

namespace ostrel::gui {

// What a map command knows of the raster it opens (the project's size, the element type,
// the precision and the title), so that the document asks for no structure.
struct MapOpenRequest {
    int32_t pixels = 0;
    int32_t lines = 0;
    int32_t typeCode = 0;
    int32_t decimals = 0;
    QString title;
    std::optional<double> noData;  // the output's fill
    int32_t headerBytes = 0;
    QString outputName;  // what the output holds, for the printed page
    QString units;
};

class COstrelDoc {
public:
    COstrelDoc() = default;
    COstrelDoc(const COstrelDoc&) = delete;
    COstrelDoc& operator=(const COstrelDoc&) = delete;

    // Opens `path` as a map fitted into `available` (width, height) pixels. The structure
    // comes from `request` when there is one, else from a .hdr beside the file, else from
    // the raw file structure dialog, which starts from `proposed`. On failure "Could not
    // open new file!" has been shown.
    bool OnOpenDocument(const QString& path, int32_t availWidth, int32_t availHeight,
                        const MapOpenRequest* request, QWidget* dialogParent,
                        const RawFileLayout& proposed = RawFileLayout());
    // Opens with a structure already known (the raw dialog's answer, tests).
    bool OpenWithLayout(const QString& path, int32_t availWidth, int32_t availHeight,
                        const RawFileLayout& layout, const QString& title);
    // Rewrites the colour file.
    bool Serialize();

    const QString& GetPathName() const { return m_strPathName; }
    // The structure the map was opened with, and whether the user gave it in the dialog.
    const RawFileLayout& Layout() const { return m_layout; }
    bool StructureWasAsked() const { return m_bAsked; }

    CMap m_map;
    int32_t m_nMapCommand = 0;  // the output command that opened a day map; 0 otherwise
    int32_t m_nDay = -1;  // day of year of a daily output map; -1 for every other map
    // What a project output holds and its units (empty for other rasters).
    QString m_strOutputName;
    QString m_strUnits;

private:
    QString m_strPathName;
    RawFileLayout m_layout;
    bool m_bAsked = false;
};

}  // namespace ostrel::gui
