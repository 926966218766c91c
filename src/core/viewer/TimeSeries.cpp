#include "viewer/TimeSeries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/RasterConventions.h"
#include "jobs/JobClosing.h"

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

bool ReadRowPart(std::FILE* file, int64_t offset, void* buffer, std::size_t bytes) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           std::fread(buffer, 1, bytes, file) == bytes;
}

class Averager {
public:
    Averager(Job& job, CurvePointsParameters& p) : m_job(job), m_p(p) {}

    bool Run();

private:
    bool AverageDay(std::FILE* day, int32_t dayNumber, float& average);

    Job& m_job;
    CurvePointsParameters& m_p;
    std::vector<uint8_t> m_data, m_mask, m_cover;
    File m_maskFile, m_coverFile;
    int m_dataSize = 0;
    int m_maskSize = 0;
};

bool Averager::Run() {
    const ProjectSettings& s = m_job.settings;
    m_dataSize = ElementSize(m_p.m_nSeriesType);
    m_maskSize = ElementSize(m_p.m_nMaskType);
    if (m_dataSize <= 0 || m_maskSize <= 0) {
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
    try {
        m_data.resize(width * m_dataSize);
        m_mask.resize(width * m_maskSize);
        m_cover.resize(width);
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

    auto& result = m_p.m_fSeries;
    result.clear();
    const int32_t count = m_p.m_nLastDay - m_p.m_nFirstDay + 1;
    for (int32_t d = m_p.m_nFirstDay; d <= m_p.m_nLastDay && m_job.ShouldContinue(); ++d) {
        const std::string path = BuildNumberedPath(m_p.m_szSeriesTemplate, d);
        char status[96];
        std::snprintf(status, sizeof status, "Computing Average Statistics (day %d of %d)..",
                      d - m_p.m_nFirstDay + 1, count);
        m_job.SetStatusText(status);
        // The retention rule deletes the files of the days it does not keep: those days have
        // no point.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        File day = OpenRaster(path, s.lines, m_p.m_nSeriesPixels, m_dataSize, reason);
        if (!day) {
            m_job.Fail(reason);
            return false;
        }
        float average = 0.0f;
        if (!AverageDay(day.get(), d, average)) return false;
        result.push_back({d, average});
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

bool Averager::AverageDay(std::FILE* day, int32_t dayNumber, float& average) {
    const int64_t pixels = m_p.m_nSeriesPixels;
    const int32_t width = m_p.m_nX1 - m_p.m_nX0 + 1;
    const int32_t rows = m_p.m_nY1 - m_p.m_nY0 + 1;
    double sum = 0.0;
    int64_t count = 0;
    ProgressReporter progress(m_job);
    for (int32_t y = m_p.m_nY0; y <= m_p.m_nY1 && m_job.ShouldContinue(); ++y) {
        const int64_t element = static_cast<int64_t>(y) * pixels + m_p.m_nX0;
        if (!ReadRowPart(day, element * m_dataSize, m_data.data(), m_data.size()) ||
            !ReadRowPart(m_maskFile.get(), element * m_maskSize, m_mask.data(), m_mask.size()) ||
            (m_coverFile &&
             !ReadRowPart(m_coverFile.get(), element, m_cover.data(), m_cover.size()))) {
            m_job.Fail("short read at line " + std::to_string(y + 1) + " of day " +
                       std::to_string(dayNumber));
            return false;
        }
        double lineSum = 0.0;
        for (int32_t i = 0; i < width; ++i) {
            if (ElementAsMask(m_mask.data() + i * m_maskSize, m_p.m_nMaskType) == m_p.m_nMaskOutside)
                continue;
            if (m_coverFile && m_cover[i] == 0) continue;
            lineSum += ElementAsDouble(m_data.data() + i * m_dataSize, m_p.m_nSeriesType);
            ++count;
        }
        sum += lineSum;
        progress.Step(y - m_p.m_nY0, rows);
    }
    if (!m_job.ShouldContinue()) return true;  // the caller reports the stop
    if (count == 0) {
        m_job.Fail("day " + std::to_string(dayNumber) + ": no active pixel in the region");
        return false;
    }
    average = static_cast<float>(sum / static_cast<double>(count));
    return true;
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
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    const std::string text = FormatSeriesText(points);
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    return std::fclose(file.release()) == 0 && written;
}

}  // namespace ostrel
