// A band of lines: a contiguous range of raster rows. Rasters are headerless and row-major, so
// a band is a plain byte range of every file of the run. The day loop of a model run works on
// one band (the whole grid for a run on one machine); inside it, the phases split the band
// into smaller bands that the run's workers take one at a time.
#pragma once

namespace ostrel {

struct LineBand {
    int first = 0;
    int count = 0;
    int End() const { return first + count; }
};

// Height of the bands a phase hands to `workers` workers over `band`: `requested` when
// positive, else one band for a single worker and about four bands per worker otherwise
// (whoever is free takes the next, so a worker slowed by other work on the machine does less).
inline int BandHeight(const LineBand& band, int workers, int requested) {
    if (requested > 0) return requested;
    if (workers <= 1 || band.count <= 1) return band.count > 0 ? band.count : 1;
    const int parts = 4 * workers;
    return (band.count + parts - 1) / parts;
}

inline int BandCount(const LineBand& band, int height) {
    return band.count <= 0 ? 0 : (band.count + height - 1) / height;
}

// Band `k` of `band` cut into bands of `height` lines (the last one may be shorter).
inline LineBand SubBand(const LineBand& band, int height, int k) {
    const int first = band.first + k * height;
    const int end = first + height < band.End() ? first + height : band.End();
    return {first, end - first};
}

}  // namespace ostrel
