// One map window's document: the raster map it shows and, for a daily output, the simulated
// day of year of that map. The document never writes the raster: saving only rewrites the
// map's colour file.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "viewer/Map.h"

class QWidget;

namespace ostrel::gui {

struct RawFileLayout;

// What a map command knows of the raster it opens (the project's size, the element type,
// the precision and the title), so that the document asks for no structure.
struct MapOpenRequest {
    int32_t pixels = 0;
    int32_t lines = 0;
    int32_t typeCode = 0;
    int32_t decimals = 0;
    QString title;
    std::optional<double> noData;  // the output's fill
};

class COstrelDoc {
public:
    COstrelDoc() = default;
    COstrelDoc(const COstrelDoc&) = delete;
    COstrelDoc& operator=(const COstrelDoc&) = delete;

    // Opens `path` as a map fitted into `available` (width, height) pixels. The structure
    // comes from `request` when there is one, otherwise from the raw file structure dialog.
    // On failure "Could not open new file!" has been shown.
    bool OnOpenDocument(const QString& path, int32_t availWidth, int32_t availHeight,
                        const MapOpenRequest* request, QWidget* dialogParent);
    // Opens with a structure already known (the raw dialog's answer, tests).
    bool OpenWithLayout(const QString& path, int32_t availWidth, int32_t availHeight,
                        const RawFileLayout& layout, const QString& title);
    // Rewrites the colour file.
    bool Serialize();

    const QString& GetPathName() const { return m_strPathName; }

    CMap m_map;
    int32_t m_nMapCommand = 0;  // the output command that opened a day map; 0 otherwise
    int32_t m_nDay = -1;  // day of year of a daily output map; -1 for every other map

private:
    QString m_strPathName;
};

}  // namespace ostrel::gui
