/*
 * Turns one line of raster input into doubles and moves values between per-field rows and arrays
 * of per-pixel records. The LAI and climate decoders divide stored tenths by 10. The soil-state
 * copies run groups of four pixels through SSE2 4 x 4 transposes when SSE2 is compiled in, then a
 * scalar helper finishes the pixels left over. Canopy-water rows go through a table of member
 * pointers, so a null row leaves its field untouched. LineLatitude derives one latitude per line
 * from the grid corners.
 */
#include "model/PixelRecordPacking.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrel {

void ClearCanopyState(int p, CanopyState* row) {
    CanopyState& c = row[p];
    // Only these ten fields are zeroed; every other field of the record keeps its value.
    c.snowSwe = c.unsatStorage = c.excessWater = c.transpiration = c.canopyEvaporation = 0.0;
    c.npp = c.leafCarbonFromLai = c.gpp = c.ra = c.rh = 0.0;
}

void DecodeLaiLine(int n, const uint8_t* laiBytes, double* lai) {
    for (int i = 0; i < n; ++i) {
        // Example: byte 35 gives 3.5 and is kept; byte 0 gives 0.0 and byte 200 gives 20.0, and
        // both become 0.01.
        const double value = laiBytes[i] / 10.0;
        lai[i] = (value <= 0.0 || value >= 19.0) ? 0.01 : value;
    }
}

void DecodeClimateLine(int n, const int16_t* radDirect, const int16_t* radDiffuse,
                       const int16_t* tmin, const int16_t* tmax, const int16_t* precip,
                       const int16_t* dewPoint, const int16_t* wind, DailyClimate* climate) {
    for (int i = 0; i < n; ++i) {
        DailyClimate& c = climate[i];
        // Only the direct-radiation row decides no-data; the other six rows are not read for such
        // a pixel.
        if (radDirect[i] < 0) {
            c.tmax = c.tmin = c.wind = c.dewPoint = 0.0;
            c.directRad = c.diffuseRad = c.precip = 0.0;
            continue;
        }
        // Example: a stored tmax of 253 decodes to 25.3.
        c.tmax = static_cast<double>(tmax[i]) / 10.0;
        c.tmin = static_cast<double>(tmin[i]) / 10.0;
        c.wind = static_cast<double>(wind[i]) / 10.0;
        c.dewPoint = static_cast<double>(dewPoint[i]) / 10.0;
        c.directRad = static_cast<double>(radDirect[i]) / 10.0;
        c.diffuseRad = static_cast<double>(radDiffuse[i]) / 10.0;
        c.precip = static_cast<double>(precip[i]) / 10.0;
    }
}

namespace {

// The scalar tail of both copies: pixels [from, n) one value at a time.
void PackSoilStatePixels(int from, int n, const float* const fieldRows[kSoilStateFields],
                         SoilState* records) {
    // The outer loop runs over fields, so each field row is read front to back while
    // SoilStateFields(records[i])[k] writes field k of record i.
    for (int k = 0; k < kSoilStateFields; ++k) {
        const float* row = fieldRows[k];
        for (int i = from; i < n; ++i) SoilStateFields(records[i])[k] = row[i];
    }
}

void UnpackSoilStatePixels(int from, int n, const SoilState* records,
                           float* const fieldRows[kSoilStateFields]) {
    for (int k = 0; k < kSoilStateFields; ++k) {
        float* row = fieldRows[k];
        for (int i = from; i < n; ++i) row[i] = SoilStateFields(records[i])[k];
    }
}

}  // namespace

// Four pixels at a time: four fields of the four pixels go through one 4 x 4 transpose in
// registers (four row loads, four record stores) instead of sixteen single copies; the three
// fields past the last group of four and the pixels past the last four go one by one.
void PackSoilStateLines(int n, const float* const fieldRows[kSoilStateFields], SoilState* records) {
    int i = 0;
#if defined(__SSE2__)
    // The largest multiple of four not above the field count: with 43 fields this is 40, leaving
    // fields 40..42 to the loop below.
    constexpr int kGrouped = kSoilStateFields / 4 * 4;
    // Stops at the last full group of four: for n = 10 the groups start at 0 and 4, i ends at 8,
    // and the scalar helper copies pixels 8 and 9.
    for (; i + 4 <= n; i += 4) {
        float* out[4] = {SoilStateFields(records[i]), SoilStateFields(records[i + 1]),
                         SoilStateFields(records[i + 2]), SoilStateFields(records[i + 3])};
        for (int k = 0; k < kGrouped; k += 4) {
            // Unaligned loads, since neither the rows nor the records are required to be 16-byte
            // aligned.
            __m128 f0 = _mm_loadu_ps(fieldRows[k] + i);
            __m128 f1 = _mm_loadu_ps(fieldRows[k + 1] + i);
            __m128 f2 = _mm_loadu_ps(fieldRows[k + 2] + i);
            __m128 f3 = _mm_loadu_ps(fieldRows[k + 3] + i);
            // Before the transpose, f0 holds field k of pixels i..i+3; after it, f0 holds fields
            // k..k+3 of pixel i, ready to store into that record.
            _MM_TRANSPOSE4_PS(f0, f1, f2, f3);
            _mm_storeu_ps(out[0] + k, f0);
            _mm_storeu_ps(out[1] + k, f1);
            _mm_storeu_ps(out[2] + k, f2);
            _mm_storeu_ps(out[3] + k, f3);
        }
        for (int k = kGrouped; k < kSoilStateFields; ++k)
            for (int j = 0; j < 4; ++j) out[j][k] = fieldRows[k][i + j];
    }
#endif
    // Without SSE2, i is still 0 here and the scalar helper copies every pixel.
    PackSoilStatePixels(i, n, fieldRows, records);
}

void UnpackSoilStateLine(int n, const SoilState* records,
                         float* const fieldRows[kSoilStateFields]) {
    int i = 0;
#if defined(__SSE2__)
    constexpr int kGrouped = kSoilStateFields / 4 * 4;
    for (; i + 4 <= n; i += 4) {
        const float* in[4] = {SoilStateFields(records[i]), SoilStateFields(records[i + 1]),
                              SoilStateFields(records[i + 2]), SoilStateFields(records[i + 3])};
        for (int k = 0; k < kGrouped; k += 4) {
            __m128 p0 = _mm_loadu_ps(in[0] + k);
            __m128 p1 = _mm_loadu_ps(in[1] + k);
            __m128 p2 = _mm_loadu_ps(in[2] + k);
            __m128 p3 = _mm_loadu_ps(in[3] + k);
            // This is the reverse of the pack: each register holds one record's four fields, and
            // the transpose turns them into one field across four pixels.
            _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
            _mm_storeu_ps(fieldRows[k] + i, p0);
            _mm_storeu_ps(fieldRows[k + 1] + i, p1);
            _mm_storeu_ps(fieldRows[k + 2] + i, p2);
            _mm_storeu_ps(fieldRows[k + 3] + i, p3);
        }
        for (int k = kGrouped; k < kSoilStateFields; ++k)
            for (int j = 0; j < 4; ++j) fieldRows[k][i + j] = in[j][k];
    }
#endif
    UnpackSoilStatePixels(i, n, records, fieldRows);
}

void CopySoilStateLine(int n, const SoilState* from, SoilState* to) {
    // The byte count is computed in size_t, so a large n does not overflow int arithmetic.
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(SoilState);
    const auto* in = reinterpret_cast<const unsigned char*>(from);
    auto* out = reinterpret_cast<unsigned char*>(to);
    std::size_t b = 0;
#if defined(__SSE2__)
    // Each step loads all four 16-byte blocks before storing any of them.
    for (; b + 64 <= bytes; b += 64) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b + 16));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b + 32));
        const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), v0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b + 16), v1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b + 32), v2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b + 48), v3);
    }
#endif
    // This copies the remainder: under SSE2 it is fewer than 64 bytes, possibly zero; without SSE2
    // it is the whole line.
    std::memcpy(out + b, in + b, bytes - b);
}

namespace {
// The record field of rows[j].
constexpr float CanopyWaterFluxes::* kCanopyWaterField[kCanopyWaterRasterFields] = {
    &CanopyWaterFluxes::interceptedEvap, &CanopyWaterFluxes::transpUnsat,
    &CanopyWaterFluxes::transpSat,       &CanopyWaterFluxes::intercepted,
    &CanopyWaterFluxes::understoryTransp, &CanopyWaterFluxes::mossTransp,
    &CanopyWaterFluxes::groundEvap,      &CanopyWaterFluxes::conductanceOut};
}  // namespace

void PackCanopyWaterLine(int n, const float* const rows[kCanopyWaterRasterFields],
                         CanopyWaterFluxes* records) {
    for (int j = 0; j < kCanopyWaterRasterFields; ++j) {
        // A null row skips its field entirely, so the records keep what they held.
        if (!rows[j]) continue;
        const auto field = kCanopyWaterField[j];
        // Uses the member pointer for row j, so row order follows the kCanopyWaterField table.
        for (int i = 0; i < n; ++i) records[i].*field = rows[j][i];
    }
}

void UnpackCanopyWaterLine(int n, const CanopyWaterFluxes* records,
                           float* const rows[kCanopyWaterRasterFields]) {
    for (int j = 0; j < kCanopyWaterRasterFields; ++j) {
        if (!rows[j]) continue;
        const auto field = kCanopyWaterField[j];
        for (int i = 0; i < n; ++i) rows[j][i] = records[i].*field;
    }
}

void UnpackEnergyLine(int n, const EnergyFluxes* records, float* snowmelt, float* radiationMelt,
                      float* temperatureMelt) {
    for (int i = 0; i < n; ++i) {
        snowmelt[i] = records[i].snowmelt;
        radiationMelt[i] = records[i].radiationMelt;
        temperatureMelt[i] = records[i].temperatureMelt;
    }
}

void UnpackSnowLine(int n, const SnowState* records, float* swe, float* depth, float* density) {
    for (int i = 0; i < n; ++i) {
        swe[i] = records[i].swe;
        depth[i] = records[i].depth;
        density[i] = records[i].density;
    }
}

double LineLatitude(const RunGrid& grid, int line) {
    const double ul = grid.ulLatitude;
    const double lr = grid.lrLatitude;
    return ul - (ul - lr) / grid.lines * (line + 1);
}

}  // namespace ostrel
