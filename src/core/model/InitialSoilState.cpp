/*
 * Builds the soil state of the day before the first simulated day, one line of records at a time.
 * Each record is zeroed, then given either a fallback state or, for the rest, parameters from
 * every texture table row whose id equals the pixel's and values from the input rasters.
 * Field-capacity storage and saturation deficit are then derived from the shallower of profile
 * depth and water table. Fallback pixels skip that last step and keep their own fixed water
 * values. InitialSnowDepth stands apart from the line routine.
 */
#include "model/InitialSoilState.h"

#include <algorithm>
#include <cstring>

#include "model/PixelRecordPacking.h"
#include "project/SentinelValues.h"

namespace ostrel {

namespace {
// Starting C:N ratios in the cnRatio order cd, ssd, smd, fsd, fmd, sm, m, s, p, w, fr, l.
constexpr float kInitialCnRatio[12] = {180.26f, 65.32f, 15.32f, 30.32f, 15.32f, 12.0f,
                                       12.0f,   38.74f, 30.32f, 100.32f, 56.32f, 56.32f};
constexpr float kInitialNitrogen = 0.013f;
constexpr int kFallbackParameterRow = 3;

void SetHydraulicParameters(SoilState& s, const SoilTextureRow& row) {
    s.k0DecayM = static_cast<float>(row.k0DecayRate);
    s.soilB = static_cast<float>(row.soilB);
    s.satSuction = static_cast<float>(row.suctionHead);
    s.ksVert = static_cast<float>(row.ksVertical);
    s.ksHoriz = static_cast<float>(row.ksHorizontal);
}
}  // namespace

void InitSoilStateLine(const RunGrid& grid, const uint8_t* textureRow, const float* waterTableRow,
                       const float* soilTempRow, const float* const carbonRows[kSoilCarbonPools],
                       const float* const biomassRows[kBiomassPools], const float* soilDepthRow,
                       const SoilTextureRow* soilTextures, const uint8_t* maskRow,
                       SoilState* records, WaterModel water) {
    for (int i = 0; i < grid.pixels; ++i) {
        SoilState& s = records[i];
        // Zeroing first means any field not set below stays 0, including the hydraulic parameters
        // when no table row matches.
        std::memset(&s, 0, sizeof s);
        const uint8_t tex = textureRow[i];
        // Field capacity and porosity come from the row that TextureClassRow picks, for fallback
        // pixels as well. This lookup is separate from the textureId match below.
        const SoilTextureRow& classRow = soilTextures[TextureClassRow(tex)];

        // Fallback pixels take a fixed water table of 1, so their storage equals the class's field
        // capacity.
        if (maskRow[i] == 0 || waterTableRow[i] < -10.0f) {
            SetHydraulicParameters(s, soilTextures[kFallbackParameterRow]);
            s.satDeficit = 0.2f;
            s.waterTable = 1.0f;
            s.pondWater = 0.0f;
            s.unsatStorage = static_cast<float>(s.waterTable * classRow.fieldCapacity);
            s.maxDepthZ = 2.0f;
            continue;
        }

        for (int k = 0; k < kSoilTextureRows; ++k) {
            const SoilTextureRow& row = soilTextures[k];
            if (row.textureId != tex) continue;
            SetHydraulicParameters(s, row);
            // The soil depth raster is used where it lies above kSoilDepthNoData; otherwise the
            // table row's depth is used.
            s.maxDepthZ = soilDepthRow[i] > kSoilDepthNoData ? soilDepthRow[i]
                                                     : static_cast<float>(row.soilDepth);
            s.waterTable = waterTableRow[i];
            // The water table lies within the soil profile: one below its bottom would give
            // the first day's lateral flow a negative transmissivity.
            if (water == WaterModel::Conserving && s.waterTable > s.maxDepthZ)
                s.waterTable = s.maxDepthZ;
            s.surfaceTemp = soilTempRow[i];
            for (int c = 0; c < kSoilCarbonPools; ++c) s.soilCarbon[c] = carbonRows[c][i];
            for (int b = 0; b < kBiomassPools; ++b) s.biomass[b] = biomassRows[b][i];
            s.nitrogen = kInitialNitrogen;
            for (int c = 0; c < 12; ++c) s.cnRatio[c] = kInitialCnRatio[c];
            for (float& t : s.soilTemp) t = 0.0f;
            s.pondWater = 0.0f;
        }

        // Water above the soil profile's bottom or the water table is split into field
        // capacity storage and the remaining deficit down to saturation.
        const float z = std::min(s.maxDepthZ, s.waterTable);
        // With field capacity 0.3, porosity 0.45, depth 1.5 and water table 0.8, z = 0.8, the
        // storage is 0.24 and the deficit is 0.36 - 0.24 = 0.12. Porosity is capped at 1.
        if (z > 0.0f) {
            s.unsatStorage = static_cast<float>(classRow.fieldCapacity * z);
            s.satDeficit =
                static_cast<float>(std::min(classRow.porosity, 1.0) * z - s.unsatStorage);
        } else {
            // When z is 0 or below, the deficit takes z itself and the storage is empty.
            s.satDeficit = z;
            s.unsatStorage = 0.0f;
        }
    }
}

// The depth is computed in double and then narrowed. For swe 0.1 and density 250 it is 0.1 x 1000
// / 250 = 0.4.
float InitialSnowDepth(float snowSwe, float snowDensity) {
    if (snowDensity <= 0.0f) return 0.0f;
    return static_cast<float>(static_cast<double>(snowSwe) * 1000.0 / snowDensity);
}

}  // namespace ostrel
