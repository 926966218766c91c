// Vertical soil water: a bucket above a moving water table. The soil column of a pixel is the
// water-table depth z, the unsaturated storage U above it and the saturation deficit SD. Each
// day the water reaching the ground, the transpiration and ground evaporation, percolation from
// the unsaturated into the saturated zone, capillary rise back from the water table and the
// lateral base flow move the water table and U, within field capacity and the profile depth.
//
// Hydraulic conductivity follows Campbell (1974): K = Kv s^(2b + 3) with s = theta / porosity.
// Percolation is a linearised implicit gravity drainage of that conductivity over one day.
// Capillary rise follows the steady upward flux from a water table of Gardner (1958) in the
// form used by Eagleson (1978): Kz ((psi / (z - psi)) (1 + 1.5 / (3b + 1)))^(3b + 2), with the
// saturated conductivity decaying exponentially with depth as in the lateral flow.
//
// The run's water model picks the rules of a pixel's day (SoilColumnDay.h): the original ones,
// or those under which the column's water changes by its fluxes alone. The step computes in
// single precision; the two rate functions compute in double.
#include "processes/VerticalSoilWater.h"

#include <algorithm>
#include <cmath>

#include "processes/SoilColumnDay.h"
#include "project/SentinelValues.h"
#include "project/SoilTextureClass.h"

namespace ostrel {
namespace {

constexpr double kTimeStep = 1.0;  // day

}  // namespace

double PercolationRate(const SoilState& soil, double porosity) {
    const double b = soil.soilB;
    const double kv = soil.ksVert;
    const double u = soil.unsatStorage;
    const double z = soil.waterTable;

    const double e = 2.0 * b + 3.0;
    const double theta = u / z;
    const double s = theta / porosity;
    const double k0 = kv * std::pow(s, e);
    const double k1 = kv * std::pow(s, e - 1.0);

    // Quadratic in the end-of-day moisture x of the implicit drainage.
    const double a = e * kTimeStep * k1 / porosity;
    const double bq = (1.0 - e * kTimeStep) * k0 - (porosity - theta) * z - e * kTimeStep * k1;
    const double c = z * theta * (porosity - theta) - (1.0 - e * kTimeStep) * k0 * porosity;
    const double x = (-bq - std::sqrt(bq * bq - 4.0 * a * c)) / (2.0 * a);

    return k0 + e * kTimeStep * k1 * (x - theta) / porosity;
}

double CapillarySuction(const SoilState& soil, double porosity) {
    const double m = soil.k0DecayM;
    const double u = soil.unsatStorage;
    const double z = soil.waterTable;
    // The exponent is the conductivity decay parameter m, not the Campbell b.
    return soil.satSuction / std::pow(u / (z * porosity), -m);
}

double CapillaryRise(const SoilState& soil, double porosity) {
    return CapillaryRiseAtSuction(soil, CapillarySuction(soil, porosity));
}

double CapillaryRiseAtSuction(const SoilState& soil, double suction) {
    const double m = soil.k0DecayM;
    const double b = soil.soilB;
    const double kv = soil.ksVert;
    const double z = soil.waterTable;

    const double kz = (m == 0.0 || z <= 0.01) ? kv : kv * std::exp(-m * z);
    const double psi = suction;
    if (z <= 0.1) return 0.0;
    return kz * std::pow((psi / (z - psi)) * (1.0 + 1.5 / (3.0 * b + 1.0)), 3.0 * b + 2.0);
}

ColumnRates ColumnRatesAt(const SoilState& soil, float saturation,
                          const SoilRetention& soilClass) {
    const float porosity = soilClass.porosity;
    const float fieldCap = soilClass.fieldCapacity;
    const float depth = soil.waterTable;
    ColumnRates rates;
    if (saturation > soilClass.wiltingPoint) {
        const double rate = PercolationRate(soil, porosity);
        rates.percolation = (std::isnan(rate) || rate < 0.0) ? 0.0f : static_cast<float>(rate);
    }
    if (saturation < fieldCap) {
        // The rise can at most bring the unsaturated zone to field capacity. Once the suction
        // head reaches the water-table depth the flux formula has no finite positive value and
        // that limit is the rise.
        const float limit = (fieldCap - saturation) * depth;
        const double z = depth;
        const double suction = CapillarySuction(soil, porosity);
        const double r = CapillaryRiseAtSuction(soil, suction);
        if ((z > 0.1 && suction >= z) || !std::isfinite(r)) {
            rates.rise = limit;
        } else {
            rates.rise = std::min(static_cast<float>(r), limit);
        }
    }
    return rates;
}

void ComputeVerticalSoilWater(const SoilLine& line) {
    const PixelRange range = line.range;
    float* baseflowRow = line.baseflow;
    const float* waterInputRow = line.waterInput;
    float* runoffRow = line.runoff;
    const uint8_t* textureRow = line.texture;
    const SoilTextureRow* soilTextures = line.soilTextures;
    SoilState* soilRow = line.soil;
    float* capillaryRiseRow = line.capillaryRise;
    float* percolationRow = line.percolation;
    const CanopyWaterFluxes* canopyWaterRow = line.canopyWater;
    const uint8_t* landCoverRow = line.landCover;
    const uint8_t* maskRow = line.mask;
    const bool conserving = line.water == WaterModel::Conserving;
    for (int p = range.begin; p < range.end; ++p) {
        SoilState& soil = soilRow[p];
        if (!IsActivePixel(landCoverRow[p], maskRow[p])) {
            runoffRow[p] = kInactiveSoilFill;
            baseflowRow[p] = kInactiveSoilFill;
            capillaryRiseRow[p] = kInactiveSoilFill;
            percolationRow[p] = kInactiveSoilFill;
            soil.waterTable = kInactiveSoilFill;
            continue;
        }

        const SoilTextureRow& texture = soilTextures[TextureClassRow(textureRow[p])];
        const SoilRetention soilClass{static_cast<float>(texture.porosity),
                                      static_cast<float>(texture.fieldCapacity),
                                      static_cast<float>(texture.wiltingPoint)};

        // Canopy fluxes arrive in mm/day.
        const CanopyWaterFluxes& flux = canopyWaterRow[p];
        ColumnWater water{};
        water.loss = (flux.transpUnsat + flux.transpSat + flux.understoryTransp +
                      flux.mossTransp + flux.groundEvap) /
                     1000.0f;
        water.transpUnsat = flux.transpUnsat / 1000.0f;
        water.transpSat = flux.transpSat / 1000.0f;
        water.understory = flux.understoryTransp / 1000.0f;
        water.moss = flux.mossTransp / 1000.0f;
        water.groundEvap = flux.groundEvap / 1000.0f;
        water.input = waterInputRow[p];
        // Where the lateral flow computed no exchange (an elevation void), no base flow arrives;
        // the row keeps its fill.
        water.baseflow = baseflowRow[p] == kBaseflowFill ? 0.0f : baseflowRow[p];

        const ColumnDayResult day = conserving
                                        ? ConservingColumnDay(soil, soilClass, water, runoffRow[p])
                                        : DescribedColumnDay(soil, soilClass, water, runoffRow[p]);
        capillaryRiseRow[p] = day.rise;
        percolationRow[p] = day.percolation;
        if (conserving) line.unmetDemand[p] += day.unmetDemand;
    }
}

}  // namespace ostrel
