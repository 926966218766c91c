// Soil carbon and nitrogen: the daily update of the vegetation biomass pools, the nine litter
// and soil organic matter pools and their C:N ratios, heterotrophic respiration, NEP and the
// plant nitrogen uptake of every active pixel of a line.
//
// NPP is allocated to wood, coarse roots, leaves and fine roots; their turnover feeds coarse
// debris and the structural and metabolic litter pools, which are advanced implicitly in their
// own loss. The microbial and humus pools (surface microbes, soil microbes, slow, passive)
// follow explicitly, in that order, from the already updated donors (CENTURY pool structure,
// Parton et al. 1987, 1993). Decomposition is scaled by a soil temperature factor of the Lloyd
// and Taylor (1994) form and a moisture factor of the relative saturation of the unsaturated
// zone. Nitrogen available to plants is the microbial supply, the net mineralisation of the
// pools (release minus what the receiving pools bind at their own C:N) and a fixed deposition;
// uptake saturates with the fine-root pool.
//
// Under the conserving water rules every flow leaves one pool with the value it enters the
// next with, and the respiration is what the pools lose: an implicit litter pool X' = (X +
// input) / (K + 1) loses K X' and respires k[X->CO2] X'; an explicit pool loses K X and passes
// on k X to the pools downstream. The described rules respire the litter's start-of-day
// values and feed the slow and passive pools with the updated microbial and slow donors.
//
// Arithmetic is double; pools and ratios are read from and stored to float32 fields.

#include "processes/SoilCarbonNitrogen.h"

#include <cmath>

#include "processes/SoilCarbonParameters.h"
#include "project/SentinelValues.h"

namespace ostrel {
namespace {

// Fill of the day's maximum-temperature raster where the elevation is no-data.

// The microbial pools hold a fixed C:N.
constexpr double kMicrobialCn = 12.0;

// A new C:N ratio is kept only when its nitrogen denominator is positive and finite and the
// ratio itself is positive and finite; otherwise the pool keeps its start-of-day ratio. An
// empty pool that receives no nitrogen has no ratio of its own yet; a pool that receives
// nitrogen but no carbon (litter carbon comes from the start-of-day vegetation, litter
// nitrogen from the updated one) or whose carbon fell below zero has none either, and a zero
// ratio would divide the next day's mineralisation by zero.
double NewCnRatio(double carbon, double nitrogen, double startOfDay) {
    if (!(nitrogen > 0.0) || !std::isfinite(nitrogen)) return startOfDay;
    const double ratio = carbon / nitrogen;
    return (ratio > 0.0 && std::isfinite(ratio)) ? ratio : startOfDay;
}

void FillInactivePixel(SoilState& st, float* nep, float* rh) {
    for (float& v : st.soilCarbon) v = kInactiveCarbonFill;
    for (float& v : st.biomass) v = kInactiveCarbonFill;
    st.nitrogen = kInactiveCarbonFill;
    for (float& v : st.cnRatio) v = kInactiveCarbonFill;
    *nep = kInactiveCarbonFill;
    *rh = kInactiveCarbonFill;
}

}  // namespace

DecompositionCoefficients AnnualDecompositionRates(double silt, double clay) {
    DecompositionCoefficients annual = TextureIndependentDecompositionRates();
    SetTextureDecompositionRates(annual, silt, clay);
    return annual;
}

float NitrogenUptakeFactor(int ta) { return static_cast<float>(2.5 * std::pow(2.5, ta / 10.0)); }

SurfaceTemperatureTerms EvaluateSurfaceTemperatureTerms(double ts) {
    return SurfaceTemperatureTerms{std::pow(2.0, ts / 10.0), DecompositionTemperatureFactor(ts)};
}

namespace {

// Neighbouring pixels mostly share their texture, their class and the whole degrees of their
// day's maximum temperature, and sometimes their surface temperature; each term that depends
// on one of these alone comes from `memos`.
void AdvancePixel(SoilState& st, uint8_t textureId,
                  double waterInput, double npp, uint8_t landCover, int16_t tmaxTenths,
                  float* nep, float* rhOut, bool conserving,
                  const SoilTextureRow* soilTextures, SoilCarbonNitrogenMemos& memos) {
    namespace cp = carbon_pool;
    namespace cn = cn_ratio;
    namespace bp = biomass_pool;

    // Temperature factors. The air temperature is taken in whole degrees (truncated); on an
    // elevation void the climate raster holds its fill and the day counts as 0 degrees.
    const int ta = tmaxTenths == kClimateNoData ? 0 : tmaxTenths / 10;
    const float fN = memos.nitrogenUptake(ta);
    const double ts = st.surfaceTemp;
    const SurfaceTemperatureTerms tsTerms = memos.surfaceTemperature(ts);
    const double q = tsTerms.q;
    const double fT = tsTerms.fT;

    // Moisture factor.
    const SoilCarbonTexture texture = LookupSoilCarbonTexture(textureId, soilTextures);
    const double fW = DecompositionMoistureFactor(st.unsatStorage, st.waterTable, texture.porosity);

    // Daily coefficients.
    const double e = fT * fW;
    const DecompositionCoefficients annualHere =
        memos.annualDecomposition(texture.silt, texture.clay);
    const VegetationCarbonParameters& veg = conserving
                                                ? memos.balancedVegetationCarbon(landCover)
                                                : memos.vegetationCarbon(landCover);
    const DecompositionCoefficients k = DailyDecompositionRates(annualHere, e, veg.scaling);

    const double aW = veg.allocation[bp::kWood];
    const double aCR = veg.allocation[bp::kCoarseRoot];
    const double aL = veg.allocation[bp::kLeaf];
    const double aFR = veg.allocation[bp::kFineRoot];
    double turnover[4];
    DailyVegetationTurnover(veg, e, turnover);
    const double kW = turnover[bp::kWood];
    const double kCR = turnover[bp::kCoarseRoot];
    const double kL = turnover[bp::kLeaf];
    const double kFR = turnover[bp::kFineRoot];

    // Start-of-day pools and ratios, read once the coefficients are known: read before the
    // calls above, every one of them would be saved to memory and loaded back around them.
    const double w0 = st.biomass[bp::kWood];
    const double cr0 = st.biomass[bp::kCoarseRoot];
    const double l0 = st.biomass[bp::kLeaf];
    const double fr0 = st.biomass[bp::kFineRoot];
    const double cd0 = st.soilCarbon[cp::kCd];
    const double ssd0 = st.soilCarbon[cp::kSsd];
    const double smd0 = st.soilCarbon[cp::kSmd];
    const double fsd0 = st.soilCarbon[cp::kFsd];
    const double fmd0 = st.soilCarbon[cp::kFmd];
    const double sm0 = st.soilCarbon[cp::kSm];
    const double m0 = st.soilCarbon[cp::kM];
    const double s0 = st.soilCarbon[cp::kS];
    const double p0 = st.soilCarbon[cp::kP];
    const double cnCd = st.cnRatio[cn::kCd];
    const double cnSsd = st.cnRatio[cn::kSsd];
    const double cnSmd = st.cnRatio[cn::kSmd];
    const double cnFsd = st.cnRatio[cn::kFsd];
    const double cnFmd = st.cnRatio[cn::kFmd];
    const double cnSm = st.cnRatio[cn::kSm];
    const double cnM = st.cnRatio[cn::kM];
    const double cnS = st.cnRatio[cn::kS];
    const double cnP = st.cnRatio[cn::kP];
    const double cnW = st.cnRatio[cn::kW];
    const double cnFr = st.cnRatio[cn::kFr];
    const double cnL = st.cnRatio[cn::kL];

    // Total loss coefficient of each pool: respiration first, then the flows in table order.
    const double kCdAll = k.cdCo2 + k.cdM + k.cdS;
    const double kSsdAll = k.ssdCo2 + k.ssdSm + k.ssdS;
    const double kSmdAll = k.smdCo2 + k.smdSm;
    const double kFsdAll = k.fsdCo2 + k.fsdM + k.fsdS;
    const double kFmdAll = k.fmdCo2 + k.fmdM;
    const double kSmAll = k.smCo2 + k.smS;
    const double kMAll = k.mCo2 + k.mP + k.mS;
    const double kSAll = k.sCo2 + k.sP + k.sM;
    const double kPAll = k.pCo2 + k.pM;

    // Vegetation.
    const double w1 = w0 + aW * npp - kW * w0;
    const double cr1 = cr0 + aCR * npp - kCR * cr0;
    const double l1 = l0 + aL * npp - kL * l0;
    const double fr1 = fr0 + aFR * npp - kFR * fr0;

    // Litter, implicit in each pool's own loss; inputs from start-of-day vegetation. 12.1 % of
    // leaf and fine-root litter is metabolic.
    const double cd1 = cd0 + (kW * w0 + kCR * cr0 - kCdAll * cd0) / (kCdAll + 1.0);
    const double ssd1 = ssd0 + ((1.0 - 0.121) * kL * l0 - kSsdAll * ssd0) / (kSsdAll + 1.0);
    const double smd1 = smd0 + (0.121 * kL * l0 - kSmdAll * smd0) / (kSmdAll + 1.0);
    const double fsd1 = fsd0 + ((1.0 - 0.121) * kFR * fr0 - kFsdAll * fsd0) / (kFsdAll + 1.0);
    const double fmd1 = fmd0 + (0.121 * kFR * fr0 - kFmdAll * fmd0) / (kFmdAll + 1.0);

    // Microbial and humus pools, explicit, each from the donors already updated. The litter
    // donors lose K X' and pass on k X'. The microbial and slow donors lose K X with their
    // start-of-day values: under the conserving rules the slow and passive pools receive k X
    // of the same values, the described rules pass on k X' of the updated ones, which
    // creates k (X' - X) of carbon.
    const double sm1 = sm0 + k.ssdSm * ssd1 + k.smdSm * smd1 - kSmAll * sm0;
    const double m1 = m0 + k.fsdM * fsd1 + k.fmdM * fmd1 + k.cdM * cd1 + k.sM * s0 + k.pM * p0 -
                      kMAll * m0;
    const double smToS = conserving ? sm0 : sm1;
    const double mToSP = conserving ? m0 : m1;
    const double s1 = s0 + k.mS * mToSP + k.cdS * cd1 + k.fsdS * fsd1 + k.smS * smToS +
                      k.ssdS * ssd1 - kSAll * s0;
    const double sToP = conserving ? s0 : s1;
    const double p1 = p0 + k.mP * mToSP + k.sP * sToP - kPAll * p0;

    st.biomass[bp::kWood] = static_cast<float>(w1);
    st.biomass[bp::kCoarseRoot] = static_cast<float>(cr1);
    st.biomass[bp::kLeaf] = static_cast<float>(l1);
    st.biomass[bp::kFineRoot] = static_cast<float>(fr1);
    st.soilCarbon[cp::kCd] = static_cast<float>(cd1);
    st.soilCarbon[cp::kSsd] = static_cast<float>(ssd1);
    st.soilCarbon[cp::kSmd] = static_cast<float>(smd1);
    st.soilCarbon[cp::kFmd] = static_cast<float>(fmd1);
    st.soilCarbon[cp::kFsd] = static_cast<float>(fsd1);
    st.soilCarbon[cp::kM] = static_cast<float>(m1);
    st.soilCarbon[cp::kS] = static_cast<float>(s1);
    st.soilCarbon[cp::kP] = static_cast<float>(p1);
    st.soilCarbon[cp::kSm] = static_cast<float>(sm1);

    // Heterotrophic respiration, and NEP, floored at the fill value. The explicit pools respire
    // their start-of-day values. The litter respires its start-of-day values under the
    // described rules, its updated ones (what its implicit update takes out) under the
    // conserving rules: k[X->CO2] (X - X') more or less than the pool gives off.
    const double cdR = conserving ? cd1 : cd0;
    const double ssdR = conserving ? ssd1 : ssd0;
    const double smdR = conserving ? smd1 : smd0;
    const double fsdR = conserving ? fsd1 : fsd0;
    const double fmdR = conserving ? fmd1 : fmd0;
    const double rh = k.cdCo2 * cdR + k.ssdCo2 * ssdR + k.smdCo2 * smdR + k.fsdCo2 * fsdR +
                      k.fmdCo2 * fmdR + k.smCo2 * sm0 + k.mCo2 * m0 + k.sCo2 * s0 + k.pCo2 * p0;
    float nepValue = static_cast<float>(npp - rh);
    if (nepValue < kInactiveCarbonFill) nepValue = kInactiveCarbonFill;
    *nep = nepValue;
    *rhOut = static_cast<float>(rh);

    // Nitrogen available for uptake: microbial supply, net mineralisation, deposition.
    const double supplyRate = static_cast<float>(0.15 / 365.0);
    const double microbes = static_cast<float>((sm0 + m0) / 200.0);
    const double ns = supplyRate * q * (waterInput / 0.45) * microbes;
    const double released = kCdAll * cd0 / cnCd + kSsdAll * ssd0 / cnSsd + kSmdAll * smd0 / cnSmd +
                            kFsdAll * fsd0 / cnFsd + kFmdAll * fmd0 / cnFmd + kSmAll * sm0 / cnSm +
                            kMAll * m0 / cnM + kSAll * s0 / cnS + kPAll * p0 / cnP;
    const double bound = (k.ssdSm * ssd0 + k.smdSm * smd0) / cnSm + (k.sP * s0 + k.mP * m0) / cnP +
                         (k.fsdM * fsd0 + k.fmdM * fmd0 + k.cdM * cd0 + k.sM * s0 + k.pM * p0) / cnM +
                         (k.fsdS * fsd0 + k.cdS * cd0 + k.mS * m0) / cnS;
    const double nm = released - bound;
    const double nav = ns + nm + 0.000821917808219178;  // 0.3 / 365

    // Uptake, saturating with the fine roots; never negative or undefined.
    double nu = fN * nav / (0.35 * nav / fr0 + 1.0);
    if (!(nu >= 0.0) || !std::isfinite(nu)) nu = 0.0;
    st.nitrogen = static_cast<float>(nu);

    // C:N of the vegetation: the uptake is shared over the new tissue by its allocation.
    const double a = aL / cnL + aFR / cnFr + (aW + aCR) / cnW;
    const double share = nu / a;
    const double cnL1 =
        NewCnRatio(aL * npp + (1.0 - kL) * l0, (1.0 - kL) * l0 / cnL + share * aL / cnL, cnL);
    const double cnFr1 = NewCnRatio(aFR * npp + (1.0 - kFR) * fr0,
                                    (1.0 - kFR) * fr0 / cnFr + share * aFR / cnFr, cnFr);
    const double cnW1 = NewCnRatio((aW + aCR) * npp + w0 + cr0,
                                   (w0 + cr0) / cnW + share * (aW + aCR) / cnW, cnW);

    // C:N of the litter: litter nitrogen goes to the structural pools, none to the metabolic.
    const double cnCd1 =
        NewCnRatio(cd1, cd0 / cnCd + (kW * w1 + kCR * cr1) / cnW1 - kCdAll * cd0 / cnCd, cnCd);
    const double cnSsd1 =
        NewCnRatio(ssd1, ssd0 / cnSsd + kL * l1 / cnL1 - kSsdAll * ssd0 / cnSsd, cnSsd);
    const double cnSmd1 = NewCnRatio(smd1, smd0 / cnSmd - kSmdAll * smd0 / cnSmd, cnSmd);
    const double cnFsd1 =
        NewCnRatio(fsd1, fsd0 / cnFsd + kFR * fr1 / cnFr1 - kFsdAll * fsd0 / cnFsd, cnFsd);
    const double cnFmd1 = NewCnRatio(fmd1, fmd0 / cnFmd - kFmdAll * fmd0 / cnFmd, cnFmd);

    // Microbial and humus C:N.
    const double cnS1 = NewCnRatio(
        s1,
        s0 / cnS + k.ssdS * ssd0 / cnSsd1 + k.fsdS * fsd0 / cnFsd1 + k.cdS * cd0 / cnCd1 +
            k.mS * m0 / kMicrobialCn + k.smS * sm0 / kMicrobialCn - kSAll * s0 / cnS,
        cnS);
    const double cnP1 =
        NewCnRatio(p1, p0 / cnP + k.sP * s0 / cnS + k.mP * m0 / kMicrobialCn - kPAll * p0 / cnP, cnP);

    st.cnRatio[cn::kCd] = static_cast<float>(cnCd1);
    st.cnRatio[cn::kSsd] = static_cast<float>(cnSsd1);
    st.cnRatio[cn::kSmd] = static_cast<float>(cnSmd1);
    st.cnRatio[cn::kFsd] = static_cast<float>(cnFsd1);
    st.cnRatio[cn::kFmd] = static_cast<float>(cnFmd1);
    st.cnRatio[cn::kSm] = static_cast<float>(kMicrobialCn);
    st.cnRatio[cn::kM] = static_cast<float>(kMicrobialCn);
    st.cnRatio[cn::kS] = static_cast<float>(cnS1);
    st.cnRatio[cn::kP] = static_cast<float>(cnP1);
    st.cnRatio[cn::kW] = static_cast<float>(cnW1);
    st.cnRatio[cn::kFr] = static_cast<float>(cnFr1);
    st.cnRatio[cn::kL] = static_cast<float>(cnL1);
}

}  // namespace

void ComputeSoilCarbonNitrogen(const SoilLine& line, SoilCarbonNitrogenMemos& memos) {
    const PixelRange range = line.range;
    SoilState* soilRow = line.soil;
    const uint8_t* textureRow = line.texture;
    const float* waterInputRow = line.waterInput;
    const float* nppRow = line.npp;
    const uint8_t* landCoverRow = line.landCover;
    const int16_t* tmaxTenthsRow = line.tmaxTenths;
    const uint8_t* maskRow = line.mask;
    float* nepRow = line.nep;
    float* rhRow = line.rh;
    const SoilTextureRow* soilTextures = line.soilTextures;
    // The conserving rules neither create nor destroy carbon: allocation fractions that do not
    // add up to 1 are scaled to 1, and every flow and the respiration use the pool values the
    // pools themselves lose.
    const bool conserving = line.water == WaterModel::Conserving;
    for (int p = range.begin; p < range.end; ++p) {
        if (!IsActivePixel(landCoverRow[p], maskRow[p])) {
            FillInactivePixel(soilRow[p], &nepRow[p], &rhRow[p]);
            continue;
        }
        AdvancePixel(soilRow[p], textureRow[p], waterInputRow[p], nppRow[p], landCoverRow[p],
                     tmaxTenthsRow[p], &nepRow[p], &rhRow[p], conserving, soilTextures,
                     memos);
    }
}

}  // namespace ostrel
