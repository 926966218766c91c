// The rasters of a day phase described once, as a table: for each its file (an output slot of
// day d-1 or d, a static raster or an input file of the settings), its element type, whether
// the phase reads or writes it, and the name failure reasons give it. A worker's handles and
// line buffers, the opening, positioning and closing of its files, the reading and writing of
// a line and the checks and creations before a day are all worked out from the table, so a new
// output of a phase touches the catalogue, the phase's table and the routine that computes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bands/LineBand.h"
#include "io/RasterRows.h"

namespace ostrel {

class RunContext;

enum class RasterElement : uint8_t { kByte = 1, kInt16 = 2, kFloat32 = 4 };  // its size in bytes
enum class RasterDay : uint8_t { kStatic, kDayBefore, kDay };
enum class RasterAccess : uint8_t { kRead, kWrite };
// Which lines of a band a phase reads: the band's own, line by line (ReadLine); the same with
// the line above the band first (the phase reads that one itself, with ReadEntry); a window
// of the line above the band to the line below it, read by the phase itself (ReadEntry); or
// the same two lines further each way, also read by the phase itself.
enum class RasterLines : uint8_t { kBand, kBandAndLineAbove, kWindow, kTwoLinesAround };
// The input rasters named in the settings (or derived, for the texture).
enum class InputRaster : uint8_t { kNone, kTexture, kLandCover, kLai, kMask, kDem };

struct PhaseRaster {
    int slot = -1;  // output slot; -1 for an input raster
    InputRaster input = InputRaster::kNone;
    RasterElement element = RasterElement::kFloat32;
    RasterDay day = RasterDay::kDay;
    RasterAccess access = RasterAccess::kRead;
    // Read: the raster's name in failure reasons ("%d" stands for the day). Written: its name
    // when the day creates it.
    const char* what = "";
    // Written only when the project sets a file template for its slot.
    bool optional = false;
    RasterLines lines = RasterLines::kBand;
};

// The path of a table entry on day `day`.
std::string PhaseRasterPath(const RunContext& run, const PhaseRaster& raster, int day);

// One worker's handles and line buffers on the rasters of one phase, entry for entry.
class PhaseRasterFiles {
public:
    // Sizes a line buffer of `pixels` elements for every entry of `table`; throws
    // std::bad_alloc.
    void Allocate(const std::vector<PhaseRaster>& table, int pixels);

    // Opens every entry's file for day `day` (once per phase; later calls only report the
    // run's state). Readers check the raster's size; writers open the file the day created.
    bool Open(RunContext& run, int day);
    // Puts every file at `band.first` (a reader of the line above or of a window at the line
    // above it, where there is one; one of the lines around two lines above it); readers read
    // ahead to the band's end (a window's reader to the line below it, one of the lines
    // around two lines below it).
    bool SeekBand(RunContext& run, const LineBand& band);
    // Reads line `line` of every read entry of the band's lines into its buffer; writes every
    // written entry's buffer as line `line`.
    bool ReadLine(RunContext& run, int line);
    // Reads line `line` of one entry into `row` (by default its own buffer).
    bool ReadEntry(RunContext& run, int entry, int line, void* row = nullptr);
    bool WriteLine(RunContext& run, int line);
    // Closes every handle; failures to finish a written file set the run's error flag.
    void Close(RunContext& run);

    // The line buffer of entry `entry`, of its element type.
    template <typename T>
    T* Row(int entry) {
        return reinterpret_cast<T*>(m_rows[static_cast<std::size_t>(entry)].data());
    }
    bool IsWritten(int entry) const { return m_writers[static_cast<std::size_t>(entry)].IsOpen(); }

private:
    const std::vector<PhaseRaster>* m_table = nullptr;
    std::vector<RasterRowReader> m_readers;  // by entry; unused for written entries
    std::vector<RasterRowWriter> m_writers;  // by entry; unused for read entries
    std::vector<std::vector<double>> m_rows;  // by entry; double storage keeps every type aligned
    // Worked out when the files open: the entries ReadLine reads and the open writers, so that
    // a line's reads and writes go through no other entry.
    std::vector<int> m_lineReads;
    std::vector<int> m_openWrites;
    bool m_open = false;
};

// Before a day: checks the day d-1 inputs of `table` (DayBefore reads), or its day d inputs
// (Day reads), or creates the day d outputs of `tables` (an optional one only when its template
// is set), on the run's workers side by side.
void CheckPhaseInputs(RunContext& run, const std::vector<PhaseRaster>& table, RasterDay day,
                      int simulatedDay);
void CreatePhaseOutputs(RunContext& run, const std::vector<const std::vector<PhaseRaster>*>& tables,
                        int day);

}  // namespace ostrel
