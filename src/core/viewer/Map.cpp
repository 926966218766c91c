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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int64_t FileSize(std::FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    return static_cast<int64_t>(ftello(f));
}

// A scaled value beyond the int32 range as a key: the product in double, rounded ties to
// even in 64 bits. NaN is the lowest key; products beyond +-2^62 are held there, in order.
MapKey WideKey(double product) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    if (std::isnan(product)) return std::numeric_limits<MapKey>::min();
    if (product >= kLimit) return static_cast<MapKey>(kLimit);
    if (product <= -kLimit) return -static_cast<MapKey>(kLimit);
    return static_cast<MapKey>(std::nearbyint(product));
}

// One element at `p` (little-endian) as the key the classification uses. Scaled floats
// whose product lies in the int32 range keep the single-precision rounding they always had;
// a larger product (a fill such as -999 at 8 decimals) gets its own key from WideKey
// instead of collapsing onto one shared key.
template <int Type>
inline MapKey ElementKey(const uint8_t* p, int32_t factor10) {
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
        const float product = static_cast<float>(factor10) * v;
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
        const float narrowed = static_cast<float>(product);
        if (std::fabs(narrowed) < 2147483648.0f) return RoundToInt(narrowed);
        return WideKey(product);
    }
}

// Element as the data window shows it: no decimal scaling.
template <int Type>
inline double ElementValue(const uint8_t* p) {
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
    for (int32_t i = 0; i < count; ++i, src += stride) dst[i] = ElementKey<Type>(src, factor10);
}

using ConvertFn = void (*)(const uint8_t*, int64_t, int32_t, MapKey*, int32_t);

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
    return static_cast<int32_t>((static_cast<int64_t>(a) + b - 1) / b);
}

}  // namespace

int32_t RoundToInt(float value) {
    // Adding and removing 1.5 x 2^23 rounds to an integer, ties to even, in float arithmetic
    // for |value| < 2^22 (the common case, without a library call).
    if (std::fabs(value) < 4194304.0f) {
        const float magic = 12582912.0f;
        return static_cast<int32_t>((value + magic) - magic);
    }
    if (value >= -2147483648.0f && value < 2147483648.0f) {
        return static_cast<int32_t>(std::nearbyint(value));
    }
    return std::numeric_limits<int32_t>::min();
}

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
    const auto byte = [](float c) {
        const float scaled = c * 255.0f;
        return static_cast<uint8_t>(static_cast<int32_t>(scaled));
    };
    return {byte(b), byte(g), byte(r), 0};
}

CMap::CMap() {
    try {
        m_bitmapInfo = std::make_unique<BitmapInfo>();
    } catch (const std::bad_alloc&) {
        Fail("no memory for the bitmap header");
    }
}

CMap::~CMap() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bitmap = DeviceBitmap();
    }
    m_hashTable.Clear();
    m_classBuffer.reset();
    DeleteColorFile(m_strColorFile);
}

bool CMap::Fail(const std::string& reason) {
    std::lock_guard<std::mutex> guard(m_reasonLock);
    if (!m_error) m_errorReason = reason;
    m_error = true;
    return false;
}

std::string CMap::GetErrorReason() const {
    std::lock_guard<std::mutex> guard(m_reasonLock);
    return m_errorReason;
}

void CMap::SetAvailableSize(int32_t height, int32_t width) {
    m_availHeight = height;
    m_availWidth = width;
}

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

int32_t CMap::GetFactor10() const {
    // Ten to the power of the precision, in double and truncated (exact up to 10^22).
    double f = 1.0;
    for (int32_t i = 0; i < std::clamp(m_decimals, 0, kDecimalsLimit); ++i) f *= 10.0;
    return static_cast<int32_t>(f);
}

double CMap::KeyValue(MapKey key) const {
    return static_cast<double>(key) / GetFactor10();
}

std::string CMap::FormatKey(MapKey key) const { return FormatValue(KeyValue(key), m_decimals); }

std::string CMap::FormatValue(double value, int32_t decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// ---------------------------------------------------------------- zoom

void CMap::UpdateDisplaySize() {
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
    // An image beyond what a bitmap header can describe (2^31 bytes) cannot be shown:
    // the size becomes 0 and loading it fails.
    if (w < 0 || h < 0 || w * h > std::numeric_limits<int32_t>::max()) w = h = 0;
    m_displayWidth = static_cast<int32_t>(w);
    m_displayHeight = static_cast<int32_t>(h);
}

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

std::string CMap::ZoomInRefusal() const {
    const int64_t f = m_zoomFactor;
    // At 100 % a reduced map goes on to x2: the enlargement limit applies.
    const int64_t next = m_zoomMode == 1 ? (f == 1 ? 2 : 0) : f + 1;
    if (next > 0 && (m_pixels * next > kMaxDisplaySide || m_lines * next > kMaxDisplaySide))
        return "Can not zoom in further. Map would be too large.";
    return {};
}

std::string CMap::ZoomOutRefusal() const {
    const int64_t f = m_zoomFactor;
    if (m_zoomMode == 1) {
        const int64_t limit = std::min(m_lines, m_pixels) / 2;
        // The next reduction must still leave an image at least 4 pixels wide.
        const int64_t nextWidth = 4 * (m_pixels / (4 * (f + 1)));
        if (f >= limit || nextWidth < 4 || m_lines / (f + 1) < 1)
            return "Can not zoom out further. Map would be too small.";
    } else if (f == 1) {
        return "Can not zoom out further. Already at 100%.";
    }
    return {};
}

bool CMap::ZoomIn() {
    if (m_zoomMode == 1 && m_zoomFactor <= 1) {
        m_zoomMode = -1;
        m_zoomFactor = 2;
    } else if (m_zoomMode == 1) {
        m_zoomFactor = std::max(1, m_zoomFactor - 1);
    } else {
        m_zoomFactor = m_zoomFactor < std::numeric_limits<int32_t>::max() ? m_zoomFactor + 1
                                                                           : m_zoomFactor;
    }
    UpdateDisplaySize();
    return Load(m_strPath, false);
}

bool CMap::ZoomOut() {
    if (m_zoomMode == -1) {
        m_zoomFactor = std::max(1, m_zoomFactor - 1);
    } else {
        // A raster of one line or pixel would give a limit of 0: stay at 1.
        const int32_t limit = std::max(1, std::min(m_pixels, m_lines) / 2);
        m_zoomFactor = std::min(m_zoomFactor + 1, limit);
    }
    UpdateDisplaySize();
    return Load(m_strPath, false);
}

bool CMap::IncreaseDecimals() {
    if ((m_dataType != kFloat32 && m_dataType != kFloat64) || m_decimals == kMaxDecimals ||
        m_decimals >= kDecimalsLimit) {
        return false;
    }
    ++m_decimals;
    return Load(m_strPath, false);
}

bool CMap::DecreaseDecimals() {
    if ((m_dataType != kFloat32 && m_dataType != kFloat64) || m_decimals <= 0) return false;
    --m_decimals;
    return Load(m_strPath, false);
}

// ---------------------------------------------------------------- loading

void CMap::SetDefaultHeaderAndPalette() {
    BitmapInfoHeader& h = m_bitmapInfo->header;
    h = BitmapInfoHeader();
    h.width = m_displayWidth;
    h.height = m_displayHeight;
    for (int32_t i = 0; i < 256; ++i) m_bitmapInfo->palette[i] = RainbowColor(i, 256);
}

std::optional<MapKey> CMap::NoDataKey() const {
    if (!m_noDataBackground || !m_noData) return std::nullopt;
    const double fill = *m_noData;
    // The fill is written as an element of the raster's type and converted as the raster's
    // elements are, so that it gets exactly the key its pixels get.
    uint8_t element[8] = {};
    const auto putLe = [&element](uint64_t bits, int bytes) {
        for (int i = 0; i < bytes; ++i) element[i] = static_cast<uint8_t>(bits >> (8 * i));
    };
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
            putLe(static_cast<uint16_t>(static_cast<int16_t>(fill)), 2);
            break;
        case kInt32:
            if (!holds(-2147483648.0, 2147483647.0)) return std::nullopt;
            putLe(static_cast<uint32_t>(static_cast<int32_t>(fill)), 4);
            break;
        case kFloat32:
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
    convert(element, 0, 1, &key, GetFactor10());
    return key;
}

bool CMap::Serialize(bool storing) {
    if (m_error) return false;
    if (!storing) return Load(m_strPath, true);
    // Saving rewrites the colour file with the palette in memory and the classification.
    // Outside colour editing the value table is not in memory (it lives in the colour file):
    // it is read back for the write, so the save never leaves an empty table behind.
    const bool borrowed = !m_hashTable.IsBuilt();
    if (borrowed && !ReadColorFile(m_strColorFile, false, true)) return false;
    const bool ok = WriteColorFile(m_strColorFile, true, true);
    if (borrowed) m_hashTable.Clear();
    return ok;
}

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
    if (fillKey) m_bitmapInfo->palette[kBackgroundClass] = m_background;
    const MapKey* skip = fillKey ? &*fillKey : nullptr;
    int32_t classLimit = ClassLimit();

    std::vector<MapKey> values;
    std::vector<uint8_t> classes;
    try {
        values.resize(static_cast<std::size_t>(DisplayArea()));
        classes.resize(static_cast<std::size_t>(DisplayArea()));
    } catch (const std::bad_alloc&) {
        return Fail("no memory for a display of " + std::to_string(m_displayWidth) + " x " +
                    std::to_string(m_displayHeight) + " pixels");
    }
    const bool ok =
        ReadRaster(path, values.data()) &&
        (m_hashTable.Build(m_dataType == kUInt8 ? 8 : 16, values.data(), m_displayHeight,
                           m_displayWidth, skip) ||
         Fail(skip && std::all_of(values.begin(), values.end(),
                                  [fill = *skip](MapKey v) { return v == fill; })
                  ? "every pixel shown holds the no-data value " +
                        FormatValue(*m_noData, m_decimals)
                  : "could not build the value table")) &&
        (m_hashTable.AssignClasses(classLimit) || Fail("could not assign colour classes")) &&
        (m_hashTable.MapValues(values.data(), m_displayHeight, m_displayWidth, classes.data(),
                               skip, kBackgroundClass) ||
         Fail("could not classify the values")) &&
        MakeBitmap(classes.data()) && (ComputeLabelWidths() || Fail("no values")) &&
        (BuildIntervals() || Fail("no values")) && WriteColorFile(m_strColorFile, true, true);
    m_hashTable.Clear();
    return ok && !m_error;
}

bool CMap::ReadRaster(const std::string& path, MapKey* values) {
    if (m_error) return false;
    const int32_t size = ElementSize(m_dataType);
    const ConvertFn convert = ConverterFor(m_dataType);
    if (size <= 0 || !convert) {
        return Fail("unknown element type code " + std::to_string(m_dataType));
    }
    if (!values || !HasValidStructure() || m_displayWidth <= 0 || m_displayHeight <= 0) {
        return Fail("invalid raster structure");
    }
    const int64_t rowBytes = static_cast<int64_t>(m_pixels) * size;
    const int64_t total = rowBytes * m_lines;
    const int64_t chunkRows = total <= kChunkBytes ? m_lines : std::max<int64_t>(1, kChunkBytes / rowBytes);

    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return Fail("cannot open " + path);
    // The whole raster must be there: a short file is refused before anything is read.
    const int64_t fileSize = FileSize(file.get());
    if (fileSize < m_headerBytes + total) {
        return Fail(path + " is " + std::to_string(fileSize) + " bytes, shorter than the " +
                    std::to_string(m_headerBytes + total) + " bytes of " +
                    std::to_string(m_lines) + " lines x " + std::to_string(m_pixels) +
                    " pixels");
    }
    const int32_t factor10 = GetFactor10();
    const int32_t f = std::max(1, m_zoomFactor);
    const int64_t width = m_displayWidth;
    const auto outRow = [&](int64_t k) { return values + (m_displayHeight - 1 - k) * width; };

    try {
        if (m_zoomMode == 1 && f > 1) {
            // Reduced: only every f-th line is needed, and only every f-th element of it.
            std::vector<uint8_t> row(static_cast<std::size_t>(rowBytes));
            for (int64_t k = 0; k < m_displayHeight; ++k) {
                const int64_t source = k * f;
                if (fseeko(file.get(), m_headerBytes + source * rowBytes, SEEK_SET) != 0 ||
                    std::fread(row.data(), 1, row.size(), file.get()) != row.size()) {
                    return Fail("short read in " + path + " at line " + std::to_string(source + 1));
                }
                convert(row.data(), static_cast<int64_t>(f) * size, m_displayWidth, outRow(k),
                        factor10);
            }
            return true;
        }
        std::vector<uint8_t> chunk(static_cast<std::size_t>(chunkRows * rowBytes));
        std::vector<MapKey> sourceRow(m_zoomMode == 1 ? 0 : static_cast<std::size_t>(m_pixels));
        int64_t k = 0;  // next output row from the top
        for (int64_t first = 0; first < m_lines && k < m_displayHeight; first += chunkRows) {
            const int64_t rows = std::min(chunkRows, m_lines - first);
            const auto bytes = static_cast<std::size_t>(rows * rowBytes);
            if (fseeko(file.get(), m_headerBytes + first * rowBytes, SEEK_SET) != 0 ||
                std::fread(chunk.data(), 1, bytes, file.get()) != bytes) {
                return Fail("short read in " + path + " at line " + std::to_string(first + 1));
            }
            for (int64_t r = 0; r < rows && k < m_displayHeight; ++r) {
                const uint8_t* src = chunk.data() + r * rowBytes;
                if (m_zoomMode == 1) {
                    convert(src, size, m_displayWidth, outRow(k), factor10);
                    ++k;
                    continue;
                }
                // Enlarged: each value f times side by side, the row repeated f times.
                convert(src, size, m_pixels, sourceRow.data(), factor10);
                MapKey* dst = outRow(k);
                int64_t x = 0;
                for (int32_t i = 0; i < m_pixels && x < width; ++i) {
                    for (int32_t j = 0; j < f && x < width; ++j) dst[x++] = sourceRow[i];
                }
                for (int32_t j = 1; j < f && k + j < m_displayHeight; ++j) {
                    std::memcpy(outRow(k + j), dst, static_cast<std::size_t>(width) * sizeof(MapKey));
                }
                k += f;
            }
        }
    } catch (const std::bad_alloc&) {
        return Fail("no memory to read " + path);
    }
    return true;
}

bool CMap::Recolor(const std::string& path, uint8_t* classes) {
    if (m_error || !classes) return false;
    if (!m_hashTable.IsBuilt() && !ReadColorFile(m_strColorFile, false, true)) return false;
    std::vector<MapKey> values;
    try {
        values.resize(static_cast<std::size_t>(DisplayArea()));
    } catch (const std::bad_alloc&) {
        return Fail("no memory to recolour the map");
    }
    if (!ReadRaster(path, values.data())) return false;
    const std::optional<MapKey> fillKey = NoDataKey();
    if (!m_hashTable.MapValues(values.data(), m_displayHeight, m_displayWidth, classes,
                               fillKey ? &*fillKey : nullptr, kBackgroundClass)) {
        return Fail("could not classify the values");
    }
    return true;
}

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
    if (count == 0 || bits.size() < count || !ReadFramePixels(path, bits.data(), count)) {
        return false;
    }
    return MakeBitmap(bits.data());
}

void CMap::Draw(MapCanvas& canvas) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bitmap.IsEmpty()) canvas.DrawIndexedImage(0, 0, m_bitmap);
}

bool CMap::CopyBitmapTo(DeviceBitmap& target) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bitmap.IsEmpty()) return false;
    try {
        target = m_bitmap;
    } catch (const std::bad_alloc&) {
        target = DeviceBitmap();
        const_cast<CMap*>(this)->m_error = true;
        return false;
    }
    return true;
}

bool CMap::CopyBitmapFrom(const DeviceBitmap& source) {
    if (source.IsEmpty()) return false;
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
    return {(m_cursor.x - 1) * f + f / 2, (m_cursor.y - 1) * f + f / 2};
}

void CMap::MoveCursor(int32_t dx, int32_t dy) {
    const int64_t x = static_cast<int64_t>(m_cursor.x) + dx;
    const int64_t y = static_cast<int64_t>(m_cursor.y) + dy;
    m_cursor.x = static_cast<int32_t>(std::clamp<int64_t>(x, 1, std::max(1, m_pixels)));
    m_cursor.y = static_cast<int32_t>(std::clamp<int64_t>(y, 1, std::max(1, m_lines)));
}

bool CMap::IsInDisplay(int32_t x, int32_t y) const {
    return x <= m_displayWidth - 1 && y <= m_displayHeight - 1;
}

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
    if (x1 < x0 || y1 < y0) return true;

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
    if (m_hashTable.GetSortedCount() == 0) return false;
    const int32_t extra = (m_dataType == kFloat32 || m_dataType == kFloat64) ? 1 : 0;
    const auto width = [](MapKey key) { return static_cast<int32_t>(std::to_string(key).size()); };
    m_minLabelWidth = width(m_hashTable.GetSorted(0).key) + extra;
    m_maxLabelWidth = width(m_hashTable.GetSorted(m_hashTable.GetSortedCount() - 1).key) + extra;
    return true;
}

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
    std::array<RgbQuad, kPaletteEntries> colors{};
    if (palette) {
        uint8_t bytes[kPaletteBytes];
        if (std::fread(bytes, 1, sizeof bytes, file.get()) != sizeof bytes) {
            return Fail("the colour file " + path + " is truncated");
        }
        UnpackPalette(bytes, colors);
    }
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
    if (std::fclose(raw) != 0) ok = false;
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return Fail("cannot write the colour file " + path);
    }
    return true;
}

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
    return Recolor(m_strPath, m_classBuffer.get()) && MakeBitmap(m_classBuffer.get());
}

bool CMap::BeginColorEdit() {
    if (!ReadColorFile(m_strColorFile, true, true)) return false;
    const int64_t area = DisplayArea();
    if (area <= 0) return false;
    try {
        m_classBuffer = std::make_unique<uint8_t[]>(static_cast<std::size_t>(area));
    } catch (const std::bad_alloc&) {
        return Fail("no memory for colour editing");
    }
    return true;
}

bool CMap::EndColorEdit(bool keep) {
    bool ok = true;
    if (keep) {
        ok = WriteColorFile(m_strColorFile, true, true);
        m_hashTable.Clear();
    }
    m_classBuffer.reset();
    return ok;
}

bool CMap::SetIntervalColor(MapKey value, uint8_t red, uint8_t green, uint8_t blue) {
    if (!IsColorEditing() || !m_hashTable.IsBuilt()) return false;
    m_bitmapInfo->palette[ClassOfInterval(value)] = {blue, green, red, 0};
    return Redraw();
}

bool CMap::SetPalette(const std::array<RgbQuad, kPaletteEntries>& palette) {
    if (!IsColorEditing() || !m_hashTable.IsBuilt()) return false;
    m_bitmapInfo->palette = palette;
    return Redraw();
}

int32_t CMap::InsertInterval(MapKey value) {
    if (!IsColorEditing() || !m_hashTable.IsBuilt() || m_intervalCount >= ClassLimit() ||
        m_intervalCount < 1) {
        return -1;
    }
    const int32_t first = m_hashTable.IndexOf(value);
    if (first < 0) return -1;
    int32_t pos = m_intervalCount;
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
    if (pos <= 0) return -1;
    const uint8_t merged = m_intervalClass[pos - 1];
    const int32_t n = m_hashTable.GetSortedCount();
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
    return pos < m_intervalCount ? pos : pos - 1;
}

bool CMap::SetClassCount(int32_t& n) {
    if (n < 1 || n > ClassLimit() || n == m_intervalCount || !IsColorEditing() ||
        !m_hashTable.IsBuilt()) {
        return false;
    }
    return m_hashTable.AssignClasses(n) && Redraw() && BuildIntervals();
}

bool CMap::ResetColors() {
    if (!IsColorEditing()) return false;
    return ReadColorFile(m_strColorFile, true, true) && Redraw() && BuildIntervals();
}

}  // namespace ostrel
