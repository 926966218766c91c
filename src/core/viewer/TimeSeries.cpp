#include "viewer/TimeSeries.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/RasterConventions.h"
#include "jobs/JobClosing.h"
#include "project/TargetFile.h"

namespace ostrel {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One element of a raster row widened to double (integers keep their sign rules).
double ElementAsDouble(const uint8_t* p, int typeCode) {
    switch (typeCode) {
        case kUInt8: return *p;
        case kUInt16: { uint16_t v; std::memcpy(&v, p, 2); return v; }
        case kInt16: { int16_t v; std::memcpy(&v, p, 2); return v; }
        case kInt32: { int32_t v; std::memcpy(&v, p, 4); return v; }
        case kFloat32: { float v; std::memcpy(&v, p, 4); return v; }
        case kFloat64: { double v; std::memcpy(&v, p, 8); return v; }
        default: return 0.0;
    }
}

// A mask element as an int32: integers widened, floats truncated toward zero.
int32_t ElementAsMask(const uint8_t* p, int typeCode) {
    const double v = ElementAsDouble(p, typeCode);
    if (typeCode == kFloat32 || typeCode == kFloat64) {
        if (!(std::fabs(v) < 2147483648.0)) return 0;
        return static_cast<int32_t>(std::trunc(v));
    }
    return static_cast<int32_t>(v);
}

// Opens a raster for reading after checking that it holds exactly lines x pixels elements.
// Returns null and sets `reason` otherwise.
File OpenRaster(const std::string& path, int64_t lines, int64_t pixels, int elementSize,
                std::string& reason) {
    if (!IsValidRasterFile(path, lines, pixels, elementSize)) {
        reason = path + " is missing or is not " + std::to_string(lines) + " x " +
                 std::to_string(pixels) + " elements of " + std::to_string(elementSize) +
                 " bytes";
        return nullptr;
    }
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) reason = "cannot open " + path;
    return file;
}

// Reads exactly `bytes` at `offset` of a descriptor (pread: no shared file position, so
// threads may read the same file at once).
bool ReadAt(int fd, int64_t offset, void* buffer, std::size_t bytes) {
    auto* to = static_cast<uint8_t*>(buffer);
    while (bytes > 0) {
        const ssize_t n = ::pread(fd, to, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        to += n;
        offset += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// Which pixels of the region count (mask not outside, land cover not 0): one bit per pixel,
// each line starting on a 64-bit word. The mask and land cover are the same every day, so
// they are read once instead of once a day; the bits take 1/8 byte per pixel.
struct ActivePixels {
    std::vector<uint64_t> bits;
    std::size_t wordsPerLine = 0;
    int64_t count = 0;
    const uint64_t* Line(int32_t y) const { return bits.data() + y * wordsPerLine; }
};

// The sums of N region lines (`rows`, `rowBytes` apart, from region line `firstLine`), each
// line summed from its first pixel to its last exactly as one loop over that line alone
// would: a skipped pixel adds +0.0, which leaves a sum (never -0.0) as it was. The N lines are
// summed side by side, so that N independent chains of additions keep the processor busy
// instead of one waiting for each addition before it; a run of 64 pixels active on every
// line needs no test per pixel.
template <typename T, int N>
void SumLineGroup(const uint8_t* rows, std::size_t rowBytes, const ActivePixels& active,
                  int32_t firstLine, int32_t width, double* sums) {
    double sum[N] = {};
    const uint64_t* bits[N];
    for (int k = 0; k < N; ++k) bits[k] = active.Line(firstLine + k);
    auto value = [&](int k, int32_t i) {
        T v;
        std::memcpy(&v, rows + k * rowBytes + static_cast<std::size_t>(i) * sizeof(T), sizeof(T));
        return static_cast<double>(v);
    };
    for (int32_t from = 0; from < width; from += 64) {
        const int32_t to = std::min(width, from + 64);
        const uint64_t all = to - from == 64 ? ~uint64_t{0} : (uint64_t{1} << (to - from)) - 1;
        bool full = true;
        for (int k = 0; k < N; ++k) full = full && bits[k][from >> 6] == all;
        if (full) {
            for (int32_t i = from; i < to; ++i)
                for (int k = 0; k < N; ++k) sum[k] += value(k, i);
        } else {
            for (int32_t i = from; i < to; ++i)
                for (int k = 0; k < N; ++k)
                    sum[k] += (bits[k][from >> 6] >> (i - from)) & 1u ? value(k, i) : 0.0;
        }
    }
    for (int k = 0; k < N; ++k) sums[k] = sum[k];
}

// The sums of `lines` consecutive region lines, eight at a time.
template <typename T>
void SumLines(const uint8_t* rows, std::size_t rowBytes, const ActivePixels& active,
              int32_t firstLine, int32_t lines, int32_t width, double* sums) {
    int32_t k = 0;
    for (; k + 8 <= lines; k += 8)
        SumLineGroup<T, 8>(rows + k * rowBytes, rowBytes, active, firstLine + k, width, sums + k);
    for (; k < lines; ++k)
        SumLineGroup<T, 1>(rows + k * rowBytes, rowBytes, active, firstLine + k, width, sums + k);
}

using SumLinesFunction = void (*)(const uint8_t*, std::size_t, const ActivePixels&, int32_t,
                                  int32_t, int32_t, double*);

SumLinesFunction SumLinesOf(int typeCode) {
    switch (typeCode) {
        case kUInt8: return SumLines<uint8_t>;
        case kUInt16: return SumLines<uint16_t>;
        case kInt16: return SumLines<int16_t>;
        case kInt32: return SumLines<int32_t>;
        case kFloat32: return SumLines<float>;
        case kFloat64: return SumLines<double>;
        default: return nullptr;
    }
}

// What became of one day.
struct DayOutcome {
    enum { kNotDone, kNoFile, kAveraged, kFailed } state = kNotDone;
    float average = 0.0f;
    std::string reason;
};

class Averager {
public:
    Averager(Job& job, CurvePointsParameters& p) : m_job(job), m_p(p) {}

    bool Run();

private:
    bool ReadActivePixels();
    // Takes days in ascending order until none is left; `reporter` is the job's own thread,
    // the only one that talks to the job.
    void Work(bool reporter);
    void AverageDay(int32_t dayNumber, std::vector<uint8_t>& rows, std::vector<double>& sums,
                    bool reporter, DayOutcome& outcome);

    Job& m_job;
    CurvePointsParameters& m_p;
    std::vector<uint8_t> m_mask, m_cover;
    File m_maskFile, m_coverFile;
    int m_dataSize = 0;
    int m_maskSize = 0;
    SumLinesFunction m_sumLines = nullptr;
    ActivePixels m_active;
    std::vector<DayOutcome> m_days;
    std::atomic<int32_t> m_nextDay{0};
    std::atomic<int32_t> m_firstFailedDay{INT32_MAX};  // days after it need no work
};

bool Averager::Run() {
    const ProjectSettings& s = m_job.settings;
    m_dataSize = ElementSize(m_p.m_nSeriesType);
    m_maskSize = ElementSize(m_p.m_nMaskType);
    m_sumLines = SumLinesOf(m_p.m_nSeriesType);
    if (m_dataSize <= 0 || m_maskSize <= 0 || !m_sumLines) {
        m_job.Fail("unknown element type code of the output or of the mask");
        return false;
    }
    if (s.lines < 1 || m_p.m_nSeriesPixels < 1 || m_p.m_nX0 < 0 || m_p.m_nY0 < 0 ||
        m_p.m_nX1 < m_p.m_nX0 || m_p.m_nY1 < m_p.m_nY0 || m_p.m_nX1 >= m_p.m_nSeriesPixels ||
        m_p.m_nY1 >= s.lines) {
        m_job.Fail("the region lies outside the grid");
        return false;
    }
    if (m_p.m_nLastDay < m_p.m_nFirstDay || m_p.m_nLastDay - m_p.m_nFirstDay + 1 > kMaxSeriesDays) {
        m_job.Fail("the day range " + std::to_string(m_p.m_nFirstDay) + " ... " +
                   std::to_string(m_p.m_nLastDay) + " is empty or longer than " +
                   std::to_string(kMaxSeriesDays) + " days");
        return false;
    }
    const std::size_t width = static_cast<std::size_t>(m_p.m_nX1 - m_p.m_nX0 + 1);
    const std::size_t rows = static_cast<std::size_t>(m_p.m_nY1 - m_p.m_nY0 + 1);
    try {
        m_mask.resize(width * m_maskSize);
        m_cover.resize(width);
        m_active.wordsPerLine = (width + 63) / 64;
        m_active.bits.assign(m_active.wordsPerLine * rows, 0);
    } catch (const std::bad_alloc&) {
        m_job.Fail("no memory for a row of the region");
        return false;
    }
    std::string reason;
    m_maskFile = OpenRaster(m_p.m_szMaskPath, s.lines, m_p.m_nSeriesPixels, m_maskSize, reason);
    if (!m_maskFile) {
        m_job.Fail("watershed mask: " + reason);
        return false;
    }
    if (!m_p.m_szLandCoverPath.empty()) {
        m_coverFile = OpenRaster(m_p.m_szLandCoverPath, s.lines, m_p.m_nSeriesPixels, 1, reason);
        if (!m_coverFile) {
            m_job.Fail("land cover: " + reason);
            return false;
        }
    }
    if (!ReadActivePixels()) return false;

    // Days go to the job's thread and to helpers (one per further core, eight threads at most:
    // more only queue for the page cache): each day is summed whole by one thread, line by
    // line, so the averages are those of one thread.
    const int32_t count = m_p.m_nLastDay - m_p.m_nFirstDay + 1;
    m_days.assign(static_cast<std::size_t>(count), DayOutcome{});
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const int32_t helpers = std::min<int32_t>(static_cast<int32_t>(cores) - 1, count - 1);
    std::vector<std::thread> threads;
    // What a helper throws (no memory for a path) is thrown again on the job's thread.
    std::vector<std::exception_ptr> thrown(static_cast<std::size_t>(std::max(helpers, 0)));
    try {
        for (int32_t h = 0; h < helpers; ++h)
            threads.emplace_back([this, &error = thrown[static_cast<std::size_t>(h)]] {
                try {
                    Work(false);
                } catch (...) {
                    m_firstFailedDay.store(-1);
                    error = std::current_exception();
                }
            });
    } catch (const std::system_error&) {
        // Fewer helpers: the job's thread takes their days.
    }
    try {
        Work(true);
    } catch (...) {
        m_firstFailedDay.store(-1);
        for (std::thread& t : threads) t.join();
        throw;
    }
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : thrown)
        if (e) std::rethrow_exception(e);

    auto& result = m_p.m_fSeries;
    result.clear();
    for (int32_t i = 0; i < count; ++i) {
        const DayOutcome& day = m_days[static_cast<std::size_t>(i)];
        if (day.state == DayOutcome::kFailed) {
            m_job.Fail(day.reason);
            return false;
        }
        if (day.state == DayOutcome::kAveraged) result.push_back({m_p.m_nFirstDay + i, day.average});
        if (day.state == DayOutcome::kNotDone) break;  // stopped by the user
    }
    if (!m_job.ShouldContinue()) {
        m_job.Fail("stopped by the user");
        return false;
    }
    if (result.empty()) {
        m_job.Fail("no day of " + std::to_string(m_p.m_nFirstDay) + " ... " +
                   std::to_string(m_p.m_nLastDay) + " has a file " +
                   FileNameOfPath(BuildNumberedPath(m_p.m_szSeriesTemplate, m_p.m_nFirstDay)));
        return false;
    }
    return true;
}

bool Averager::ReadActivePixels() {
    const int64_t pixels = m_p.m_nSeriesPixels;
    const int32_t width = m_p.m_nX1 - m_p.m_nX0 + 1;
    const bool byteMask = m_p.m_nMaskType == kUInt8;
    for (int32_t y = m_p.m_nY0; y <= m_p.m_nY1; ++y) {
        const int64_t element = static_cast<int64_t>(y) * pixels + m_p.m_nX0;
        if (!ReadAt(fileno(m_maskFile.get()), element * m_maskSize, m_mask.data(), m_mask.size()) ||
            (m_coverFile &&
             !ReadAt(fileno(m_coverFile.get()), element, m_cover.data(), m_cover.size()))) {
            m_job.Fail("short read at line " + std::to_string(y + 1) + " of the watershed mask "
                       "or the land cover");
            return false;
        }
        uint64_t* bits = m_active.bits.data() + (y - m_p.m_nY0) * m_active.wordsPerLine;
        for (int32_t i = 0; i < width; ++i) {
            const int32_t mask = byteMask ? m_mask[i]
                                          : ElementAsMask(m_mask.data() + i * m_maskSize,
                                                          m_p.m_nMaskType);
            if (mask == m_p.m_nMaskOutside || (m_coverFile && m_cover[i] == 0)) continue;
            bits[i >> 6] |= uint64_t{1} << (i & 63);
            ++m_active.count;
        }
    }
    return true;
}

void Averager::Work(bool reporter) {
    const int32_t count = m_p.m_nLastDay - m_p.m_nFirstDay + 1;
    const std::size_t width = static_cast<std::size_t>(m_p.m_nX1 - m_p.m_nX0 + 1);
    // Whole-width regions are read several lines at a time (about 256 kB, at least 8 lines).
    const bool wholeLines = static_cast<int64_t>(width) == m_p.m_nSeriesPixels;
    const std::size_t rowBytes = width * static_cast<std::size_t>(m_dataSize);
    const std::size_t block = wholeLines ? std::max<std::size_t>(8, (256u << 10) / rowBytes) : 8;
    std::vector<uint8_t> rows;
    std::vector<double> sums;
    try {
        rows.resize(block * rowBytes);
        sums.resize(block);
    } catch (const std::bad_alloc&) {
        m_firstFailedDay.store(0);
        if (reporter) m_job.Fail("no memory for a row of the region");
        return;
    }
    for (;;) {
        const int32_t i = m_nextDay.fetch_add(1);
        if (i >= count || i > m_firstFailedDay.load() || !m_job.ShouldContinue()) return;
        const int32_t d = m_p.m_nFirstDay + i;
        if (reporter) {
            char status[96];
            std::snprintf(status, sizeof status, "Computing Average Statistics (day %d of %d)..",
                          i + 1, count);
            m_job.SetStatusText(status);
        }
        DayOutcome& outcome = m_days[static_cast<std::size_t>(i)];
        AverageDay(d, rows, sums, reporter, outcome);
        if (outcome.state == DayOutcome::kFailed) {
            int32_t first = m_firstFailedDay.load();
            while (i < first && !m_firstFailedDay.compare_exchange_weak(first, i)) {
            }
        }
    }
}

void Averager::AverageDay(int32_t dayNumber, std::vector<uint8_t>& rows,
                          std::vector<double>& sums, bool reporter, DayOutcome& outcome) {
    const ProjectSettings& s = m_job.settings;
    const std::string path = BuildNumberedPath(m_p.m_szSeriesTemplate, dayNumber);
    // The retention rule deletes the files of the days it does not keep: those days have
    // no point.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        outcome.state = DayOutcome::kNoFile;
        return;
    }
    auto fail = [&](std::string reason) {
        outcome.reason = std::move(reason);
        outcome.state = DayOutcome::kFailed;
    };
    std::string reason;
    File day = OpenRaster(path, s.lines, m_p.m_nSeriesPixels, m_dataSize, reason);
    if (!day) return fail(reason);
    if (m_active.count == 0) {
        return fail("day " + std::to_string(dayNumber) + ": no active pixel in the region");
    }
    const int fd = fileno(day.get());
    const int64_t pixels = m_p.m_nSeriesPixels;
    const int32_t width = m_p.m_nX1 - m_p.m_nX0 + 1;
    const int32_t lines = m_p.m_nY1 - m_p.m_nY0 + 1;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * m_dataSize;
    const bool wholeLines = width == pixels;
    const int32_t block = static_cast<int32_t>(sums.size());
    std::optional<ProgressReporter> progress;
    if (reporter) progress.emplace(m_job);
    double sum = 0.0;
    for (int32_t first = 0; first < lines && m_job.ShouldContinue(); first += block) {
        const int32_t n = std::min(block, lines - first);
        const int64_t element = static_cast<int64_t>(m_p.m_nY0 + first) * pixels + m_p.m_nX0;
        for (int32_t k = 0; k < n; ++k) {
            // One read for the block when the lines follow each other in the file.
            const bool ok = wholeLines
                                ? k > 0 || ReadAt(fd, element * m_dataSize, rows.data(), n * rowBytes)
                                : ReadAt(fd, (element + k * pixels) * m_dataSize,
                                         rows.data() + k * rowBytes, rowBytes);
            if (!ok) {
                return fail("short read at line " + std::to_string(m_p.m_nY0 + first + k + 1) +
                            " of day " + std::to_string(dayNumber));
            }
            if (wholeLines) break;
        }
        m_sumLines(rows.data(), rowBytes, m_active, first, n, width, sums.data());
        for (int32_t k = 0; k < n; ++k) sum += sums[k];
        if (progress) progress->Step(first + n - 1, lines);
    }
    if (!m_job.ShouldContinue()) return;  // the caller reports the stop
    // The 16-bit outputs are the climate rasters, in tenths of their unit: the series is
    // given in the unit, as the map and the point record show them.
    const double divisor = m_p.m_nSeriesType == kInt16 ? 10.0 : 1.0;
    outcome.average = static_cast<float>(sum / static_cast<double>(m_active.count) / divisor);
    outcome.state = DayOutcome::kAveraged;
}

}  // namespace

int RunCurvePointsThread(Job& job) {
    const JobFailureTexts texts{"not enough memory for the time series",
                                "the time series stopped"};
    return RunJobToItsEnd(job, texts, [&] {
        auto* parameters = job.ParametersAs<CurvePointsParameters>();
        if (!parameters) {
            job.Fail("the job carries no time-series parameters");
            return false;
        }
        Averager averager(job, *parameters);
        return averager.Run() && job.ShouldContinue();
    });
}

int SeriesFirstDay(const ProjectSettings& settings, const std::string& outputTemplate) {
    for (int slot : {kSlotSoilB, kSlotSatSuction, kSlotSatKv, kSlotSatDeficit,
                     kSlotUnsatStorage, kSlotWaterTable}) {
        if (outputTemplate == PathField(settings.outputPaths[slot])) return settings.startDay - 1;
    }
    return settings.startDay;
}

std::optional<std::string> PrepareCurvePoints(const ProjectSettings& settings,
                                              const std::string& outputTemplate,
                                              int32_t typeCode, int32_t x0, int32_t y0,
                                              int32_t x1, int32_t y1,
                                              CurvePointsParameters& p) {
    if (ElementSize(typeCode) <= 0) return "unknown element type code " + std::to_string(typeCode);
    if (x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 >= settings.pixels || y1 >= settings.lines) {
        return "the region (" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" +
               std::to_string(x1) + "," + std::to_string(y1) + ") lies outside the grid of " +
               std::to_string(settings.pixels) + " x " + std::to_string(settings.lines);
    }
    p.m_szSeriesTemplate = outputTemplate;
    p.m_szMaskPath = PathField(settings.watershedFile);
    p.m_szLandCoverPath = PathField(settings.landCoverFile);
    p.m_nFirstDay = SeriesFirstDay(settings, outputTemplate);
    p.m_nLastDay = settings.endDay;
    p.m_nSeriesPixels = settings.pixels;
    p.m_nX0 = x0;
    p.m_nY0 = y0;
    p.m_nX1 = x1;
    p.m_nY1 = y1;
    p.m_nSeriesType = typeCode;
    p.m_nMaskType = kUInt8;
    p.m_nMaskOutside = 0;
    p.m_fSeries.clear();
    return std::nullopt;
}

float RoundToDecimals(float value, int decimals) {
    if (!std::isfinite(value)) return value;
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return std::strtof(text, nullptr);
}

std::string FormatSeriesText(const std::vector<SeriesPoint>& points) {
    std::string text;
    char line[512];
    for (const SeriesPoint& p : points) {
        std::snprintf(line, sizeof line, "%d\t%.10f\n", p.day, static_cast<double>(p.value));
        text += line;
    }
    return text;
}

bool WriteSeriesFile(const std::string& path, const std::vector<SeriesPoint>& points) {
    return !WriteTargetFile(path, FormatSeriesText(points));
}

}  // namespace ostrel
