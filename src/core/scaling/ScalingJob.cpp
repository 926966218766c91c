/*
 * Aggregates each raster of a scaling job to the coarser grid, one target row at a time.
 * RunScalingThread hands the job's parameters to a Scaler, which checks them, opens one BlockRows
 * per raster and then makes two passes over the target rows. The first pass scales the mask, Mode
 * and KeyedMode rasters and keeps the new mask in memory; the second scales the remaining rasters
 * and writes no-data wherever that mask is outside. Each BlockRows reads only the f source rows
 * behind the current target row and writes finished rows to a temporary file, which Close commits.
 * The two passes must run in this order, because the second depends on the mask built by the
 * first.
 */
#include "scaling/ScalingJob.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "project/OccurrenceCounter.h"
#include "project/PathRoutines.h"
#include "project/RasterConventions.h"
#include "io/RasterRows.h"
#include "jobs/JobClosing.h"
#include "project/TargetFile.h"

namespace ostrel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kByteNoData = 255.0f;

// Byte rules store one byte per element; KeyedMode, Mean and AspectMean store four-byte floats.
// Open, Byte/Float and the outside fill in PhaseTwo all choose their element size with this test.
bool IsByteRule(ScaleRule rule) {
    return rule == ScaleRule::Mask || rule == ScaleRule::Mode || rule == ScaleRule::LandCover ||
           rule == ScaleRule::ByteMean;
}

// The f source rows of one target row of a raster, p x f elements each, and the target row.
class BlockRows {
public:
    // Checks the source's size on disk, sizes both buffers, opens the source and creates the
    // temporary target. Only the centred scaledPixels x f columns are ever read, so a remainder
    // column is never loaded.
    bool Open(const ScaledRaster& raster, const ScalingParameters& p, std::string& reason) {
        m_raster = &raster;
        m_elementSize = IsByteRule(raster.rule) ? 1 : 4;
        m_width = static_cast<int64_t>(p.scaledPixels) * p.factor;
        if (!IsValidRasterFile(raster.source, p.sourceLines, p.sourcePixels, m_elementSize)) {
            reason = raster.name + ": " + raster.source + " is missing or is not " +
                     std::to_string(p.sourceLines) + " x " + std::to_string(p.sourcePixels) +
                     " elements of " + std::to_string(m_elementSize) + " bytes";
            return false;
        }
        try {
            // With scaledPixels 25, f 4 and floats, m_width is 100, so the f block rows take 100 x
            // 4 x 4 = 1600 bytes and the target row takes 100 bytes.
            m_rows.resize(static_cast<std::size_t>(m_width * p.factor * m_elementSize));
            m_target.resize(static_cast<std::size_t>(p.scaledPixels) * m_elementSize);
        } catch (const std::bad_alloc&) {
            reason = "no memory for the rows of " + raster.source;
            return false;
        }
        m_file.reset(std::fopen(raster.source.c_str(), "rb"));
        if (!m_file) {
            reason = "cannot open " + raster.source;
            return false;
        }
        // Written beside the destination and renamed into place when whole: a failed or
        // stopped job leaves an earlier file of that name as it was.
        if (auto refused = CheckWriteTarget(raster.destination)) {
            reason = *refused;
            return false;
        }
        m_output.emplace(raster.destination);
        // Rows go to the temporary path of the TargetFile, not to the destination itself.
        if (!m_writer.Create(m_output->TemporaryPath())) {
            reason = "cannot create " + raster.destination;
            return false;
        }
        return true;
    }

    // Reads the block rows of target row r.
    bool Read(const ScalingParameters& p, int32_t r, int32_t rowOffset, int32_t columnOffset,
              std::string& reason) {
        // Each of the f block rows is read with its own seek. With f 4, rowOffset 1, target row r
        // 2 and k 1, the source line is 2 x 4 + 1 + 1 = 10, and the seek goes to (10 x
        // sourcePixels + columnOffset) x elementSize.
        const std::size_t rowBytes = static_cast<std::size_t>(m_width * m_elementSize);
        for (int32_t k = 0; k < p.factor; ++k) {
            const int64_t line = static_cast<int64_t>(r) * p.factor + k + rowOffset;
            const int64_t offset = (line * p.sourcePixels + columnOffset) * m_elementSize;
            if (fseeko(m_file.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
                std::fread(m_rows.data() + k * rowBytes, 1, rowBytes, m_file.get()) != rowBytes) {
                reason = "short read in " + m_raster->source + " at line " + std::to_string(line + 1);
                return false;
            }
        }
        return true;
    }

    // The element of block row k, column x of the centred area.
    uint8_t Byte(int32_t k, int64_t x) const { return m_rows[k * m_width + x]; }
    // memcpy reads the four bytes at element (k x m_width + x) without assuming the byte buffer is
    // aligned for float.
    float Float(int32_t k, int64_t x) const {
        float v;
        std::memcpy(&v, m_rows.data() + (k * m_width + x) * 4, 4);
        return v;
    }
    void SetByte(int32_t c, uint8_t v) { m_target[c] = v; }
    // Stores into column c of the target row; the row reaches the file only when WriteTarget is
    // called.
    void SetFloat(int32_t c, float v) { std::memcpy(m_target.data() + c * 4, &v, 4); }

    bool WriteTarget(std::string& reason) {
        if (!m_writer.Write(m_target.data(), 1, m_target.size())) {
            reason = "cannot write " + m_raster->destination;
            return false;
        }
        return true;
    }
    // The source is released first. The writer is closed before the commit so that the file being
    // committed is complete. A failed Close sets the reason and stops before the commit.
    bool Close(std::string& reason) {
        m_file.reset();
        if (!m_writer.Close()) {
            reason = "cannot write " + m_raster->destination;
            return false;
        }
        // When Open failed before the TargetFile was created, there is nothing to commit and Close
        // succeeds once the writer closes.
        if (auto failed = m_output ? m_output->Commit() : std::nullopt) {
            reason = *failed;
            return false;
        }
        return true;
    }
    const ScaledRaster& Raster() const { return *m_raster; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const {
            if (f) std::fclose(f);
        }
    };
    const ScaledRaster* m_raster = nullptr;
    int m_elementSize = 1;
    int64_t m_width = 0;
    std::vector<uint8_t> m_rows;
    std::vector<uint8_t> m_target;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::optional<TargetFile> m_output;  // before the writer: its file goes after it closed
    RasterRowWriter m_writer;
};

// Increments a value the counter already holds and adds a new one otherwise. False means the
// counter could not record it, which callers report as an overflow.
bool Count(COccuranceCounter& counter, int32_t value) {
    return counter.Find(value) ? counter.Increment(value) : counter.Add(value);
}

// Holds the shared state of one job run: the centring offsets, one BlockRows per raster in
// parameter order, the scaled mask, and the per-column counters reused by every counting rule.
class Scaler {
public:
    Scaler(Job& job, ScalingParameters& p) : m_job(job), m_p(p) {}
    bool Run();

private:
    bool Fail(const std::string& reason) {
        m_job.Fail(reason);
        return false;
    }
    bool CheckParameters();
    bool SetUp();
    bool PhaseOne();
    bool PhaseTwo();
    int32_t ClassOf(int32_t code) const;
    bool ScaleBlockPixel(BlockRows& rows, int32_t r, int32_t c, COccuranceCounter& counter);

    Job& m_job;
    ScalingParameters& m_p;
    int32_t m_rowOffset = 0;
    int32_t m_columnOffset = 0;
    std::vector<std::unique_ptr<BlockRows>> m_rows;
    std::vector<uint8_t> m_mask;  // the new mask, scaledLines x scaledPixels
    // One counter per target column. Each is reset at the start of every block, so no count
    // carries over between pixels or rasters.
    std::vector<COccuranceCounter> m_counters;
    std::FILE* m_dump = nullptr;
    // Scratch buffer for AspectMean, reserved once at f x f so the per-pixel refills do not
    // reallocate.
    std::vector<float> m_block;
};

// A factor must be between 2 and the smaller grid side; factor 5 on a 4 x 100 grid fails. The
// scaled sizes must equal the truncated quotients, and the first raster must use the Mask rule.
bool Scaler::CheckParameters() {
    const ScalingParameters& p = m_p;
    if (p.factor < 2 || p.sourceLines < 1 || p.sourcePixels < 1 ||
        p.factor > std::min(p.sourceLines, p.sourcePixels)) {
        return Fail("the scaling factor " + std::to_string(p.factor) + " does not fit a grid of " +
                    std::to_string(p.sourceLines) + " x " + std::to_string(p.sourcePixels));
    }
    if (p.scaledLines != p.sourceLines / p.factor || p.scaledPixels != p.sourcePixels / p.factor)
        return Fail("the scaled grid does not match the factor");
    if (p.rasters.empty() || p.rasters.front().rule != ScaleRule::Mask)
        return Fail("the job names no watershed mask");
    // A destination must never be one of the sources, and no two destinations may coincide:
    // creating it would destroy an input before it is read.
    namespace fs = std::filesystem;
    for (std::size_t i = 0; i < p.rasters.size(); ++i) {
        const ScaledRaster& a = p.rasters[i];
        if (a.source.empty() || a.destination.empty())
            return Fail(a.name + ": no source or no destination");
        for (std::size_t j = 0; j < p.rasters.size(); ++j) {
            std::error_code ec;
            const ScaledRaster& b = p.rasters[j];
            // The same-file test runs only when the destination already exists. j > i reports each
            // pair of equal destinations once.
            if (fs::exists(a.destination, ec) && fs::equivalent(a.destination, b.source, ec))
                return Fail(a.name + ": the destination " + a.destination + " is the source of " +
                            b.name);
            if (j > i && fs::path(a.destination).lexically_normal() ==
                             fs::path(b.destination).lexically_normal())
                return Fail(a.name + " and " + b.name + " would both be written to " +
                            a.destination + " (their sources share a file name)");
        }
    }
    return true;
}

bool Scaler::SetUp() {
    m_rowOffset = (m_p.sourceLines - m_p.scaledLines * m_p.factor) / 2;
    m_columnOffset = (m_p.sourcePixels - m_p.scaledPixels * m_p.factor) / 2;
    std::string reason;
    for (const ScaledRaster& raster : m_p.rasters) {
        auto rows = std::make_unique<BlockRows>();
        if (!rows->Open(raster, m_p, reason)) return Fail(reason);
        m_rows.push_back(std::move(rows));
    }
    try {
        m_mask.assign(static_cast<std::size_t>(m_p.scaledLines) * m_p.scaledPixels, 0);
        m_counters.resize(static_cast<std::size_t>(m_p.scaledPixels));
        m_block.reserve(static_cast<std::size_t>(m_p.factor) * m_p.factor);
    } catch (const std::bad_alloc&) {
        return Fail("no memory for the scaled mask");
    }
    // One counter per target column; a block never holds more distinct values than f x f.
    for (auto& counter : m_counters) {
        if (!counter.Init(m_p.factor * m_p.factor)) return Fail("no memory for the block counters");
    }
    // A dump file is opened for each LandCover raster, beside its destination, only when the job
    // asks for it.
    if (m_p.writeLandCoverDump) {
        for (const ScaledRaster& raster : m_p.rasters) {
            if (raster.rule != ScaleRule::LandCover) continue;
            const std::string path = LandCoverDumpPath(raster.destination);
            m_dump = std::fopen(path.c_str(), "w");
            if (!m_dump) return Fail("cannot create " + path);
        }
    }
    return true;
}

// Maps a code to the minimum of the first range containing it, or to the code itself when no range
// does. With the range (1, 3), code 2 becomes 1. Overlapping ranges resolve to the earlier one.
int32_t Scaler::ClassOf(int32_t code) const {
    for (const auto& range : m_p.classRanges) {
        if (range[0] <= code && code <= range[1]) return range[0];
    }
    return code;
}

// Aggregates the block of target pixel (r, c) of a phase-1 or phase-2 raster into its target
// row.
bool Scaler::ScaleBlockPixel(BlockRows& rows, int32_t r, int32_t c, COccuranceCounter& counter) {
    const ScaledRaster& raster = rows.Raster();
    const int32_t f = m_p.factor;
    const int64_t x0 = static_cast<int64_t>(c) * f;
    counter.Reset();
    switch (raster.rule) {
        case ScaleRule::Mask: {
            int32_t inside = 0, outside = 0;
            for (int32_t k = 0; k < f; ++k)
                for (int32_t j = 0; j < f; ++j) (rows.Byte(k, x0 + j) != 0 ? inside : outside)++;
            // A tie goes to inside: with f 2, two non-zero and two zero values give insideCode.
            // The value is also written to m_mask for PhaseTwo.
            const uint8_t v = static_cast<uint8_t>(inside >= outside ? m_p.insideCode : m_p.outsideCode);
            rows.SetByte(c, v);
            m_mask[static_cast<std::size_t>(r) * m_p.scaledPixels + c] = v;
            return true;
        }
        case ScaleRule::Mode: {
            for (int32_t k = 0; k < f; ++k)
                for (int32_t j = 0; j < f; ++j)
                    if (!Count(counter, rows.Byte(k, x0 + j))) return Fail("block counter overflow");
            int32_t mode = 0;
            counter.Mode(mode);
            rows.SetByte(c, static_cast<uint8_t>(mode));
            return true;
        }
        case ScaleRule::KeyedMode: {
            for (int32_t k = 0; k < f; ++k) {
                for (int32_t j = 0; j < f; ++j) {
                    const float v = rows.Float(k, x0 + j);
                    const double scaled = static_cast<double>(v) * 100000.0;
                    // Written as !(... <= ...) so that a NaN fails as well as any value whose
                    // scaled form would not fit an int32.
                    if (!(std::fabs(scaled) <= 2147483647.0)) {
                        return Fail(raster.name + ": the value " + std::to_string(v) + " in " +
                                    raster.source + " is outside the range that can be counted");
                    }
                    if (!Count(counter, static_cast<int32_t>(std::llround(scaled))))
                        return Fail("block counter overflow");
                }
            }
            int32_t mode = 0;
            counter.Mode(mode);
            // Keys are values x 100000 rounded, so 1.234567 counts as 123457 and is written back
            // as 1.23457.
            rows.SetFloat(c, static_cast<float>(mode / 100000.0));
            return true;
        }
        case ScaleRule::LandCover: {
            for (int32_t k = 0; k < f; ++k) {
                for (int32_t j = 0; j < f; ++j) {
                    const uint8_t code = rows.Byte(k, x0 + j);
                    // Code 255 is neither counted nor classed. A block that is all 255 keeps the
                    // preset mode of 255.
                    if (code == 255) continue;
                    if (!Count(counter, ClassOf(code))) return Fail("block counter overflow");
                }
            }
            int32_t mode = 255;
            if (counter.GetUsed() > 0) counter.Mode(mode);
            rows.SetByte(c, static_cast<uint8_t>(mode));
            // Row and column are written one-based, so the target pixel (0, 0) is written as 1, 1.
            if (m_dump && !counter.WriteCsvLine(m_dump, r + 1, c + 1))
                return Fail("cannot write the land-cover dump");
            return true;
        }
        case ScaleRule::ByteMean: {
            int64_t sum = 0, count = 0;
            for (int32_t k = 0; k < f; ++k) {
                for (int32_t j = 0; j < f; ++j) {
                    const uint8_t v = rows.Byte(k, x0 + j);
                    if (v == 255) continue;
                    sum += v;
                    ++count;
                }
            }
            // Integer division truncates: 10, 11, 255 and 255 give 21 / 2 = 10. When nothing is
            // counted, the result is 255.
            rows.SetByte(c, count ? static_cast<uint8_t>(sum / count) : 255);
            return true;
        }
        case ScaleRule::Mean: {
            double sum = 0.0;
            int64_t count = 0;
            for (int32_t k = 0; k < f; ++k) {
                for (int32_t j = 0; j < f; ++j) {
                    const float v = rows.Float(k, x0 + j);
                    if (v == raster.noData) continue;
                    sum += v;
                    ++count;
                }
            }
            // The sum is a double; a block made only of no-data values gets the raster's noData.
            rows.SetFloat(c, count ? static_cast<float>(sum / static_cast<double>(count)) : raster.noData);
            return true;
        }
        case ScaleRule::AspectMean: {
            m_block.clear();
            for (int32_t k = 0; k < f; ++k)
                for (int32_t j = 0; j < f; ++j) m_block.push_back(rows.Float(k, x0 + j));
            rows.SetFloat(c, AspectMean(m_block, raster.noData));
            return true;
        }
    }
    // Reached only by a rule value outside the enumeration.
    return Fail("unknown scaling rule");
}

// The loop over rows is outside the loop over rasters, so every raster holds just one block row
// set at a time and the rows are written in order.
bool Scaler::PhaseOne() {
    m_job.SetStatusText("Scaling Watershed and Soil Survey Files ..");
    ProgressReporter progress(m_job);
    std::string reason;
    for (int32_t r = 0; r < m_p.scaledLines; ++r) {
        for (auto& rows : m_rows) {
            const ScaleRule rule = rows->Raster().rule;
            if (rule != ScaleRule::Mask && rule != ScaleRule::Mode && rule != ScaleRule::KeyedMode)
                continue;
            if (!rows->Read(m_p, r, m_rowOffset, m_columnOffset, reason)) return Fail(reason);
            for (int32_t c = 0; c < m_p.scaledPixels; ++c)
                if (!ScaleBlockPixel(*rows, r, c, m_counters[c])) return false;
            if (!rows->WriteTarget(reason)) return Fail(reason);
        }
        progress.Step(r, m_p.scaledLines);
    }
    return true;
}

bool Scaler::PhaseTwo() {
    m_job.SetStatusText("Scaling Remaining Input Files..");
    // Progress starts again from zero for the second pass.
    m_job.SetProgress(0.0f, true);
    ProgressReporter progress(m_job);
    std::string reason;
    for (int32_t r = 0; r < m_p.scaledLines; ++r) {
        const uint8_t* mask = m_mask.data() + static_cast<std::size_t>(r) * m_p.scaledPixels;
        for (auto& rows : m_rows) {
            const ScaledRaster& raster = rows->Raster();
            if (raster.rule == ScaleRule::Mask || raster.rule == ScaleRule::Mode ||
                raster.rule == ScaleRule::KeyedMode)
                continue;
            if (!rows->Read(m_p, r, m_rowOffset, m_columnOffset, reason)) return Fail(reason);
            for (int32_t c = 0; c < m_p.scaledPixels; ++c) {
                // Only the in-memory mask from PhaseOne decides this. Outside pixels get 255 for
                // byte rules and noData otherwise, without reading their block.
                if (mask[c] == m_p.outsideCode) {
                    if (IsByteRule(raster.rule)) rows->SetByte(c, 255);
                    else rows->SetFloat(c, raster.noData);
                    continue;
                }
                if (!ScaleBlockPixel(*rows, r, c, m_counters[c])) return false;
            }
            if (!rows->WriteTarget(reason)) return Fail(reason);
        }
        progress.Step(r, m_p.scaledLines);
    }
    return true;
}

bool Scaler::Run() {
    // Short-circuiting stops at the first failed step, yet every BlockRows opened so far is still
    // closed below.
    bool ok = CheckParameters() && SetUp() && PhaseOne() && PhaseTwo();
    std::string reason;
    for (auto& rows : m_rows) {
        // A Close failure is reported only when nothing failed before it, so the job keeps its
        // first reason.
        if (!rows->Close(reason) && ok) ok = Fail(reason);
    }
    if (m_dump && std::fclose(m_dump) != 0 && ok) ok = Fail("cannot write the land-cover dump");
    m_dump = nullptr;
    // The stop request is looked at once, when every file is done.
    if (ok && !m_job.ShouldContinue()) ok = Fail("stopped by the user");
    return ok;
}

}  // namespace

// Runs the Scaler inside RunJobToItsEnd, using the two texts given here for memory and stop
// failures. It fails at once when the job carries no ScalingParameters.
int RunScalingThread(Job& job) {
    const JobFailureTexts texts{"not enough memory for the scaling", "the scaling stopped"};
    return RunJobToItsEnd(job, texts, [&] {
        auto* parameters = job.ParametersAs<ScalingParameters>();
        if (!parameters) {
            job.Fail("the job carries no scaling parameters");
            return false;
        }
        Scaler scaler(job, *parameters);
        return scaler.Run();
    });
}

// Takes the directory part of the land-cover destination from SplitPath and appends the fixed name
// to it.
std::string LandCoverDumpPath(const std::string& landCoverDestination) {
    const PathParts parts = SplitPath(landCoverDestination);
    return parts.directory + "LandCoverCountingDump.txt";
}

// Counts the non-zero values and returns inside when they are at least as many as the rest. An
// empty vector gives inside, since 0 >= 0.
uint8_t ScaleMaskBlock(const std::vector<uint8_t>& values, int32_t inside, int32_t outside) {
    std::size_t in = 0;
    for (uint8_t v : values) in += v != 0;
    return static_cast<uint8_t>(in >= values.size() - in ? inside : outside);
}

// Values equal to noData are skipped. Every other value counts toward the plain mean, but only
// values from 0 to 360 add a unit direction vector.
float AspectMean(const std::vector<float>& values, float noData) {
    double sum = 0.0, sx = 0.0, sy = 0.0;
    int64_t count = 0, directions = 0;
    for (float v : values) {
        if (v == noData) continue;
        sum += v;
        ++count;
        if (v >= 0.0f && v <= 360.0f) {
            const double a = v * kPi / 180.0;
            sx += std::sin(a);
            sy += std::cos(a);
            ++directions;
        }
    }
    if (count == 0) return noData;
    const double length = std::hypot(sx, sy);
    // With no directions, or with directions that cancel (90 and 270 give a length near 0), the
    // plain mean is returned instead. By contrast, 350 and 10 give atan2(0, 1.97) = 0, not 180.
    if (directions == 0 || length < 1e-9 * directions) {
        return static_cast<float>(sum / static_cast<double>(count));
    }
    double degrees = std::atan2(sx, sy) * 180.0 / kPi;
    if (degrees < 0.0) degrees += 360.0;
    float result = static_cast<float>(degrees);
    // A float rounding up to 360 is folded to 0, so results stay in [0, 360).
    if (result >= 360.0f) result = 0.0f;
    return result;
}

}  // namespace ostrel
