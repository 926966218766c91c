/*
 * Builds the soil phase's raster table in exactly the order of the SoilRaster enum, and maps one
 * line of the opened files onto the named SoilLineView pointers by those same indices.
 * ViewSoilLine looks rows up by enum value, so the push order here and the enum must agree entry
 * by entry. If one is reordered without the other, routines read the wrong raster.
 */
#include "model/SoilPhaseRasters.h"

#include <algorithm>
#include <cstddef>

#include "model/RunContext.h"

namespace ostrel {

namespace {
// The position of the water table in SoilState, with the struct taken as consecutive floats. For
// example, a waterTable at byte offset 12 gives field 3.
constexpr int kWaterTableField = offsetof(SoilState, waterTable) / sizeof(float);
}  // namespace

std::vector<PhaseRaster> SoilPhaseRasterTable() {
    using E = RasterElement;
    using D = RasterDay;
    using A = RasterAccess;
    std::vector<PhaseRaster> t;
    // kSoilRasters is the table's final length, so reserving it avoids reallocation while pushing.
    t.reserve(kSoilRasters);
    using L = RasterLines;
    // input adds a project input raster, with slot -1, which is static and read-only. slot adds an
    // output-path slot with its own day, access and element type.
    auto input = [&](InputRaster in, E e, const char* what, L lines = L::kBand) {
        t.push_back({-1, in, e, D::kStatic, A::kRead, what, false, lines});
    };
    auto slot = [&](int s, E e, D d, A a, const char* what, L lines = L::kBand) {
        t.push_back({s, InputRaster::kNone, e, d, a, what, false, lines});
    };
    // Fills the kSoilFieldsBefore group, indexed by field. Static fields are read from their fixed
    // file and the others from day d-1, all in three-line windows.
    for (int field = 0; field < kSoilStateFields; ++field) {
        const bool isStatic = std::find(kStaticSoilFields.begin(), kStaticSoilFields.end(),
                                        field) != kStaticSoilFields.end();
        slot(kSoilFieldSlot[field], E::kFloat32, isStatic ? D::kStatic : D::kDayBefore, A::kRead,
             isStatic ? "static soil raster" : "soil state raster of the previous day",
             RasterLines::kWindow);
    }
    input(InputRaster::kDem, E::kFloat32, "elevation raster", RasterLines::kWindow);
    input(InputRaster::kMask, E::kByte, "watershed mask raster", RasterLines::kBandAndLineAbove);
    input(InputRaster::kTexture, E::kByte, "soil texture raster");
    input(InputRaster::kLandCover, E::kByte, "land cover raster");
    slot(kSlotWaterIn, E::kFloat32, D::kDay, A::kRead, "water input raster of the day");
    slot(kSlotSnowDepth, E::kFloat32, D::kDayBefore, A::kRead,
         "snow depth raster of the previous day");
    slot(kSlotNpp, E::kFloat32, D::kDay, A::kRead, "NPP raster of the day");
    slot(kSlotTmax, E::kInt16, D::kDay, A::kRead, "maximum temperature climate raster");
    // Only the first kCanopyWaterReadBack canopy water slots are listed, matching the width given
    // to kSoilCanopyWater.
    for (int k = 0; k < kCanopyWaterReadBack; ++k)
        slot(kCanopyWaterSlot[k], E::kFloat32, D::kDay, A::kRead, "canopy water raster of the day");
    // The written state rasters follow kDaySoilFields order, which ViewSoilLine uses to place them
    // by field index.
    for (int field : kDaySoilFields)
        slot(kSoilFieldSlot[field], E::kFloat32, D::kDay, A::kWrite, "the soil state raster");
    for (int k = 0; k < kSoilOutRows; ++k)
        slot(kSoilOutSlot[k], E::kFloat32, D::kDay, A::kWrite, "the soil flux raster");
    // The five entries from here form the kSoilAround group in kAround order: DEM, water table,
    // mask, land cover and texture. Four of these rasters already appear above; here they are
    // listed again with the wider two-lines-around range.
    const L around = L::kTwoLinesAround;
    input(InputRaster::kDem, E::kFloat32, "elevation raster", around);
    slot(kSoilFieldSlot[kWaterTableField], E::kFloat32, D::kDayBefore, A::kRead,
         "soil state raster of the previous day", around);
    input(InputRaster::kMask, E::kByte, "watershed mask raster", around);
    input(InputRaster::kLandCover, E::kByte, "land cover raster", around);
    input(InputRaster::kTexture, E::kByte, "soil texture raster", around);
    return t;
}

SoilLineView ViewSoilLine(PhaseRasterFiles& f) {
    // Value-initialised so that every pointer not set below stays null, such as stateOut of the
    // static fields and canopy water entries past the read-back count.
    SoilLineView v{};
    for (int k = 0; k < kSoilStateFields; ++k)
        v.fieldsBefore[k] = f.Row<float>(kSoilFieldsBefore + k);
    v.dem = f.Row<float>(kSoilDem);
    v.mask = f.Row<uint8_t>(kSoilMask);
    v.texture = f.Row<uint8_t>(kSoilTexture);
    v.landCover = f.Row<uint8_t>(kSoilLandCover);
    v.waterIn = f.Row<float>(kSoilWaterIn);
    v.snowDepthBefore = f.Row<float>(kSoilSnowDepthBefore);
    v.npp = f.Row<float>(kSoilNpp);
    v.tmax = f.Row<int16_t>(kSoilTmax);
    for (int k = 0; k < kCanopyWaterReadBack; ++k)
        v.canopyWater[k] = f.Row<float>(kSoilCanopyWater + k);
    for (int k = 0; k < kSoilStateDayFields; ++k)
        v.stateOut[kDaySoilFields[k]] = f.Row<float>(kSoilStateOut + k);
    for (int k = 0; k < kSoilOutRows; ++k) v.out[k] = f.Row<float>(kSoilFluxOut + k);
    return v;
}

}  // namespace ostrel
