/*
 * Builds and writes the single point record. FormatPointRecord turns the 1-based pixel into a
 * row-major element index. For every column of kColumns it reads that element through ReadElement,
 * once per day file of the simulated range, or once from the template for static rasters. It then
 * lays the values out one line per day under kHeader. The formatting does not check the pixel;
 * ValidatePoint gives that check. RecordPoint writes the finished text to PointRecordPath.
 */
#include "viewer/PointRecord.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/TargetFile.h"

namespace ostrel {

namespace {

// ClimateTenths is a 2-byte int16 divided by 10. StaticFloat32 is read as float32 from the
// template path itself rather than from day files.
enum class Storage { Float32, ClimateTenths, StaticFloat32 };

struct PointColumn {
    int slot;
    Storage storage;
};

// Column order of the record; the header line below names them.
constexpr PointColumn kColumns[] = {
    {kSlotK0DecayM, Storage::StaticFloat32},  {kSlotSatSuction, Storage::StaticFloat32},
    {kSlotSatKv, Storage::StaticFloat32},     {kSlotSatDeficit, Storage::Float32},
    {kSlotUnsatStorage, Storage::Float32},    {kSlotWaterTable, Storage::Float32},
    {kSlotCapillaryRise, Storage::Float32},   {kSlotPercolation, Storage::Float32},
    {kSlotRadDirect, Storage::ClimateTenths}, {kSlotTmin, Storage::ClimateTenths},
    {kSlotTmax, Storage::ClimateTenths},      {kSlotPrecip, Storage::ClimateTenths},
    {kSlotCanopyEvap, Storage::Float32},      {kSlotTranspUnsat, Storage::Float32},
    {kSlotTranspSat, Storage::Float32},       {kSlotLitterEvap, Storage::Float32},
    {kSlotMossTransp, Storage::Float32},      {kSlotSoilEvap, Storage::Float32},
    {kSlotNpp, Storage::Float32},             {kSlotEt, Storage::Float32},
    {kSlotUt, Storage::Float32},              {kSlotRunoffTotal, Storage::Float32},
    {kSlotBaseflow, Storage::Float32},        {kSlotInflow, Storage::Float32},
    {kSlotOutflow, Storage::Float32},
};
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];
// Ties the table to the 25 names of kHeader: a new column needs both a table entry and a header
// name, in the same position.
static_assert(kColumnCount == 25);

constexpr const char* kHeader =
    "Day \t SoilK0Decay \t SatSuction \t SatK     \t SatDeficit \t UnsatStorage \t "
    "WaterTable  \t CapillaryRise \t Percolation \t ClimateRad \t ClimateTi \t ClimateTm  \t "
    "ClimatePrec \t CanopyEvap \t CpyTranspUnS \t CpyTranspSat \t CpyLitterEvap \t "
    "CpyMossTransp \t CpyMossEvap \t NPP     \t ET      \t UT      \t RoffTotal \t "
    "RoffBaseFlow \t RoffTotalIn \t RoffTotalOut \n";

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The element at `index` of a raster file, widened; kPointNoData when the file cannot be
// opened or is too short.
double ReadElement(const std::string& path, int64_t index, Storage storage) {
    // Each call opens its file anew, so a record of D days opens 22 × D day files plus the 3
    // static templates.
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return kPointNoData;
    const int size = storage == Storage::ClimateTenths ? 2 : 4;
    uint8_t bytes[4];
    // The offset is computed in 64 bits and passed as off_t. Seeking past the end succeeds, so a
    // too-short file shows up as a short fread and gives kPointNoData.
    if (fseeko(file.get(), static_cast<off_t>(index * size), SEEK_SET) != 0 ||
        std::fread(bytes, 1, size, file.get()) != static_cast<std::size_t>(size)) {
        return kPointNoData;
    }
    if (storage == Storage::ClimateTenths) {
        int16_t v;
        std::memcpy(&v, bytes, 2);
        // The bytes are taken in host byte order; a stored 235 becomes 23.5.
        return v / 10.0;
    }
    float v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// %d skips leading white space and ignores text after the number, so "12abc" gives 12. A text with
// no leading number fails and leaves value as it was.
bool ScanInt(const std::string& text, int& value) {
    return std::sscanf(text.c_str(), "%d", &value) == 1;
}

}  // namespace

std::string ValidatePoint(const ProjectSettings& settings, const std::string& rowText,
                          const std::string& columnText, int& row, int& column) {
    // Both are zeroed first, so an unread text leaves 0. The column is checked before the row, so
    // its message wins when both are wrong.
    row = 0;
    column = 0;
    const bool rowRead = ScanInt(rowText, row);
    const bool columnRead = ScanInt(columnText, column);
    if (!columnRead || column < 1 || column > settings.pixels) return "Invalid Column.";
    if (!rowRead || row < 1 || row > settings.lines) return "Invalid Row.";
    return {};
}

std::string FormatPointRecord(const ProjectSettings& settings, int row, int column) {
    // Row-major and zero-based: row 3, column 5 on a grid of 100 pixels gives 2 * 100 + 4 = 204.
    const int64_t index = static_cast<int64_t>(row - 1) * settings.pixels + (column - 1);
    const int first = settings.startDay;
    const int last = settings.endDay;
    // An end day before the start day gives no days, and the record then holds only its two header
    // lines.
    const int days = last >= first ? last - first + 1 : 0;

    // Values per column and day; static rasters are read once.
    std::vector<std::vector<double>> values(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c) {
        const std::string outputTemplate = PathField(settings.outputPaths[kColumns[c].slot]);
        if (kColumns[c].storage == Storage::StaticFloat32) {
            values[c].assign(days, ReadElement(outputTemplate, index, Storage::Float32));
            continue;
        }
        values[c].resize(days);
        for (int i = 0; i < days; ++i) {
            values[c][i] =
                ReadElement(BuildNumberedPath(outputTemplate, first + i), index, kColumns[c].storage);
        }
    }

    std::string text;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "For point with coordinates (%i,%i)\n", row, column);
    text += buffer;
    text += kHeader;
    // Each line is the day followed by the 25 values in column order, every field followed by " \t
    // ". %f prints six decimals.
    for (int i = 0; i < days; ++i) {
        std::snprintf(buffer, sizeof buffer, "%d \t ", first + i);
        text += buffer;
        for (int c = 0; c < kColumnCount; ++c) {
            std::snprintf(buffer, sizeof buffer, "%f \t ", values[c][i]);
            text += buffer;
        }
        text += "\n";
    }
    return text;
}

std::string PointRecordPath(const ProjectSettings& settings) {
    return JoinPath(PathField(settings.outputDir), "PointData.txt");
}

std::string RecordPoint(const ProjectSettings& settings, int row, int column) {
    const std::string text = FormatPointRecord(settings, row, column);
    // Written beside and renamed over the old record; a directory or device of that name is
    // left alone.
    if (WriteTargetFile(PointRecordPath(settings), text)) return "Couldn't open output file";
    return {};
}

}  // namespace ostrel
