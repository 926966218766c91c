// One raster loaded for display. The map reads a headerless raster of any element type,
// reduces or enlarges it to fit the window, turns every displayed value into a 64-bit key
// (floats scaled by 10^decimals and rounded half to even), groups the distinct keys into at
// most 256 colour classes, and keeps a 256-colour palette and an 8-bit image of the result.
// The classification and the palette travel through the map's colour file, so recolouring,
// colour editing and animation frames reuse them without rebuilding.
//
// A map may know its fill (no-data) value. By default the fill is an ordinary key, classed
// and coloured like any value; with "no-data as background" on, fill pixels take the reserved
// class 255 drawn in the background colour, and stay out of the value table, the colour
// intervals and the legend (the other values then share at most 255 classes).
//
// Threads: the user interface and the animation workers both use a map. m_lock guards the
// displayed image; everything else is used by one thread at a time (the user interface
// refuses colour editing while frames are composed and the reverse).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "viewer/DeviceBitmap.h"
#include "viewer/HashTable.h"
#include "viewer/MapCanvas.h"

namespace ostrel {

struct MapPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const MapPoint&) const = default;
};

struct MapSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const MapSize&) const = default;
};

// Colour i of an n-colour scale running blue, cyan, green, yellow, red (single precision,
// components truncated).
RgbQuad RainbowColor(int32_t i, int32_t n);

// Nearest integer, ties to even, as the processor converts a float; NaN and values outside
// the int32 range give INT32_MIN, the processor's "integer indefinite".
int32_t RoundToInt(float value);

class CMap {
public:
    CMap();
    ~CMap();
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    static constexpr int32_t kMaxDecimals = 6;
    // Largest precision a map can hold: 10^9 is the largest power of ten in an int32.
    static constexpr int32_t kDecimalsLimit = 9;
    // Rasters are read in pieces of at most this many bytes.
    static constexpr int64_t kChunkBytes = 65'536'000;
    static int32_t GetMaxDecimals() { return kMaxDecimals; }

    // Set by the document before loading (the animation changes path and name per frame).
    std::string m_strName;       // file name with extension; caption and colour file base
    std::string m_strPath;       // full path of the raster
    std::string m_strColorFile;  // path of the colour file
    std::string m_strTitle;      // variable title given by the opening command; may be empty

    // ---- Set-up
    void SetAvailableSize(int32_t height, int32_t width);
    void SetSpecs(int32_t headerBytes, int32_t pixels, int32_t lines, int32_t dataType,
                  int32_t byteOrder, int32_t decimals, const std::string& title);

    // ---- No-data (takes effect at the next load or recolouring)
    static constexpr uint8_t kBackgroundClass = 255;
    void SetNoData(std::optional<double> fill) { m_noData = fill; }
    std::optional<double> GetNoData() const { return m_noData; }
    void SetNoDataAsBackground(bool on, RgbQuad background = {255, 255, 255, 0}) {
        m_noDataBackground = on;
        m_background = background;
    }
    // True when a fill is known, shown as background, and representable in the element type.
    bool ShowsNoDataAsBackground() const { return NoDataKey().has_value(); }
    // The key fill pixels have at the current precision; nothing when no fill is shown as
    // background or the element type cannot hold it (-999 in an unsigned raster).
    std::optional<MapKey> NoDataKey() const;

    // ---- Loading and drawing
    // Loading: Load(m_strPath, fit). Storing: rewrites the colour file (palette and value
    // table). Nothing when in error.
    bool Serialize(bool storing);
    bool Load(const std::string& path, bool fitZoom);
    // Fills m_displayWidth x m_displayHeight keys, rows bottom-up.
    bool ReadRaster(const std::string& path, MapKey* values);
    // Classifies the raster at `path` (the map's structure) with the current classes.
    bool Recolor(const std::string& path, uint8_t* classes);
    // Replaces the image by the class index image (display size) and the current palette.
    bool MakeBitmap(const uint8_t* classes);
    // Reads the class indices of a frame file into `bits` (display size) and shows them with
    // the current palette. A missing or short file returns false and keeps the image.
    bool LoadFrameBitmap(const std::string& path, std::span<uint8_t> bits);
    // Draws the image at (0, 0) of the canvas; draws the last good image even in error.
    void Draw(MapCanvas& canvas) const;
    // Copies the image out to, or back in from, another bitmap (the animation keeps the map's
    // own image aside). False when the giving side holds no image.
    bool CopyBitmapTo(DeviceBitmap& target) const;
    bool CopyBitmapFrom(const DeviceBitmap& source);

    MapSize GetDisplaySize() const { return {m_displayWidth, m_displayHeight}; }
    MapSize GetAvailableSize() const { return {m_availWidth, m_availHeight}; }
    int32_t GetPixels() const { return m_pixels; }
    int32_t GetLines() const { return m_lines; }
    int32_t GetHeaderBytes() const { return m_headerBytes; }
    int32_t GetDataType() const { return m_dataType; }
    int32_t GetByteOrder() const { return m_byteOrder; }
    int32_t GetDecimals() const { return m_decimals; }
    int32_t GetZoomMode() const { return m_zoomMode; }
    int32_t GetZoomFactor() const { return m_zoomFactor; }
    // Header and palette (1064 bytes as a bitmap file carries them); null only if the
    // constructor could not allocate it.
    const BitmapInfo* GetBitmapInfo() const { return m_bitmapInfo.get(); }
    int32_t GetMinLabelWidth() const { return m_minLabelWidth; }
    int32_t GetMaxLabelWidth() const { return m_maxLabelWidth; }
    bool HasError() const { return m_error; }
    // Why the map entered its error state (first failure), for messages and the log line of
    // the command-line tool; empty while there is no error.
    std::string GetErrorReason() const;

    // ---- Zoom and precision
    // The largest side an enlarged map may reach.
    static constexpr int64_t kMaxDisplaySide = 16384;
    void FitZoom();
    // Why the next zoom step cannot be taken (the message the user reads); empty when it
    // can. Reduction stops before the image would be narrower than 4 pixels, enlargement
    // before a side would pass kMaxDisplaySide; zooming in past 100 % enlarges.
    std::string ZoomInRefusal() const;
    std::string ZoomOutRefusal() const;
    bool ZoomIn();
    bool ZoomOut();
    bool IncreaseDecimals();
    bool DecreaseDecimals();
    // 10^decimals as an integer: the keys of float rasters are values x this.
    int32_t GetFactor10() const;
    // A key in the user's units (key / 10^decimals), and as the user reads it: with
    // `decimals` digits ("%.*f"). Every window and the command line format keys here.
    double KeyValue(MapKey key) const;
    std::string FormatKey(MapKey key) const;
    static std::string FormatValue(double value, int32_t decimals);

    // ---- Cursor: data coordinates, 1-based, line 1 at the top
    MapPoint GetCursor() const { return m_cursor; }
    void SetCursor(int32_t pixel, int32_t line) { m_cursor = {pixel, line}; }
    void DisplayToCursor(MapPoint displayPoint);
    MapPoint CursorToDisplay() const;
    void MoveCursor(int32_t dx, int32_t dy);
    bool IsInDisplay(int32_t x, int32_t y) const;
    // Raw values around the cursor into `grid` (rows x columns doubles, row-major; row 0 and
    // column 0 hold the 1-based line and pixel numbers). `centre` receives the cursor's cell.
    // Cells beyond the raster edge are left as they were.
    bool ReadNeighbourhood(std::span<double> grid, int32_t columns, int32_t rows,
                           MapPoint& centre) const;

    // ---- Colour classification
    bool BuildIntervals();
    bool ComputeLabelWidths();
    bool ReadColorFile(const std::string& path, bool palette, bool table);
    bool WriteColorFile(const std::string& path, bool palette, bool table);
    int32_t GetIntervalCount() const { return m_intervalCount; }
    MapKey GetIntervalStart(int32_t i) const { return m_intervalStart[i]; }
    uint8_t GetIntervalClass(int32_t i) const { return m_intervalClass[i]; }
    // The class of the interval starting at `value`; 0 when none starts there.
    uint8_t ClassOfInterval(MapKey value) const;
    RgbQuad GetIntervalColor(MapKey value) const;
    // The distinct keys with their classes, ascending (filled while editing colours).
    const CHashTable& GetHashTable() const { return m_hashTable; }

    // ---- Colour editing (between BeginColorEdit and EndColorEdit)
    bool BeginColorEdit();
    bool EndColorEdit(bool keep);
    bool IsColorEditing() const { return static_cast<bool>(m_classBuffer); }
    bool SetIntervalColor(MapKey value, uint8_t red, uint8_t green, uint8_t blue);
    // Every class colour at once (a whole colour scheme): one redraw instead of one per class.
    bool SetPalette(const std::array<RgbQuad, kPaletteEntries>& palette);
    int32_t InsertInterval(MapKey value);
    int32_t DeleteInterval(MapKey value);
    bool SetClassCount(int32_t& n);
    bool ResetColors();

private:
    bool Fail(const std::string& reason);
    void SetDefaultHeaderAndPalette();
    void UpdateDisplaySize();
    bool FitReduceByWidth(int32_t availWidth, int32_t availHeight);
    bool FitReduceByHeight(int32_t availWidth, int32_t availHeight);
    bool FitEnlargeByWidth(int32_t availWidth, int32_t availHeight);
    bool FitEnlargeByHeight(int32_t availWidth, int32_t availHeight);
    bool HasValidStructure() const;
    bool Redraw();
    // Classes the values may use: 255 when class 255 is kept for the background.
    int32_t ClassLimit() const { return ShowsNoDataAsBackground() ? 255 : 256; }
    int64_t DisplayArea() const {
        return static_cast<int64_t>(m_displayWidth) * m_displayHeight;
    }

    mutable std::mutex m_lock;  // guards m_bitmap
    std::array<MapKey, 256> m_intervalStart{};
    std::array<uint8_t, 256> m_intervalClass{};
    int32_t m_intervalCount = 0;
    std::unique_ptr<uint8_t[]> m_classBuffer;  // exists only while colours are edited
    DeviceBitmap m_bitmap;
    std::unique_ptr<BitmapInfo> m_bitmapInfo;
    CHashTable m_hashTable;
    int32_t m_displayWidth = 0;
    int32_t m_displayHeight = 0;
    int32_t m_availWidth = 0;
    int32_t m_availHeight = 0;
    std::atomic<bool> m_error{false};
    int32_t m_headerBytes = 0;
    int32_t m_pixels = 0;
    int32_t m_lines = 0;
    int32_t m_dataType = 0;
    int32_t m_byteOrder = 0;  // stored only: rasters are always read little-endian
    int32_t m_zoomFactor = 0;
    int32_t m_zoomMode = 0;   // 1 reduce, -1 enlarge
    int32_t m_decimals = 0;
    int32_t m_minLabelWidth = 0;
    int32_t m_maxLabelWidth = 0;
    MapPoint m_cursor{1, 1};
    std::optional<double> m_noData;
    bool m_noDataBackground = false;
    RgbQuad m_background{255, 255, 255, 0};

    mutable std::mutex m_reasonLock;
    std::string m_errorReason;
};

}  // namespace ostrel
