// A band of lines: a contiguous range of raster rows. Rasters are headerless and row-major, so
// a band is a plain byte range of every file of the run. The day loop of a model run works on
// one band (the whole grid for a run on one machine); inside it, the phases split the band
// into smaller bands that the run's workers take one at a time.
#pragma once

#include <vector>

namespace ostrel {

struct LineBand {
    int first = 0;
    int count = 0;
    int End() const { return first + count; }
};

// The bands a phase hands to `workers` workers over `band`, in line order. With a
// `requested` height every band has that height (the last one may be shorter). Otherwise a
// single worker takes the whole band, and several workers take bands that shrink as the
// phase goes on: each is a quarter of the lines left per worker, at least `minHeight` lines.
// Whoever is free takes the next band, so the big ones go first and the last ones are small:
// a worker that finishes early, or one slowed by other work on the machine, waits at the end
// of the phase for a small band at most, not for a big one.
inline std::vector<LineBand> PhaseBands(const LineBand& band, int workers, int requested,
                                        int minHeight) {
    std::vector<LineBand> bands;
    if (band.count <= 0) return bands;
    if (requested <= 0 && workers <= 1) return {band};
    for (int first = band.first; first < band.End();) {
        const int left = band.End() - first;
        int height = requested;
        if (height <= 0) {
            height = (left + 4 * workers - 1) / (4 * workers);
            if (height < minHeight) height = minHeight;
        }
        if (height > left) height = left;
        bands.push_back({first, height});
        first += height;
    }
    return bands;
}

// The band of rank `rank` of `ranks` over `lines` lines: contiguous, in rank order, the first
// lines % ranks bands one line taller. A rank beyond the line count gets an empty band.
inline LineBand RankBand(int lines, int rank, int ranks) {
    if (ranks <= 1) return {0, lines};
    const int base = lines / ranks, extra = lines % ranks;
    const int first = rank * base + (rank < extra ? rank : extra);
    return {first, base + (rank < extra ? 1 : 0)};
}

}  // namespace ostrel
