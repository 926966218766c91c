// One raster loaded for display. The map reads a headerless raster of any element type,
// turns every value into a 64-bit key (floats scaled by 10^decimals and rounded half to
// even), groups the distinct keys of the displayed values into at most 256 colour classes,
// and keeps a 256-colour palette and the class of every raster pixel (one byte each, at the
// raster's own resolution). Reduction and enlargement only change how that class image is
// sampled when a part of it is drawn, so a zoom or scroll never reads the raster again and
// never builds a picture larger than what is shown. The colour classes are kept across
// zooms; a precision change carries the interval breakpoints over to the new keys.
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
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "viewer/DeviceBitmap.h"
#include "viewer/HashTable.h"
#include "viewer/MapCanvas.h"

namespace ostrel {

struct MapPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const MapPoint&) const = default;
};

// A map's colour table apart from its values: the interval breakpoints (keys at `decimals`),
// their classes and the palette. Another map of the same quantity can take it over.
struct MapColorTable {
    int32_t decimals = 0;
    std::vector<MapKey> starts;
    std::vector<uint8_t> classes;
    std::array<RgbQuad, 256> palette{};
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
    // Display rows are read in bands of lines of at most this many bytes (at least a line).
    static constexpr int64_t kBandBytes = int64_t{256} << 10;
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
    // Classifies the raster at `path` (the map's structure) with the current classes into
    // a display-size class image, rows bottom-up.
    bool Recolor(const std::string& path, uint8_t* classes);
    // The same classification a display row at a time, for frames that never exist whole:
    // the raster is read a band of lines at a time and each display row, from the top, goes
    // to `take(row, classes)` (display width classes, valid during the call). False when the
    // raster cannot be read (the map in error, with the reason) or `take` returned false.
    // PrepareRecolor must have succeeded first; then several threads may classify days at
    // once, as long as nothing changes the map meanwhile.
    using RowSink = std::function<bool(int32_t row, const uint8_t* classes)>;
    bool PrepareRecolor();
    bool RecolorRows(const std::string& path, const RowSink& take);
    // A map that only classifies other rasters (the command line's frames) builds its colour
    // classes on loading but no class image of its own raster (a byte per pixel): it then
    // draws nothing. Set before loading.
    void SetClassesOnly(bool on) { m_classesOnly = on; }
    // Shows a class index image of the display size (an animation frame) with the current
    // palette instead of the map's own classes, until ShowOwnImage or the next zoom.
    bool MakeBitmap(const uint8_t* classes);
    // Reads the class indices of a frame file into `bits` (display size) and shows them with
    // the current palette. A missing or short file returns false and keeps the image.
    bool LoadFrameBitmap(const std::string& path, std::span<uint8_t> bits);
    // Back to the map's own classes after frames were shown.
    void ShowOwnImage();
    // Draws the part (x, y, width, height) of the display, in display coordinates, with its
    // top-left corner at (x, y) of the canvas; only that part is composed. The last good
    // image is drawn even in error.
    void Draw(MapCanvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height) const;
    // The whole display as one 8-bit image (what render and frame files hold), or a frame
    // shown instead. False when there is nothing to show or the picture would pass
    // kMaxPictureBytes; the map stays usable either way.
    bool CopyBitmapTo(DeviceBitmap& target) const;
    // Shows a display-size image instead of the map's own (as MakeBitmap does).
    bool CopyBitmapFrom(const DeviceBitmap& source);
    static constexpr int64_t kMaxPictureBytes = int64_t{1} << 30;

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
    // Zoom steps double or halve the scale (1/8, 1/4, 1/2, x1, x2, x4 ...): the factor stays
    // an integer, so every display pixel is one raster pixel and every raster pixel a whole
    // block of display pixels. A factor off the ladder (from fitting) steps to the next
    // power of two, and a step that would pass a limit stops at the limit.
    // The largest side an enlarged map may reach, and the largest enlargement.
    static constexpr int64_t kMaxDisplaySide = int64_t{1} << 20;
    static constexpr int32_t kMaxEnlargement = 64;
    void FitZoom();
    // Why the next zoom step cannot be taken (the message the user reads); empty when it
    // can. Reduction stops before the image would be narrower than 4 pixels, enlargement
    // at kMaxEnlargement or before a side would pass kMaxDisplaySide; zooming in past 100 %
    // enlarges and zooming out past it reduces.
    std::string ZoomInRefusal() const;
    std::string ZoomOutRefusal() const;
    // A zoom step or fit only changes the sampling: nothing is read, the classes are kept.
    bool ZoomIn();
    bool ZoomOut();
    bool ZoomToFit();
    // Shows the map at an exact zoom (1 reduce, -1 enlarge); false when the display would be
    // empty or too large (the zoom is then unchanged).
    bool SetZoom(int32_t mode, int32_t factor);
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
    bool IsColorEditing() const { return m_colorEditing; }
    bool SetIntervalColor(MapKey value, uint8_t red, uint8_t green, uint8_t blue);
    // Every class colour at once (a whole colour scheme): one redraw instead of one per class.
    bool SetPalette(const std::array<RgbQuad, kPaletteEntries>& palette);
    int32_t InsertInterval(MapKey value);
    int32_t DeleteInterval(MapKey value);
    bool SetClassCount(int32_t& n);
    bool ResetColors();
    // True once the user kept colour edits (the colour table's OK) for this map.
    bool ColorsEdited() const { return m_colorsEdited; }

    // ---- Colour table of another map
    MapColorTable GetColorTable() const;
    // Takes over the breakpoints (carried to this map's precision) and the palette, and
    // reclassifies; this map's values keep their own value table. Refused while colours
    // are edited or when the table uses the class kept for the no-data background.
    bool ApplyColorTable(const MapColorTable& table);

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
    // Reads the raster at `path` line by line (every `step`-th line from the first) and
    // hands each line's keys to `take(line, keys)`; false (and the reason) on a short file.
    // Reads the raster at `path` a band of lines at a time and hands the keys of the display
    // rows, from the top, to `take(row, repeat, keys)`: display width keys that rows row ...
    // row + repeat - 1 all show (repeat > 1 only when enlarged). A false from `take` ends the
    // reading (false returned, no error); a short file fails the map.
    template <typename Take>
    bool ReadDisplayRows(const std::string& path, Take&& take);
    template <typename Take>
    bool ScanRaster(const std::string& path, int32_t step, Take&& take);
    // The value table of the displayed values at the current zoom and precision (classes
    // not yet assigned); the reasons of a failure as Load gives them.
    bool BuildValueTable(const std::string& path);
    // The class of every raster pixel from the colour intervals (the fill shown as
    // background gets kBackgroundClass).
    bool ClassifyRaster(const std::string& path);
    uint8_t ClassOfKey(MapKey key) const;
    // The largest reduction and enlargement the zoom steps may reach.
    int32_t MaxReduction() const;
    int32_t MaxEnlargement() const;
    // Moves the breakpoints to `decimals` and reclassifies; the palette is kept.
    bool ChangeDecimals(int32_t decimals);
    // Breakpoints at `fromDecimals` carried to the map's precision (each keeps its value).
    std::vector<MapKey> CarryBreakpoints(std::vector<MapKey> starts, int32_t fromDecimals) const;
    // Classes the displayed values by the breakpoints `starts` (the first also takes the
    // values below it), rebuilds the intervals, writes the colour file and reclassifies.
    bool AdoptIntervals(const std::vector<MapKey>& starts, const std::vector<uint8_t>& classes);
    // Composes the display part (x, y, w, h) as an 8-bit image with the current palette.
    bool ComposePart(int32_t x, int32_t y, int32_t w, int32_t h, DeviceBitmap& out) const;
    // Classes the values may use: 255 when class 255 is kept for the background.
    int32_t ClassLimit() const { return ShowsNoDataAsBackground() ? 255 : 256; }
    int64_t DisplayArea() const {
        return static_cast<int64_t>(m_displayWidth) * m_displayHeight;
    }

    mutable std::mutex m_lock;  // guards m_bitmap and m_classes
    std::array<MapKey, 256> m_intervalStart{};
    std::array<uint8_t, 256> m_intervalClass{};
    int32_t m_intervalCount = 0;
    bool m_colorEditing = false;
    bool m_colorsEdited = false;
    // Class of every raster pixel, rows top-down, m_pixels each (guarded by m_lock).
    std::vector<uint8_t> m_classes;
    DeviceBitmap m_bitmap;  // a frame shown instead of the classes; empty otherwise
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
    bool m_classesOnly = false;
    RgbQuad m_background{255, 255, 255, 0};

    mutable std::mutex m_reasonLock;
    std::string m_errorReason;
};

}  // namespace ostrel
