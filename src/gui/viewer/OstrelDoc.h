// One map window's document: the raster map it shows and, for a daily output, the simulated
// day of year of that map. The document never writes the raster: saving only rewrites the
// map's colour file.
#pragma once

#include <QString>
#include <cstdint>

#include "viewer/Map.h"

class QWidget;

namespace ostrel::gui {

struct RawFileLayout;

class COstrelDoc {
public:
    COstrelDoc() = default;
    COstrelDoc(const COstrelDoc&) = delete;
    COstrelDoc& operator=(const COstrelDoc&) = delete;

    // Opens `path` as a map fitted into `available` (width, height) pixels. The structure
    // comes from the application's pending-open request when one is set, otherwise from
    // the raw file structure dialog. On failure "Could not open new file!" has been shown.
    bool OnOpenDocument(const QString& path, int32_t availWidth, int32_t availHeight,
                        QWidget* dialogParent);
    // Opens with a structure already known (the raw dialog's answer, tests).
    bool OpenWithLayout(const QString& path, int32_t availWidth, int32_t availHeight,
                        const RawFileLayout& layout, const QString& title);
    // Rewrites the colour file.
    bool Serialize();

    const QString& GetPathName() const { return m_strPathName; }

    CMap m_map;
    int32_t m_nDay = -1;  // day of year of a daily output map; -1 for every other map

private:
    QString m_strPathName;
};

}  // namespace ostrel::gui
