/*
 * Reads a raw raster (header bytes, then lines × pixels little-endian elements of one of six
 * types), turns each element into an integer key, scaled by ten to the power of the decimals for
 * float rasters, and colours it by class. Load builds a value table of the keys the display shows,
 * assigns colour classes, folds them into sorted intervals, writes palette and table to the colour
 * file, then classifies every raster pixel into one class byte. Drawing composes the visible part
 * of the display from those bytes, or from a frame bitmap set in their place, under m_lock; zoom
 * mode 1 reduces by the factor and -1 enlarges. Fail keeps the first reason and sets m_error,
 * after which most methods return false at once. Between BeginColorEdit and EndColorEdit the value
 * table stays in memory; otherwise it is read back from the colour file when needed.
 */
#include "viewer/Map.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <vector>

#include "project/RasterConventions.h"
#include "viewer/BitmapFiles.h"
#include "viewer/LittleEndian.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel {

namespace {

// Deleter for File, so the stream is closed on every return path, early failures included.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Leaves the position at the end of the file, so readers seek before reading; -1 when the seek
// fails, which then fails the size test in OpenWholeRaster.
int64_t FileSize(std::FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    return static_cast<int64_t>(ftello(f));
}

// Opens the raster at `path` for reading its values; the whole raster must be there (its
// header and `total` bytes of values), so a short file is refused before anything is read.
// Empty when it opened, else the reason.
std::string OpenWholeRaster(const std::string& path, int64_t headerBytes, int64_t total,
                            int32_t lines, int32_t pixels, File& file) {
    file.reset(std::fopen(path.c_str(), "rb"));
    if (!file) return "cannot open " + path;
    const int64_t fileSize = FileSize(file.get());
    // Longer files are accepted and their trailing bytes ignored. Example: a 512-byte header and
    // 100 lines × 200 float32 pixels give total 80000, so the file needs at least 80512 bytes.
    if (fileSize >= headerBytes + total) return {};
    return path + " is " + std::to_string(fileSize) + " bytes, shorter than the " +
           std::to_string(headerBytes + total) + " bytes of " + std::to_string(lines) +
           " lines x " + std::to_string(pixels) + " pixels";
}

// A scaled value beyond the int32 range as a key: the product in double, rounded ties to
// even in 64 bits. NaN is the lowest key; products beyond +-2^62 are held there, in order.
MapKey WideKey(double product) {
    // Every product at or past ±2^62 lands on exactly ±2^62, so such keys still sort after (or
    // before) all smaller ones but share that key.
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    // NaN takes the lowest key, below every real value; CarryBreakpoints leaves that key unmoved.
    if (std::isnan(product)) return std::numeric_limits<MapKey>::min();
    if (product >= kLimit) return static_cast<MapKey>(kLimit);
    if (product <= -kLimit) return -static_cast<MapKey>(kLimit);
    // nearbyint follows the current rounding mode, ties to even by default: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<MapKey>(std::nearbyint(product));
}

// One element at `p` (little-endian) as the key the classification uses. Scaled floats
// whose product lies in the int32 range keep the single-precision rounding they always had;
// a larger product (a fill such as -999 at 8 decimals) gets its own key from WideKey
// instead of collapsing onto one shared key.
template <int Type>
inline MapKey ElementKey(const uint8_t* p, int32_t factor10) {
    // Integer types ignore factor10: their keys are the stored integers whatever the decimals.
    if constexpr (Type == kUInt8) {
        return p[0];
    } else if constexpr (Type == kUInt16) {
        return le::Get16(p);
    } else if constexpr (Type == kInt16) {
        return static_cast<int16_t>(le::Get16(p));
    } else if constexpr (Type == kInt32) {
        return static_cast<int32_t>(le::Get32(p));
    } else if constexpr (Type == kFloat32) {
        // int x float multiplies in single precision.
        const float v = std::bit_cast<float>(le::Get32(p));
        // Example: 0.58f with factor10 100 gives a float product of about 58, so the key is 58.
        const float product = static_cast<float>(factor10) * v;
        // A fill such as -999 at 8 decimals gives -9.99e10 here, past 2^31, so the key is
        // recomputed in double by WideKey rather than collapsing to INT32_MIN.
        if (std::fabs(product) < 2147483648.0f) return RoundToInt(product);
        return WideKey(static_cast<double>(factor10) * static_cast<double>(v));
    } else {
        const uint64_t bits = static_cast<uint64_t>(le::Get32(p)) |
                              (static_cast<uint64_t>(le::Get32(p + 4)) << 32);
        // The product is formed in double, then narrowed to float32 before rounding.
        const double product = static_cast<double>(factor10) * std::bit_cast<double>(bits);
        // Beyond the int32 range (or NaN) the product is never narrowed; one that the
        // narrowing carries out of the range is rounded in 64 bits as well.
        if (!(std::fabs(product) < 2147483648.0)) return WideKey(product);
        // Narrowing can push a product across the bound: 2147483647.6 is below 2^31 in double but
        // becomes 2^31 as a float, so the second test fails and WideKey rounds the double to
        // 2147483648.
        const float narrowed = static_cast<float>(product);
        if (std::fabs(narrowed) < 2147483648.0f) return RoundToInt(narrowed);
        return WideKey(product);
    }
}

// Element as the data window shows it: no decimal scaling.
template <int Type>
inline double ElementValue(const uint8_t* p) {
    // Floats come back raw; integer types go through ElementKey with factor 1, so the shown value
    // equals their key.
    if constexpr (Type == kFloat32) {
        return std::bit_cast<float>(le::Get32(p));
    } else if constexpr (Type == kFloat64) {
        return std::bit_cast<double>(static_cast<uint64_t>(le::Get32(p)) |
                                     (static_cast<uint64_t>(le::Get32(p + 4)) << 32));
    } else {
        return ElementKey<Type>(p, 1);
    }
}

// Converts `count` elements spaced `stride` bytes apart.
template <int Type>
void ConvertElements(const uint8_t* src, int64_t stride, int32_t count, MapKey* dst,
                     int32_t factor10) {
    // The stride lets one pass pick every f-th element of a line (stride f × size) or read a line
    // densely (stride size).
    for (int32_t i = 0; i < count; ++i, src += stride) dst[i] = ElementKey<Type>(src, factor10);
}

using ConvertFn = void (*)(const uint8_t*, int64_t, int32_t, MapKey*, int32_t);

// Returns nullptr for unknown type codes, which callers report as an unknown element type.
ConvertFn ConverterFor(int32_t type) {
    switch (type) {
        case kUInt8: return ConvertElements<kUInt8>;
        case kUInt16: return ConvertElements<kUInt16>;
        case kInt16: return ConvertElements<kInt16>;
        case kInt32: return ConvertElements<kInt32>;
        case kFloat32: return ConvertElements<kFloat32>;
        case kFloat64: return ConvertElements<kFloat64>;
        default: return nullptr;
    }
}

// Every code not listed reads as float64, so callers check the type first; ReadNeighbourhood calls
// this only after ElementSize reports a positive size.
double ValueOf(int32_t type, const uint8_t* p) {
    switch (type) {
        case kUInt8: return ElementValue<kUInt8>(p);
        case kUInt16: return ElementValue<kUInt16>(p);
        case kInt16: return ElementValue<kInt16>(p);
        case kInt32: return ElementValue<kInt32>(p);
        case kFloat32: return ElementValue<kFloat32>(p);
        default: return ElementValue<kFloat64>(p);
    }
}

// a / b rounded up, for a >= 0 and b >= 1, without overflowing near INT32_MAX.
int32_t CeilDiv(int32_t a, int32_t b) {
    // Worked in 64 bits: CeilDiv(1000, 300) is (1000 + 299) / 300 = 4, and a near INT32_MAX cannot
    // overflow the sum.
    return static_cast<int32_t>((static_cast<int64_t>(a) + b - 1) / b);
}

// A raster opened for reading its rows: the file, the element size and converter, the bytes
// of a row.
struct RowSource {
    // Owns the open stream; closed when the RowSource goes out of scope.
    File file;
    // Bytes of one element, from ElementSize; also the dense stride passed to convert.
    int32_t size = 0;
    // pixels × size in 64 bits, so offsets and buffer sizes of wide rasters do not overflow int32.
    int64_t rowBytes = 0;
    ConvertFn convert = nullptr;
};

// Opens `path` as `lines` x `pixels` elements of `dataType` after `headerBytes`, the whole
// raster there; `structureValid` is the map's own check of its structure. Empty when it
// opened, else the reason.
std::string OpenRowSource(const std::string& path, int32_t dataType, bool structureValid,
                          int64_t headerBytes, int32_t lines, int32_t pixels, RowSource& source) {
    // The type is checked before the structure, so an unknown code is reported as such rather than
    // as a bad structure.
    source.size = ElementSize(dataType);
    source.convert = ConverterFor(dataType);
    if (source.size <= 0 || !source.convert)
        return "unknown element type code " + std::to_string(dataType);
    if (!structureValid) return "invalid raster structure";
    source.rowBytes = static_cast<int64_t>(pixels) * source.size;
    return OpenWholeRaster(path, headerBytes, source.rowBytes * lines, lines, pixels,
                           source.file);
}

// Reads `rows` rows from line `first` into `buffer`; false on a short read.
bool ReadRows(RowSource& source, int64_t headerBytes, int64_t first, int64_t rows,
              uint8_t* buffer) {
    // Reads rows × rowBytes bytes starting at headerBytes + first × rowBytes; the source must have
    // been opened by OpenRowSource.
    const auto bytes = static_cast<std::size_t>(rows * source.rowBytes);
    return fseeko(source.file.get(), headerBytes + first * source.rowBytes, SEEK_SET) == 0 &&
           std::fread(buffer, 1, bytes, source.file.get()) == bytes;
}

}  // namespace

// Example of the fast path: 2.5 + 12582912 is 12582914.5, which float arithmetic rounds to the
// even 12582914, and subtracting the constant leaves 2.
int32_t RoundToInt(float value) {
    // Adding and removing 1.5 x 2^23 rounds to an integer, ties to even, in float arithmetic
    // for |value| < 2^22 (the common case, without a library call).
    if (std::fabs(value) < 4194304.0f) {
        const float magic = 12582912.0f;
        return static_cast<int32_t>((value + magic) - magic);
    }
    // Between 2^22 and 2^31 the library rounding is used instead.
    if (value >= -2147483648.0f && value < 2147483648.0f) {
        return static_cast<int32_t>(std::nearbyint(value));
    }
    // Values outside the int32 range, and NaN (which fails every comparison), give INT32_MIN.
    return std::numeric_limits<int32_t>::min();
}

// Hue h runs linearly from 4 at i = 0 to 0 at i = n - 1: blue gaining green, then green losing
// blue, then green gaining red, then red losing green. Fields are blue, green, red, so the first
// entry is pure blue and the last pure red. Example with n = 5: i = 1 gives h = 3 (cyan), i = 2
// gives h = 2 (green), i = 3 gives h = 1 (yellow).
RgbQuad RainbowColor(int32_t i, int32_t n) {
    if (i <= 0) return {255, 0, 0, 0};
    if (i >= n - 1) return {0, 0, 255, 0};
    const float h = 4.0f + static_cast<float>(i) * (-4.0f / static_cast<float>(n - 1));
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    if (h > 3.0f && h < 4.0f) {
        g = 4.0f - h;
        b = 1.0f;
    } else if (h > 2.0f && h <= 3.0f) {
        g = 1.0f;
        b = h - 2.0f;
    } else if (h > 1.0f && h <= 2.0f) {
        r = 2.0f - h;
        g = 1.0f;
    } else if (h > 0.0f && h <= 1.0f) {
        r = 1.0f;
        g = h;
    }
    // Truncates rather than rounds, so a full channel of 1.0 gives 255.
    const auto byte = [](float c) {
        const float scaled = c * 255.0f;
        return static_cast<uint8_t>(static_cast<int32_t>(scaled));
    };
    return {byte(b), byte(g), byte(r), 0};
}

// Allocation failure is recorded through Fail instead of thrown; m_bitmapInfo then stays null and
// the methods that check it refuse.
CMap::CMap() {
    try {
        m_bitmapInfo = std::make_unique<BitmapInfo>();
    } catch (const std::bad_alloc&) {
        Fail("no memory for the bitmap header");
    }
}

// The frame bitmap is released under m_lock, the lock Draw and CopyBitmapTo hold, before the value
// table and the colour file go.
CMap::~CMap() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bitmap = DeviceBitmap();
    }
    m_hashTable.Clear();
    DeleteColorFile(m_strColorFile);
}

// Only the first reason is kept; later failures set the flag but leave the message. Returning
// false lets callers chain it as (step || Fail(...)) inside && expressions.
bool CMap::Fail(const std::string& reason) {
    std::lock_guard<std::mutex> guard(m_reasonLock);
    if (!m_error) m_errorReason = reason;
    m_error = true;
    return false;
}

// Returns a copy taken under m_reasonLock, since Fail may write the reason meanwhile.
std::string CMap::GetErrorReason() const {
    std::lock_guard<std::mutex> guard(m_reasonLock);
    return m_errorReason;
}

void CMap::SetAvailableSize(int32_t height, int32_t width) {
    m_availHeight = height;
    m_availWidth = width;
}

// Only stores the values; they are checked by HasValidStructure when loading or scanning.
void CMap::SetSpecs(int32_t headerBytes, int32_t pixels, int32_t lines, int32_t dataType,
                    int32_t byteOrder, int32_t decimals, const std::string& title) {
    m_headerBytes = headerBytes;
    m_pixels = pixels;
    m_lines = lines;
    m_dataType = dataType;
    m_byteOrder = byteOrder;
    m_decimals = decimals;
    m_strTitle = title;
}

bool CMap::HasValidStructure() const {
    return m_pixels >= 1 && m_lines >= 1 && m_headerBytes >= 0 && ElementSize(m_dataType) > 0 &&
           m_decimals >= 0 && m_decimals <= kDecimalsLimit;
}

// Example: decimals 3 gives 1000; the loop bound clamps m_decimals into [0, kDecimalsLimit].
int32_t CMap::GetFactor10() const {
    // Ten to the power of the precision, in double and truncated (exact up to 10^22).
    double f = 1.0;
    for (int32_t i = 0; i < std::clamp(m_decimals, 0, kDecimalsLimit); ++i) f *= 10.0;
    return static_cast<int32_t>(f);
}

double CMap::KeyValue(MapKey key) const {
    // Undoes the scaling: key 580 at 3 decimals reads as 0.58.
    return static_cast<double>(key) / GetFactor10();
}

std::string CMap::FormatKey(MapKey key) const { return FormatValue(KeyValue(key), m_decimals); }

std::string CMap::FormatValue(double value, int32_t decimals) {
    char text[64];
    // Writes at most 63 characters plus the terminator; longer text is cut off by snprintf.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// ---------------------------------------------------------------- zoom

void CMap::UpdateDisplaySize() {
    // Reduced: 1003 pixels × 500 lines at factor 2 give w = 4 × (1003 / 8) = 500 and h = 250.
    // Enlarged by 3: w = 4 × (3009 / 4) = 3008 and h = 1500. The width stays a multiple of 4,
    // which MakeBitmap relies on for row padding.
    int64_t w = 0;
    int64_t h = 0;
    const int64_t f = std::max(1, m_zoomFactor);
    if (m_zoomMode == 1) {
        w = 4 * (m_pixels / (4 * f));
        h = m_lines / f;
    } else {
        w = 4 * ((static_cast<int64_t>(m_pixels) * f) / 4);
        h = static_cast<int64_t>(m_lines) * f;
    }
    // Only the visible part is ever composed, so the display may be large; its sides stay
    // within kMaxDisplaySide so that every drawing coordinate is a plain int.
    if (w < 0 || h < 0 || w > std::max<int64_t>(kMaxDisplaySide, m_pixels) ||
        h > std::max<int64_t>(kMaxDisplaySide, m_lines)) {
        // A zero size marks the zoom as unusable; SetZoom rolls back on it and Load fails on it.
        w = h = 0;
    }
    m_displayWidth = static_cast<int32_t>(w);
    m_displayHeight = static_cast<int32_t>(h);
    // The bitmap header always follows the display size.
    if (m_bitmapInfo) {
        m_bitmapInfo->header.width = m_displayWidth;
        m_bitmapInfo->header.height = m_displayHeight;
    }
}

// Picks the smallest reduction that fits the width and reports whether the height then fits.
// Example: 3000 pixels in 800 gives factor 4 and a width of 4 × (3000 / 16) = 748.
bool CMap::FitReduceByWidth(int32_t aw, int32_t ah) {
    m_zoomMode = 1;
    m_zoomFactor = CeilDiv(m_pixels, aw);
    UpdateDisplaySize();
    return m_displayHeight <= ah;
}

bool CMap::FitReduceByHeight(int32_t aw, int32_t ah) {
    m_zoomMode = 1;
    m_zoomFactor = CeilDiv(m_lines, ah);
    UpdateDisplaySize();
    return m_displayWidth <= aw;
}

// Largest enlargement with pixels × factor within the width, at least 1; reports whether the
// height then fits.
bool CMap::FitEnlargeByWidth(int32_t aw, int32_t ah) {
    m_zoomMode = -1;
    m_zoomFactor = std::max(1, aw / m_pixels);
    UpdateDisplaySize();
    return m_displayHeight <= ah;
}

bool CMap::FitEnlargeByHeight(int32_t aw, int32_t ah) {
    m_zoomMode = -1;
    m_zoomFactor = std::max(1, ah / m_lines);
    UpdateDisplaySize();
    return m_displayWidth <= aw;
}

// A raster with fewer pixels than lines is fitted by height first, otherwise by width; a side
// smaller than the area is enlarged, else reduced. When the first fit overflows the other side the
// other axis is fitted, and that result is kept as it is.
void CMap::FitZoom() {
    if (m_pixels < 1 || m_lines < 1) {
        m_zoomMode = 1;
        m_zoomFactor = 1;
        m_displayWidth = m_displayHeight = 0;
        return;
    }
    // An empty client area counts as one pixel, so the fits never divide by zero.
    const int32_t aw = std::max(1, m_availWidth);
    const int32_t ah = std::max(1, m_availHeight);
    // Example: 200 pixels × 600 lines in an 800 × 500 area reduce by height with factor 2, giving
    // a display 4 × (200 / 8) = 100 wide and 300 high, which fits the width.
    if (m_pixels < m_lines) {
        if (m_lines < ah) {
            if (!FitEnlargeByHeight(aw, ah)) FitEnlargeByWidth(aw, ah);
        } else if (!FitReduceByHeight(aw, ah)) {
            FitReduceByWidth(aw, ah);
        }
    } else if (m_pixels < aw) {
        if (!FitEnlargeByWidth(aw, ah)) FitEnlargeByHeight(aw, ah);
    } else if (!FitReduceByWidth(aw, ah)) {
        FitReduceByHeight(aw, ah);
    }
}

namespace {

// The smallest power of two above f, and the largest below it (f >= 2 for the latter).
int32_t PowerOfTwoAbove(int32_t f) {
    // Example: 3 gives 4 and 4 gives 8; capped at INT32_MAX.
    int64_t p = 1;
    while (p <= f) p *= 2;
    return static_cast<int32_t>(std::min<int64_t>(p, std::numeric_limits<int32_t>::max()));
}

// Example: 4 gives 2, 5 gives 4, and 1 or 2 give 1.
int32_t PowerOfTwoBelow(int32_t f) {
    int32_t p = 1;
    while (static_cast<int64_t>(p) * 2 < f) p *= 2;
    return p;
}

}  // namespace

// Example: 1000 pixels × 300 lines give min(150, 250, 300) = 150.
int32_t CMap::MaxReduction() const {
    // At least 4 pixels wide (the display width is a multiple of 4), one line high, and
    // never past half the shorter side.
    return std::max(1, std::min({std::min(m_pixels, m_lines) / 2, m_pixels / 4, m_lines}));
}

int32_t CMap::MaxEnlargement() const {
    // The factor keeps the longer side times the factor within kMaxDisplaySide, capped at
    // kMaxEnlargement and at least 1.
    const int64_t side = std::max<int64_t>(1, std::max(m_pixels, m_lines));
    return static_cast<int32_t>(
        std::max<int64_t>(1, std::min<int64_t>(kMaxEnlargement, kMaxDisplaySide / side)));
}

std::string CMap::ZoomInRefusal() const {
    // A reduced map with a factor above 1 is below 100% and can always zoom in towards it; only a
    // full-size or enlarged map can hit the limit.
    const bool atOrAbove100 = m_zoomMode == -1 || m_zoomFactor <= 1;
    const int32_t enlargement = m_zoomMode == -1 ? m_zoomFactor : 1;
    if (atOrAbove100 && enlargement >= MaxEnlargement())
        return "Can not zoom in further. Map would be too large.";
    return {};
}

std::string CMap::ZoomOutRefusal() const {
    // An enlarged map can always step back towards 100%.
    if (m_zoomMode == -1 && m_zoomFactor > 1) return {};
    const int32_t reduction = m_zoomMode == 1 ? m_zoomFactor : 1;
    if (reduction < MaxReduction()) return {};
    // At full size, a map too small to be reduced at all says so.
    if (m_zoomMode == -1) return "Can not zoom out further. Already at 100%.";
    return "Can not zoom out further. Map would be too small.";
}

// A zoom that leaves an empty display is undone and reported as false without Fail. On success the
// frame bitmap is dropped, so drawing maps m_classes at the new zoom.
bool CMap::SetZoom(int32_t mode, int32_t factor) {
    const int32_t oldMode = m_zoomMode;
    const int32_t oldFactor = m_zoomFactor;
    m_zoomMode = mode == -1 ? -1 : 1;
    m_zoomFactor = std::max(1, factor);
    UpdateDisplaySize();
    if (m_displayWidth <= 0 || m_displayHeight <= 0) {
        m_zoomMode = oldMode;
        m_zoomFactor = oldFactor;
        UpdateDisplaySize();
        return false;
    }
    ShowOwnImage();
    return !m_error;
}

bool CMap::ZoomIn() {
    // A refusal is not an error: the map stays as it was and the result only reflects m_error.
    if (!ZoomInRefusal().empty()) return !m_error;  // at the limit: nothing changes
    // Reductions step down by powers of two: 6 to 4, 4 to 2, 2 to 1.
    if (m_zoomMode == 1 && m_zoomFactor > 1) return SetZoom(1, PowerOfTwoBelow(m_zoomFactor));
    const int32_t enlargement = m_zoomMode == -1 ? m_zoomFactor : 1;
    // From 100% (mode 1 or -1 at factor 1) the enlargement goes to 2, then 4, 8 and so on; 3 goes
    // to 4; capped at MaxEnlargement.
    return SetZoom(-1, std::min(PowerOfTwoAbove(enlargement), MaxEnlargement()));
}

bool CMap::ZoomOut() {
    if (!ZoomOutRefusal().empty()) return !m_error;  // at the limit: nothing changes
    // Enlargements step down the same way: 4 to 2, 2 to 1, which is 100% in mode -1.
    if (m_zoomMode == -1 && m_zoomFactor > 1) return SetZoom(-1, PowerOfTwoBelow(m_zoomFactor));
    const int32_t reduction = m_zoomMode == 1 ? m_zoomFactor : 1;
    // From 100% the reduction goes to 2, then 4, capped at MaxReduction.
    return SetZoom(1, std::min(PowerOfTwoAbove(reduction), MaxReduction()));
}

bool CMap::ZoomToFit() {
    if (m_error) return false;
    FitZoom();
    ShowOwnImage();
    // True only when the fitted display is non-empty.
    return m_displayWidth > 0 && m_displayHeight > 0;
}

bool CMap::IncreaseDecimals() {
    // Only float rasters carry decimals; the limit is whichever of kMaxDecimals and kDecimalsLimit
    // comes first.
    if ((m_dataType != kFloat32 && m_dataType != kFloat64) || m_decimals == kMaxDecimals ||
        m_decimals >= kDecimalsLimit) {
        return false;
    }
    return ChangeDecimals(m_decimals + 1);
}

bool CMap::DecreaseDecimals() {
    if ((m_dataType != kFloat32 && m_dataType != kFloat64) || m_decimals <= 0) return false;
    return ChangeDecimals(m_decimals - 1);
}

std::vector<MapKey> CMap::CarryBreakpoints(std::vector<MapKey> starts,
                                           int32_t fromDecimals) const {
    // Each breakpoint keeps its value in the user's units: 0.58 becomes 0.580 and back.
    long double ratio = 1.0L;
    // Moving up one decimal multiplies by 10, down divides: key 58 at 2 decimals becomes 580 at 3.
    for (int32_t d = fromDecimals; d < m_decimals; ++d) ratio *= 10.0L;
    for (int32_t d = m_decimals; d < fromDecimals; ++d) ratio /= 10.0L;
    constexpr long double kLimit = 4611686018427387904.0L;  // 2^62, where wide keys stop
    for (MapKey& start : starts) {
        if (start == std::numeric_limits<MapKey>::min()) continue;  // NaN stays lowest
        // Going down loses precision with ties to even: 585 at 3 decimals gives 58.5, which rounds
        // to 58.
        const long double moved = std::nearbyint(static_cast<long double>(start) * ratio);
        // Clamped to the same ±2^62 range WideKey uses, so carried starts compare with freshly
        // computed keys.
        start = static_cast<MapKey>(std::clamp(moved, -kLimit, kLimit));
    }
    return starts;
}

// The table is rebuilt from the raster at the current decimals, and each key takes the class of
// the last start at or below it; keys below every start take the first class. Example: starts {0,
// 100, 500} with classes {3, 7, 9} give key 250 class 7 and key -5 class 3.
bool CMap::AdoptIntervals(const std::vector<MapKey>& starts, const std::vector<uint8_t>& classes) {
    if (starts.empty() || starts.size() != classes.size()) return false;
    if (!BuildValueTable(m_strPath)) return false;
    for (int32_t k = 0; k < m_hashTable.GetSortedCount(); ++k) {
        HashEntry& e = m_hashTable.GetSorted(k);
        const auto after = std::upper_bound(starts.begin(), starts.end(), e.key);
        e.colorClass = classes[after == starts.begin() ? 0 : (after - starts.begin()) - 1];
    }
    // BuildIntervals derives the stored starts from the keys present, so a start matching no key
    // moves up to the next key present in the raster.
    const bool ok = (ComputeLabelWidths() || Fail("no values")) &&
                    (BuildIntervals() || Fail("no values")) &&
                    WriteColorFile(m_strColorFile, true, true);
    // Cleared even on failure: outside colour editing the table lives only in the colour file.
    m_hashTable.Clear();
    ShowOwnImage();
    // The raster is reclassified only when the intervals and the colour file were written.
    return ok && ClassifyRaster(m_strPath);
}

bool CMap::ChangeDecimals(int32_t decimals) {
    if (m_error) return false;
    // The current intervals are copied before anything changes, since AdoptIntervals rebuilds
    // them.
    std::vector<MapKey> starts(m_intervalStart.begin(), m_intervalStart.begin() + m_intervalCount);
    const std::vector<uint8_t> classes(m_intervalClass.begin(),
                                       m_intervalClass.begin() + m_intervalCount);
    const int32_t before = m_decimals;
    // The new decimals must be set before AdoptIntervals, because the table it builds scales keys
    // with GetFactor10.
    m_decimals = decimals;
    return AdoptIntervals(CarryBreakpoints(std::move(starts), before), classes);
}

// A copy of the intervals, their decimals and the palette, which ApplyColorTable can later carry
// over to this map's decimals.
MapColorTable CMap::GetColorTable() const {
    MapColorTable table;
    table.decimals = m_decimals;
    table.starts.assign(m_intervalStart.begin(), m_intervalStart.begin() + m_intervalCount);
    table.classes.assign(m_intervalClass.begin(), m_intervalClass.begin() + m_intervalCount);
    if (m_bitmapInfo) table.palette = m_bitmapInfo->palette;
    return table;
}

// Refused during colour editing and for tables whose starts and classes differ in count.
bool CMap::ApplyColorTable(const MapColorTable& table) {
    if (m_error || m_colorEditing || !m_bitmapInfo || table.starts.empty() ||
        table.starts.size() != table.classes.size()) {
        return false;
    }
    const bool background = ShowsNoDataAsBackground();
    // With no-data shown as background, kBackgroundClass is reserved for fill pixels and may not
    // colour an interval.
    if (background && std::find(table.classes.begin(), table.classes.end(), kBackgroundClass) !=
                          table.classes.end()) {
        return false;
    }
    // The background colour is kept over the table's entry, so an applied table does not recolour
    // the no-data pixels.
    const RgbQuad kept = m_bitmapInfo->palette[kBackgroundClass];
    m_bitmapInfo->palette = table.palette;
    if (background) m_bitmapInfo->palette[kBackgroundClass] = kept;
    const bool ok = AdoptIntervals(CarryBreakpoints(table.starts, table.decimals), table.classes);
    m_colorsEdited = m_colorsEdited || ok;
    return ok;
}

// ---------------------------------------------------------------- loading

void CMap::SetDefaultHeaderAndPalette() {
    // Resets the header, then gives the palette a 256-step rainbow from blue (class 0) to red
    // (class 255).
    BitmapInfoHeader& h = m_bitmapInfo->header;
    h = BitmapInfoHeader();
    h.width = m_displayWidth;
    h.height = m_displayHeight;
    for (int32_t i = 0; i < 256; ++i) m_bitmapInfo->palette[i] = RainbowColor(i, 256);
}

std::optional<MapKey> CMap::NoDataKey() const {
    // No key unless no-data is shown as background and a fill value is set.
    if (!m_noDataBackground || !m_noData) return std::nullopt;
    const double fill = *m_noData;
    // The fill is written as an element of the raster's type and converted as the raster's
    // elements are, so that it gets exactly the key its pixels get.
    uint8_t element[8] = {};
    const auto putLe = [&element](uint64_t bits, int bytes) {
        for (int i = 0; i < bytes; ++i) element[i] = static_cast<uint8_t>(bits >> (8 * i));
    };
    // A fill an integer type cannot hold (out of range, fractional, or NaN, which fails the
    // comparisons) gives no key, so no pixel is treated as background; -9999 in a uint16 raster is
    // one such case.
    const auto holds = [fill](double low, double high) {
        return fill >= low && fill <= high && fill == std::trunc(fill);
    };
    switch (m_dataType) {
        case kUInt8:
            if (!holds(0, 255)) return std::nullopt;
            putLe(static_cast<uint64_t>(fill), 1);
            break;
        case kUInt16:
            if (!holds(0, 65535)) return std::nullopt;
            putLe(static_cast<uint64_t>(fill), 2);
            break;
        case kInt16:
            if (!holds(-32768, 32767)) return std::nullopt;
            // Through int16 first, so negative fills get their two's-complement bits: -1 is stored
            // as 0xFFFF.
            putLe(static_cast<uint16_t>(static_cast<int16_t>(fill)), 2);
            break;
        case kInt32:
            if (!holds(-2147483648.0, 2147483647.0)) return std::nullopt;
            putLe(static_cast<uint32_t>(static_cast<int32_t>(fill)), 4);
            break;
        case kFloat32:
            // Float32 fills are narrowed to float first, as the stored pixels were.
            putLe(std::bit_cast<uint32_t>(static_cast<float>(fill)), 4);
            break;
        case kFloat64:
            putLe(std::bit_cast<uint64_t>(fill), 8);
            break;
        default:
            return std::nullopt;
    }
    const ConvertFn convert = ConverterFor(m_dataType);
    if (!convert) return std::nullopt;
    MapKey key = 0;
    // Stride 0 and count 1 convert the single element with the current scaling.
    convert(element, 0, 1, &key, GetFactor10());
    return key;
}

bool CMap::Serialize(bool storing) {
    if (m_error) return false;
    // Loading reruns Load on the raster path with a fresh fit.
    if (!storing) return Load(m_strPath, true);
    // Saving rewrites the colour file with the palette in memory and the classification.
    // Outside colour editing the value table is not in memory (it lives in the colour file):
    // it is read back for the write, so the save never leaves an empty table behind.
    const bool borrowed = !m_hashTable.IsBuilt();
    // The table is read without the palette, so the palette in memory is the one written.
    if (borrowed && !ReadColorFile(m_strColorFile, false, true)) return false;
    const bool ok = WriteColorFile(m_strColorFile, true, true);
    if (borrowed) m_hashTable.Clear();
    return ok;
}

// Steps run in order: validate, fit, check the display, reset the palette, set the background
// colour, build the table, assign up to ClassLimit classes, derive intervals, write the colour
// file, then classify unless m_classesOnly is set.
bool CMap::Load(const std::string& path, bool fitZoom) {
    if (m_error || !m_bitmapInfo) return false;
    if (!HasValidStructure()) {
        return Fail("invalid raster structure (pixels, lines, header bytes, type code or "
                    "decimal precision out of range)");
    }
    if (fitZoom) FitZoom();
    if (m_displayWidth <= 0 || m_displayHeight <= 0) {
        // Either side may be at fault: a tiny raster zoomed out, or a huge one whose display
        // size does not fit the limits; the numbers tell which.
        return Fail("the map cannot be shown at this zoom: " + std::to_string(m_pixels) +
                    " pixels x " + std::to_string(m_lines) + " lines give a display of " +
                    std::to_string(m_displayWidth) + " x " + std::to_string(m_displayHeight));
    }
    SetDefaultHeaderAndPalette();
    const std::optional<MapKey> fillKey = NoDataKey();
    // The background colour goes into kBackgroundClass only when the fill has a key pixels can
    // match.
    if (fillKey) m_bitmapInfo->palette[kBackgroundClass] = m_background;
    int32_t classLimit = ClassLimit();

    const bool ok = BuildValueTable(path) &&
                    (m_hashTable.AssignClasses(classLimit) ||
                     Fail("could not assign colour classes")) &&
                    (ComputeLabelWidths() || Fail("no values")) &&
                    (BuildIntervals() || Fail("no values")) &&
                    WriteColorFile(m_strColorFile, true, true);
    // The table is dropped on success and failure alike; the colour file holds it from here on.
    m_hashTable.Clear();
    ShowOwnImage();
    return ok && (m_classesOnly || ClassifyRaster(path)) && !m_error;
}

// Reads every step-th line and hands take the line number and its m_pixels keys.
template <typename Take>
bool CMap::ScanRaster(const std::string& path, int32_t step, Take&& take) {
    if (m_error) return false;
    RowSource source;
    if (const std::string refused = OpenRowSource(path, m_dataType, HasValidStructure(),
                                                  m_headerBytes, m_lines, m_pixels, source);
        !refused.empty())
        return Fail(refused);
    const int32_t size = source.size;
    const int64_t rowBytes = source.rowBytes;
    const int32_t factor10 = GetFactor10();
    step = std::max(1, step);
    // Whole strips when every line is wanted, one line at a time when lines are skipped.
    const int64_t stripRows = step > 1 ? 1 : std::max<int64_t>(1, kBandBytes / rowBytes);
    try {
        std::vector<uint8_t> strip(static_cast<std::size_t>(stripRows * rowBytes));
        std::vector<MapKey> keys(static_cast<std::size_t>(m_pixels));
        for (int64_t first = 0; first < m_lines; first += stripRows * step) {
            const int64_t rows = std::min(stripRows, m_lines - first);
            if (!ReadRows(source, m_headerBytes, first, rows, strip.data()))
                return Fail("short read in " + path + " at line " + std::to_string(first + 1));
            for (int64_t r = 0; r < rows; ++r) {
                source.convert(strip.data() + r * rowBytes, size, m_pixels, keys.data(),
                               factor10);
                take(static_cast<int32_t>(first + r), keys.data());
            }
        }
    } catch (const std::bad_alloc&) {
        // Buffer allocation failure is reported through Fail instead of thrown.
        return Fail("no memory to read " + path);
    }
    return true;
}

// Only keys the display shows enter the table, so classes spread over what is visible at this
// zoom.
bool CMap::BuildValueTable(const std::string& path) {
    if (m_displayWidth <= 0 || m_displayHeight <= 0) return Fail("empty display");
    const std::optional<MapKey> fillKey = NoDataKey();
    const MapKey* skip = fillKey ? &*fillKey : nullptr;
    if (!m_hashTable.BeginBuild(m_dataType == kUInt8 ? 8 : 16))
        return Fail("could not build the value table");
    // The values the display shows: every f-th line and pixel of a reduced map, every pixel
    // an enlarged one shows at least partly.
    const bool reduced = m_zoomMode == 1;
    const int32_t f = std::max(1, m_zoomFactor);
    // Reduced: display-width columns sampled every f-th pixel. Enlarged: the raster pixels at
    // least partly shown, ceil(width / f) capped at pixels. Example: 3008 wide at f = 3 gives
    // 1003.
    const int32_t columns =
        reduced ? m_displayWidth
                : static_cast<int32_t>(std::min<int64_t>(m_pixels, CeilDiv(m_displayWidth, f)));
    // Reduced: the last raster line a display row samples, (height - 1) × f; enlarged maps show
    // every line.
    const int32_t lastLine = reduced ? (m_displayHeight - 1) * f : m_lines - 1;
    // A sample buffer is needed only when pixels are skipped; at factor 1 the first columns of the
    // row are used directly.
    std::vector<MapKey> sample(reduced && f > 1 ? static_cast<std::size_t>(columns) : 0);
    bool tableOk = true;
    bool sawValue = false;
    const bool read = ScanRaster(path, reduced ? f : 1, [&](int32_t line, const MapKey* keys) {
        if (!tableOk || line > lastLine) return;
        const MapKey* row = keys;
        if (!sample.empty()) {
            for (int32_t x = 0; x < columns; ++x) sample[x] = keys[static_cast<int64_t>(x) * f];
            row = sample.data();
        }
        // Tracks whether any shown pixel differs from the fill, so an all-fill display gets its
        // own message.
        if (!sawValue)
            sawValue = !skip || std::any_of(row, row + columns, [&](MapKey v) { return v != *skip; });
        tableOk = m_hashTable.Add(row, columns, skip);
    });
    // ScanRaster has already recorded the reason.
    if (!read) {
        m_hashTable.Clear();
        return false;
    }
    if (!tableOk || !m_hashTable.FinishBuild()) {
        m_hashTable.Clear();
        return Fail(skip && !sawValue ? "every pixel shown holds the no-data value " +
                                            FormatValue(*m_noData, m_decimals)
                                      : "could not build the value table");
    }
    return true;
}

// The first interval also takes keys below every start.
uint8_t CMap::ClassOfKey(MapKey key) const {
    if (m_intervalCount <= 0) return 0;
    // The interval a key lies in: the last one starting at or below it (the first interval
    // takes keys below every start).
    const MapKey* starts = m_intervalStart.data();
    const MapKey* after = std::upper_bound(starts, starts + m_intervalCount, key);
    // Example: starts {0, 100, 500} put key 100 in the second interval and key 99 in the first.
    return m_intervalClass[after == starts ? 0 : (after - starts) - 1];
}

// Produces one class byte per raster pixel, top line first; fill pixels take kBackgroundClass.
bool CMap::ClassifyRaster(const std::string& path) {
    if (m_error) return false;
    const std::optional<MapKey> fillKey = NoDataKey();
    std::vector<uint8_t> classes;
    try {
        classes.resize(static_cast<std::size_t>(m_pixels) * static_cast<std::size_t>(m_lines));
    } catch (const std::bad_alloc&) {
        return Fail("no memory for the classes of " + std::to_string(m_pixels) + " x " +
                    std::to_string(m_lines) + " pixels");
    }
    const bool read = ScanRaster(path, 1, [&](int32_t line, const MapKey* keys) {
        uint8_t* out = classes.data() + static_cast<std::size_t>(line) * m_pixels;
        // Neighbouring pixels often share a value: the last answer is reused.
        MapKey last = keys[0];
        uint8_t cls = fillKey && last == *fillKey ? kBackgroundClass : ClassOfKey(last);
        for (int32_t x = 0; x < m_pixels; ++x) {
            const MapKey k = keys[x];
            if (k != last) {
                last = k;
                cls = fillKey && k == *fillKey ? kBackgroundClass : ClassOfKey(k);
            }
            out[x] = cls;
        }
    });
    if (!read) return false;
    // The finished classes are moved in under m_lock, so Draw sees either the old set or the new
    // one whole.
    std::lock_guard<std::mutex> guard(m_lock);
    m_classes = std::move(classes);
    return true;
}

// Hands take display rows top first, each with a repeat count; take returning false stops the read
// with false and no Fail.
template <typename Take>
bool CMap::ReadDisplayRows(const std::string& path, Take&& take) {
    if (m_error) return false;
    RowSource source;
    const bool structureValid = HasValidStructure() && m_displayWidth > 0 && m_displayHeight > 0;
    if (const std::string refused = OpenRowSource(path, m_dataType, structureValid,
                                                  m_headerBytes, m_lines, m_pixels, source);
        !refused.empty())
        return Fail(refused);
    const int32_t size = source.size;
    const int64_t rowBytes = source.rowBytes;
    const ConvertFn convert = source.convert;
    const int32_t factor10 = GetFactor10();
    const int32_t f = std::max(1, m_zoomFactor);
    const int32_t width = m_displayWidth;
    const int32_t height = m_displayHeight;
    const bool reduced = m_zoomMode == 1;
    // Source lines a display row needs: every f-th of a reduced map (read one at a time), each
    // line of an enlarged one once for its f rows (read a band of lines at a time).
    const int32_t step = reduced ? f : 1;
    // Reduced, height 250 at f = 2 needs 499 lines and reads 0, 2, …, 498; enlarged, it needs
    // ceil(height / f) lines.
    const int64_t neededLines =
        reduced ? std::min<int64_t>(m_lines, static_cast<int64_t>(height - 1) * f + 1)
                : std::min<int64_t>(m_lines, CeilDiv(height, f));
    // As in ScanRaster: one line per read when lines are skipped, bands when every line is read.
    const int64_t bandRows = step > 1 ? 1 : std::max<int64_t>(1, kBandBytes / rowBytes);
    int32_t row = 0;  // next display row from the top
    try {
        std::vector<uint8_t> band(static_cast<std::size_t>(bandRows * rowBytes));
        std::vector<MapKey> keys(static_cast<std::size_t>(reduced ? width : m_pixels));
        std::vector<MapKey> enlarged(reduced ? 0 : static_cast<std::size_t>(width));
        for (int64_t first = 0; first < neededLines && row < height; first += bandRows * step) {
            const int64_t rows = std::min(bandRows, neededLines - first);
            if (!ReadRows(source, m_headerBytes, first, rows, band.data()))
                return Fail("short read in " + path + " at line " + std::to_string(first + 1));
            for (int64_t r = 0; r < rows && row < height; ++r) {
                const uint8_t* src = band.data() + r * rowBytes;
                if (reduced) {
                    // Stride f × size gives key x from pixel x × f; the width is at most pixels /
                    // f, so the last index stays inside the line.
                    convert(src, static_cast<int64_t>(f) * size, width, keys.data(), factor10);
                    if (!take(row, 1, keys.data())) return false;
                    ++row;
                    continue;
                }
                // Enlarged: each value f times side by side, the row repeated f times.
                convert(src, size, m_pixels, keys.data(), factor10);
                int32_t x = 0;
                for (int32_t i = 0; i < m_pixels && x < width; ++i) {
                    for (int32_t j = 0; j < f && x < width; ++j) enlarged[x++] = keys[i];
                }
                // The last raster line may repeat fewer than f times so the display height is not
                // overrun.
                const int32_t repeat = std::min(f, height - row);
                if (!take(row, repeat, enlarged.data())) return false;
                row += repeat;
            }
        }
    } catch (const std::bad_alloc&) {
        return Fail("no memory to read " + path);
    }
    // The display needs more rows than the read lines gave; both counts go into the reason.
    if (row < height) {
        return Fail(path + " gives " + std::to_string(row) + " of the " + std::to_string(height) +
                    " rows of the display");
    }
    return true;
}

// values must hold display width × height keys; rows are stored bottom-up, so display row 0 fills
// the last row.
bool CMap::ReadRaster(const std::string& path, MapKey* values) {
    if (m_error) return false;
    if (!values) return Fail("invalid raster structure");
    const int64_t width = m_displayWidth;
    return ReadDisplayRows(path, [&](int32_t row, int32_t repeat, const MapKey* keys) {
        for (int32_t j = 0; j < repeat; ++j)
            std::copy_n(keys, width, values + (m_displayHeight - 1 - (row + j)) * width);
        return true;
    });
}

bool CMap::PrepareRecolor() {
    if (m_error) return false;
    // The table is read back from the colour file, without the palette, when colour editing does
    // not already hold it.
    return m_hashTable.IsBuilt() || ReadColorFile(m_strColorFile, false, true);
}

// Classes come from the value table's own lookup rather than the intervals; take returning false
// stops the read with false.
bool CMap::RecolorRows(const std::string& path, const RowSink& take) {
    if (m_error) return false;
    if (!m_hashTable.IsBuilt()) return Fail("could not classify the values");
    const std::optional<MapKey> fillKey = NoDataKey();
    std::vector<uint8_t> classes;
    try {
        classes.resize(static_cast<std::size_t>(std::max(0, m_displayWidth)));
    } catch (const std::bad_alloc&) {
        return Fail("no memory to recolour the map");
    }
    bool stopped = false;
    const bool read = ReadDisplayRows(path, [&](int32_t row, int32_t repeat, const MapKey* keys) {
        // Neighbouring pixels often share a value: the last answer is reused.
        MapKey last = keys[0];
        uint8_t cls = fillKey && last == *fillKey ? kBackgroundClass : m_hashTable.ClassOf(last);
        for (int32_t x = 0; x < m_displayWidth; ++x) {
            const MapKey k = keys[x];
            if (k != last) {
                last = k;
                cls = fillKey && k == *fillKey ? kBackgroundClass : m_hashTable.ClassOf(k);
            }
            classes[x] = cls;
        }
        // An enlarged row is passed once for each display row it covers.
        for (int32_t j = 0; j < repeat; ++j) {
            if (!take(row + j, classes.data())) {
                stopped = true;
                return false;
            }
        }
        return true;
    });
    return read && !stopped;
}

// classes must hold display width × height bytes, filled bottom-up.
bool CMap::Recolor(const std::string& path, uint8_t* classes) {
    if (m_error || !classes) return false;
    // A frame is a picture of the whole display: refused (the map staying usable) when the
    // display is too large for one.
    if (DisplayArea() > kMaxPictureBytes) return false;
    if (!PrepareRecolor()) return false;
    const int64_t width = m_displayWidth;
    return RecolorRows(path, [&](int32_t row, const uint8_t* rowClasses) {
        std::copy_n(rowClasses, width, classes + (m_displayHeight - 1 - row) * width);
        return true;
    });
}

// The frame is built outside the lock and swapped in under it; Draw then shows it instead of
// m_classes until ShowOwnImage.
bool CMap::MakeBitmap(const uint8_t* classes) {
    if (m_error || !classes || !m_bitmapInfo) return false;
    if (m_displayWidth <= 0 || m_displayHeight <= 0) return Fail("empty display");
    DeviceBitmap image;
    try {
        image.width = m_displayWidth;
        image.height = m_displayHeight;
        image.planes = 1;
        image.bitCount = 8;
        image.palette.assign(m_bitmapInfo->palette.begin(), m_bitmapInfo->palette.end());
        // The width is a multiple of 4, so the class image is already a padded 8-bit DIB.
        image.bits.assign(classes, classes + DisplayArea());
    } catch (const std::bad_alloc&) {
        return Fail("no memory for the map image");
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_bitmap = std::move(image);
    return true;
}

bool CMap::LoadFrameBitmap(const std::string& path, std::span<uint8_t> bits) {
    if (m_error) return false;
    const auto count = static_cast<std::size_t>(DisplayArea());
    // bits must hold at least the display area; an empty display or a failed read gives false
    // without Fail.
    if (count == 0 || bits.size() < count || !ReadFramePixels(path, bits.data(), count)) {
        return false;
    }
    return MakeBitmap(bits.data());
}

// With the frame gone, ComposePart maps m_classes again.
void CMap::ShowOwnImage() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bitmap = DeviceBitmap();
}

// Callers hold m_lock. Example: x = -10, w = 100 on a display 50 wide give x0 = 0 and x1 = 50, a
// part 50 wide drawn at column 0.
bool CMap::ComposePart(int32_t x, int32_t y, int32_t w, int32_t h, DeviceBitmap& out) const {
    // Clipped to the display.
    const int32_t x0 = std::max(0, x);
    const int32_t y0 = std::max(0, y);
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(m_displayWidth, int64_t{x} + w));
    const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(m_displayHeight, int64_t{y} + h));
    if (x1 <= x0 || y1 <= y0 || !m_bitmapInfo) return false;
    out = DeviceBitmap();
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.planes = 1;
    out.bitCount = 8;
    out.palette.assign(m_bitmapInfo->palette.begin(), m_bitmapInfo->palette.end());
    out.bits.assign(static_cast<std::size_t>(out.ImageBytes()), 0);
    // The part is bottom-up: top row r goes to stored row height - 1 - r.
    const auto rowOut = [&out](int32_t r) {
        return out.bits.data() + static_cast<std::size_t>(out.height - 1 - r) * out.RowBytes();
    };
    if (!m_bitmap.IsEmpty()) {
        // A frame shown instead: already at the display size.
        if (m_bitmap.width != m_displayWidth || m_bitmap.height != m_displayHeight) return false;
        for (int32_t r = 0; r < out.height; ++r)
            std::memcpy(rowOut(r), m_bitmap.TopRow(y0 + r) + x0, static_cast<std::size_t>(out.width));
        return true;
    }
    // Nothing is drawn until ClassifyRaster has filled m_classes for the whole raster, which
    // m_classesOnly skips.
    if (m_classes.size() != static_cast<std::size_t>(m_pixels) * static_cast<std::size_t>(m_lines))
        return false;
    // Display pixel d shows raster pixel d x f (reduced) or d / f (enlarged).
    const int64_t f = std::max(1, m_zoomFactor);
    const bool reduced = m_zoomMode == 1;
    // Example: reduced f = 2 maps display column 10 to raster column 20; enlarged f = 3 maps it to
    // 3; both clamp to the last index.
    const auto source = [&](int64_t d, int32_t limit) {
        return static_cast<int32_t>(std::min<int64_t>(limit - 1, reduced ? d * f : d / f));
    };
    std::vector<int32_t> column(static_cast<std::size_t>(out.width));
    for (int32_t i = 0; i < out.width; ++i) column[i] = source(x0 + i, m_pixels);
    for (int32_t r = 0; r < out.height; ++r) {
        const uint8_t* in = m_classes.data() +
                            static_cast<std::size_t>(source(y0 + r, m_lines)) * m_pixels;
        uint8_t* dst = rowOut(r);
        for (int32_t i = 0; i < out.width; ++i) dst[i] = in[column[i]];
    }
    return true;
}

// Allocation failure or an empty clip draws nothing and is not an error.
void CMap::Draw(MapCanvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height) const {
    std::lock_guard<std::mutex> guard(m_lock);
    DeviceBitmap part;
    try {
        if (!ComposePart(x, y, width, height, part)) return;
    } catch (const std::bad_alloc&) {
        return;
    }
    canvas.DrawIndexedImage(std::max(0, x), std::max(0, y), part);
}

bool CMap::CopyBitmapTo(DeviceBitmap& target) const {
    std::lock_guard<std::mutex> guard(m_lock);
    // A picture of the whole display only, refused past kMaxPictureBytes; on any failure target is
    // emptied.
    if (DisplayArea() <= 0 || DisplayArea() > kMaxPictureBytes) return false;
    try {
        if (ComposePart(0, 0, m_displayWidth, m_displayHeight, target)) return true;
    } catch (const std::bad_alloc&) {
    }
    target = DeviceBitmap();
    return false;
}

// Only an 8-bit image of the current display size is accepted; it is copied before the lock is
// taken.
bool CMap::CopyBitmapFrom(const DeviceBitmap& source) {
    if (source.IsEmpty() || source.bitCount != 8 || source.width != m_displayWidth ||
        source.height != m_displayHeight) {
        return false;
    }
    DeviceBitmap copy;
    try {
        copy = source;
    } catch (const std::bad_alloc&) {
        return Fail("no memory to restore the map image");
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_bitmap = std::move(copy);
    return true;
}

// ---------------------------------------------------------------- cursor

void CMap::DisplayToCursor(MapPoint p) {
    // The cursor holds 1-based raster coordinates. Example at f = 4: reduced display point (10, 3)
    // gives (41, 13); enlarged it gives (3, 1).
    const int32_t f = std::max(1, m_zoomFactor);
    if (m_zoomMode == 1) {
        m_cursor = {p.x * f + 1, p.y * f + 1};
    } else {
        m_cursor = {p.x / f + 1, p.y / f + 1};
    }
}

MapPoint CMap::CursorToDisplay() const {
    const int32_t f = std::max(1, m_zoomFactor);
    if (m_zoomMode == 1) return {(m_cursor.x - 1) / f, (m_cursor.y - 1) / f};
    // Enlarged cursors map to the middle of their f × f block: (3, 1) at f = 4 gives (10, 2);
    // reduced (41, 13) gives back (10, 3).
    return {(m_cursor.x - 1) * f + f / 2, (m_cursor.y - 1) * f + f / 2};
}

void CMap::MoveCursor(int32_t dx, int32_t dy) {
    // Summed in 64 bits, so large steps cannot overflow before the clamp to 1..pixels and
    // 1..lines.
    const int64_t x = static_cast<int64_t>(m_cursor.x) + dx;
    const int64_t y = static_cast<int64_t>(m_cursor.y) + dy;
    m_cursor.x = static_cast<int32_t>(std::clamp<int64_t>(x, 1, std::max(1, m_pixels)));
    m_cursor.y = static_cast<int32_t>(std::clamp<int64_t>(y, 1, std::max(1, m_lines)));
}

bool CMap::IsInDisplay(int32_t x, int32_t y) const {
    return x <= m_displayWidth - 1 && y <= m_displayHeight - 1;
}

// grid is row-major, columns × rows: row 0 and column 0 get 1-based raster coordinates, the other
// cells the unscaled values around the cursor. Cells cut off at the raster edge keep their old
// contents, and centre gives the cursor's 1-based cell.
bool CMap::ReadNeighbourhood(std::span<double> grid, int32_t columns, int32_t rows,
                             MapPoint& centre) const {
    const int32_t size = ElementSize(m_dataType);
    if (size <= 0 || columns < 2 || rows < 2 || m_pixels < 1 || m_lines < 1 ||
        grid.size() < static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {
        return false;
    }
    const int32_t cx = m_cursor.x - 1;
    const int32_t cy = m_cursor.y - 1;
    const int32_t hx = (columns - 1) / 2;
    const int32_t hy = (rows - 1) / 2;
    // An even number of data cells cannot be centred: the extra one goes right (below).
    int32_t x0 = cx - hx + ((columns - 1) % 2 == 0 ? 1 : 0);
    int32_t x1 = cx + hx;
    int32_t y0 = cy - hy + ((rows - 1) % 2 == 0 ? 1 : 0);
    int32_t y1 = cy + hy;
    x0 = std::max(0, x0);
    x1 = std::min(m_pixels - 1, x1);
    y0 = std::max(0, y0);
    y1 = std::min(m_lines - 1, y1);
    centre = {cx - x0 + 1, cy - y0 + 1};
    const auto cell = [&](int32_t r, int32_t c) -> double& {
        return grid[static_cast<std::size_t>(r) * columns + c];
    };
    for (int32_t x = x0; x <= x1; ++x) cell(0, x - x0 + 1) = x + 1;
    for (int32_t y = y0; y <= y1; ++y) cell(y - y0 + 1, 0) = y + 1;
    // A window wholly outside the raster returns its coordinate headers only.
    if (x1 < x0 || y1 < y0) return true;

    // Only the window's span of each line is read, straight from the raster file.
    File file(std::fopen(m_strPath.c_str(), "rb"));
    if (!file) return false;
    std::vector<uint8_t> row;
    try {
        row.resize(static_cast<std::size_t>(x1 - x0 + 1) * size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t y = y0; y <= y1; ++y) {
        const int64_t offset =
            m_headerBytes + (static_cast<int64_t>(y) * m_pixels + x0) * size;
        if (fseeko(file.get(), offset, SEEK_SET) != 0 ||
            std::fread(row.data(), 1, row.size(), file.get()) != row.size()) {
            return false;
        }
        for (int32_t x = x0; x <= x1; ++x) {
            cell(y - y0 + 1, x - x0 + 1) =
                ValueOf(m_dataType, row.data() + static_cast<std::size_t>(x - x0) * size);
        }
    }
    return true;
}

// ---------------------------------------------------------------- classification

bool CMap::ComputeLabelWidths() {
    // Widths are the digit and sign counts of the smallest and largest keys, plus one for the
    // decimal point of float rasters. Example: key -12345 gives 6 + 1 = 7.
    if (m_hashTable.GetSortedCount() == 0) return false;
    const int32_t extra = (m_dataType == kFloat32 || m_dataType == kFloat64) ? 1 : 0;
    const auto width = [](MapKey key) { return static_cast<int32_t>(std::to_string(key).size()); };
    m_minLabelWidth = width(m_hashTable.GetSorted(0).key) + extra;
    m_maxLabelWidth = width(m_hashTable.GetSorted(m_hashTable.GetSortedCount() - 1).key) + extra;
    return true;
}

// A new interval starts at each key whose class differs from the key before it. Example: keys 1,
// 2, 5, 9 with classes 0, 0, 3, 3 give starts {1, 5} and classes {0, 3}. A class that recurs later
// starts another interval; at most 256 intervals are kept.
bool CMap::BuildIntervals() {
    const int32_t n = m_hashTable.GetSortedCount();
    if (!m_hashTable.IsBuilt() || n == 0) return false;
    m_intervalStart.fill(0);
    m_intervalClass.fill(0);
    m_intervalStart[0] = m_hashTable.GetSorted(0).key;
    m_intervalClass[0] = m_hashTable.GetSorted(0).colorClass;
    m_intervalCount = 1;
    for (int32_t k = 1; k < n && m_intervalCount < 256; ++k) {
        const HashEntry& e = m_hashTable.GetSorted(k);
        if (e.colorClass != m_hashTable.GetSorted(k - 1).colorClass) {
            m_intervalStart[m_intervalCount] = e.key;
            m_intervalClass[m_intervalCount] = e.colorClass;
            ++m_intervalCount;
        }
    }
    return true;
}

bool CMap::ReadColorFile(const std::string& path, bool palette, bool table) {
    // The error state is final: the colour file is neither read nor written any more.
    if (m_error || !m_bitmapInfo) return false;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return Fail("cannot open the colour file " + path);
    // The palette goes into a local array first, so a failure leaves the palette in memory
    // untouched.
    std::array<RgbQuad, kPaletteEntries> colors{};
    if (palette) {
        uint8_t bytes[kPaletteBytes];
        if (std::fread(bytes, 1, sizeof bytes, file.get()) != sizeof bytes) {
            return Fail("the colour file " + path + " is truncated");
        }
        UnpackPalette(bytes, colors);
    }
    // The table starts kPaletteBytes into the file, whether or not the palette was read.
    if (table && !m_hashTable.Read(file.get(), static_cast<long>(kPaletteBytes))) {
        return Fail("the value table of the colour file " + path + " is damaged or truncated");
    }
    // The palette is taken over only once the whole file has been read.
    if (palette) m_bitmapInfo->palette = colors;
    return true;
}

bool CMap::WriteColorFile(const std::string& path, bool palette, bool table) {
    if (m_error) return false;
    if (!m_bitmapInfo || path.empty()) return Fail("no colour file");
    // The palette opens the file; the table alone updates the block behind it in place.
    std::FILE* raw = std::fopen(path.c_str(), palette ? "wb" : "r+b");
    if (!raw && !palette) raw = std::fopen(path.c_str(), "wb");
    if (!raw) return Fail("cannot create the colour file " + path);
    bool ok = true;
    if (palette) {
        uint8_t bytes[kPaletteBytes];
        PackPalette(m_bitmapInfo->palette, bytes);
        ok = std::fwrite(bytes, 1, sizeof bytes, raw) == sizeof bytes;
    }
    if (ok && table) ok = m_hashTable.Write(raw, static_cast<long>(kPaletteBytes));
    // A failed close also counts, since buffered bytes are written only then.
    if (std::fclose(raw) != 0) ok = false;
    if (!ok) {
        std::error_code ec;
        // A partly written colour file is removed rather than left behind.
        std::filesystem::remove(path, ec);
        return Fail("cannot write the colour file " + path);
    }
    return true;
}

// Matches exact starts only; any other value gives class 0.
uint8_t CMap::ClassOfInterval(MapKey value) const {
    for (int32_t i = 0; i < m_intervalCount; ++i) {
        if (m_intervalStart[i] == value) return m_intervalClass[i];
    }
    return 0;
}

RgbQuad CMap::GetIntervalColor(MapKey value) const {
    return m_bitmapInfo ? m_bitmapInfo->palette[ClassOfInterval(value)] : RgbQuad{};
}

// ---------------------------------------------------------------- colour editing

bool CMap::Redraw() {
    // Drops any frame and reclassifies the raster with the current intervals.
    ShowOwnImage();
    return ClassifyRaster(m_strPath);
}

bool CMap::BeginColorEdit() {
    // Reads palette and table into memory; editing is refused for an empty display.
    if (DisplayArea() <= 0 || !ReadColorFile(m_strColorFile, true, true)) return false;
    m_colorEditing = true;
    return true;
}

bool CMap::EndColorEdit(bool keep) {
    bool ok = true;
    if (keep) {
        // Keeping writes palette and table, then drops the table; without keep nothing is written
        // or reset here.
        ok = WriteColorFile(m_strColorFile, true, true);
        m_colorsEdited = m_colorsEdited || ok;
        m_hashTable.Clear();
    }
    m_colorEditing = false;
    return ok;
}

bool CMap::SetIntervalColor(MapKey value, uint8_t red, uint8_t green, uint8_t blue) {
    if (!IsColorEditing() || !m_hashTable.IsBuilt()) return false;
    // Only the palette changes: the classes stay, the next drawing shows the colour.
    m_bitmapInfo->palette[ClassOfInterval(value)] = {blue, green, red, 0};
    return true;
}

bool CMap::SetPalette(const std::array<RgbQuad, kPaletteEntries>& palette) {
    if (!IsColorEditing() || !m_hashTable.IsBuilt()) return false;
    m_bitmapInfo->palette = palette;
    // The new palette is followed by a reclassification through Redraw.
    return Redraw();
}

// value must be a key in the table and not already a start; it becomes a start with the lowest
// unused class below ClassLimit, coloured black. Returns the new interval's position, or -1.
int32_t CMap::InsertInterval(MapKey value) {
    if (!IsColorEditing() || !m_hashTable.IsBuilt() || m_intervalCount >= ClassLimit() ||
        m_intervalCount < 1) {
        return -1;
    }
    const int32_t first = m_hashTable.IndexOf(value);
    if (first < 0) return -1;
    int32_t pos = m_intervalCount;
    // Example: starts {0, 100, 500}; 250 gives pos 2, and a value above 500 is appended.
    if (value <= m_intervalStart[m_intervalCount - 1]) {
        pos = 0;
        while (pos < m_intervalCount && m_intervalStart[pos] <= value) {
            if (m_intervalStart[pos] == value) return -1;
            ++pos;
        }
    }
    std::array<bool, 256> used{};
    for (int32_t i = 0; i < m_intervalCount; ++i) used[m_intervalClass[i]] = true;
    int32_t newClass = 0;
    while (newClass < ClassLimit() && used[newClass]) ++newClass;
    if (newClass == ClassLimit()) return -1;

    const int32_t n = m_hashTable.GetSortedCount();
    // Keys from value up to the next start take the new class; an appended start claims the rest
    // of the table.
    for (int32_t k = first; k < n; ++k) {
        HashEntry& e = m_hashTable.GetSorted(k);
        if (pos < m_intervalCount && e.key >= m_intervalStart[pos]) break;
        e.colorClass = static_cast<uint8_t>(newClass);
    }
    for (int32_t i = m_intervalCount; i > pos; --i) {
        m_intervalStart[i] = m_intervalStart[i - 1];
        m_intervalClass[i] = m_intervalClass[i - 1];
    }
    m_intervalStart[pos] = value;
    m_intervalClass[pos] = static_cast<uint8_t>(newClass);
    ++m_intervalCount;
    m_bitmapInfo->palette[newClass] = RgbQuad{0, 0, 0, 0};
    return Redraw() ? pos : -1;
}

int32_t CMap::DeleteInterval(MapKey value) {
    if (!IsColorEditing() || !m_hashTable.IsBuilt()) return -1;
    const int32_t first = m_hashTable.IndexOf(value);
    if (first < 0) return -1;
    int32_t pos = -1;
    for (int32_t i = 0; i < m_intervalCount; ++i) {
        if (m_intervalStart[i] == value) {
            pos = i;
            break;
        }
    }
    // The first interval cannot be deleted, since the keys below every start need a class.
    if (pos <= 0) return -1;
    const uint8_t merged = m_intervalClass[pos - 1];
    const int32_t n = m_hashTable.GetSortedCount();
    // Keys from the deleted start up to the next start join the interval before it.
    for (int32_t k = first; k < n; ++k) {
        HashEntry& e = m_hashTable.GetSorted(k);
        if (pos + 1 < m_intervalCount && e.key >= m_intervalStart[pos + 1]) break;
        e.colorClass = merged;
    }
    for (int32_t i = pos; i + 1 < m_intervalCount; ++i) {
        m_intervalStart[i] = m_intervalStart[i + 1];
        m_intervalClass[i] = m_intervalClass[i + 1];
    }
    --m_intervalCount;
    m_intervalStart[m_intervalCount] = 0;
    m_intervalClass[m_intervalCount] = 0;
    if (!Redraw()) return -1;
    // Returns the position of the interval that follows: deleting 500 from {0, 100, 500} returns
    // 1.
    return pos < m_intervalCount ? pos : pos - 1;
}

bool CMap::SetClassCount(int32_t& n) {
    if (n < 1 || n > ClassLimit() || n == m_intervalCount || !IsColorEditing() ||
        !m_hashTable.IsBuilt()) {
        return false;
    }
    // Classes are reassigned to n over the table, then intervals rebuilt and the raster
    // reclassified.
    return m_hashTable.AssignClasses(n) && BuildIntervals() && Redraw();
}

bool CMap::ResetColors() {
    if (!IsColorEditing()) return false;
    // Rereads palette and table from the colour file, dropping edits made since it was last
    // written.
    return ReadColorFile(m_strColorFile, true, true) && BuildIntervals() && Redraw();
}

}  // namespace ostrel
