#include "model/PixelRecordPacking.h"

namespace ostrel {

void ClearCanopyState(int p, CanopyState* row) {
    CanopyState& c = row[p];
    c.snowSwe = c.unsatStorage = c.excessWater = c.transpiration = c.canopyEvaporation = 0.0;
    c.npp = c.leafCarbonFromLai = c.gpp = c.ra = c.rh = 0.0;
}

void DecodeLaiLine(int n, const uint8_t* laiBytes, double* lai) {
    for (int i = 0; i < n; ++i) {
        const double value = laiBytes[i] / 10.0;
        lai[i] = (value <= 0.0 || value >= 19.0) ? 0.01 : value;
    }
}

void DecodeClimateLine(int n, const int16_t* radDirect, const int16_t* radDiffuse,
                       const int16_t* tmin, const int16_t* tmax, const int16_t* precip,
                       const int16_t* dewPoint, const int16_t* wind, DailyClimate* climate) {
    for (int i = 0; i < n; ++i) {
        DailyClimate& c = climate[i];
        if (radDirect[i] < 0) {
            c.tmax = c.tmin = c.wind = c.dewPoint = 0.0;
            c.directRad = c.diffuseRad = c.precip = 0.0;
            continue;
        }
        c.tmax = static_cast<double>(tmax[i]) / 10.0;
        c.tmin = static_cast<double>(tmin[i]) / 10.0;
        c.wind = static_cast<double>(wind[i]) / 10.0;
        c.dewPoint = static_cast<double>(dewPoint[i]) / 10.0;
        c.directRad = static_cast<double>(radDirect[i]) / 10.0;
        c.diffuseRad = static_cast<double>(radDiffuse[i]) / 10.0;
        c.precip = static_cast<double>(precip[i]) / 10.0;
    }
}

// Field by field: each row is walked once from start to end, with its pointer held for the
// whole line (the same values land in the same places as record by record).
void PackSoilStateLines(int n, const float* const fieldRows[kSoilStateFields], SoilState* records) {
    for (int k = 0; k < kSoilStateFields; ++k) {
        const float* row = fieldRows[k];
        for (int i = 0; i < n; ++i) SoilStateFields(records[i])[k] = row[i];
    }
}

void UnpackSoilStateLine(int n, const SoilState* records, float* const fieldRows[kSoilStateFields]) {
    for (int k = 0; k < kSoilStateFields; ++k) {
        float* row = fieldRows[k];
        for (int i = 0; i < n; ++i) row[i] = SoilStateFields(records[i])[k];
    }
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
        if (!rows[j]) continue;
        const auto field = kCanopyWaterField[j];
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
