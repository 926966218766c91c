/*
 * Builds the canopy phase's raster table and the typed view of one line of it. Entries are pushed
 * in exactly the order of the CanopyRaster enum, so each enum value is the index of its entry.
 * ViewCanopyLine reads rows by those same indices. Adding or reordering a group therefore means
 * changing the enum, the table and the view together.
 */
#include "model/CanopyPhaseRasters.h"

#include "model/RunContext.h"

namespace ostrel {

std::vector<PhaseRaster> CanopyPhaseRasterTable() {
    using E = RasterElement;
    using D = RasterDay;
    using A = RasterAccess;
    std::vector<PhaseRaster> t;
    t.reserve(kCanopyRasters);
    // Input rasters have no output slot (-1) and are byte rasters read as static data, not per
    // day.
    auto input = [&](InputRaster in, const char* what) {
        t.push_back({-1, in, E::kByte, D::kStatic, A::kRead, what});
    };
    // Output-slot entries carry no input raster, and `optional` defaults to false.
    auto slot = [&](int s, E e, D d, A a, const char* what, bool optional = false) {
        t.push_back({s, InputRaster::kNone, e, d, a, what, optional});
    };
    input(InputRaster::kTexture, "soil texture raster");
    input(InputRaster::kLandCover, "land cover raster");
    input(InputRaster::kLai, "leaf area index raster");
    input(InputRaster::kMask, "watershed mask raster");
    for (int field : kDaySoilFields)
        slot(kSoilFieldSlot[field], E::kFloat32, D::kDayBefore, A::kRead,
             "soil state raster of the previous day");
    // The snow slots appear twice: here they are read for day d-1, and at the end of the table
    // they are written for day d.
    for (int k = 0; k < kSnowRows; ++k)
        slot(kSnowSlot[k], E::kFloat32, D::kDayBefore, A::kRead, "snow raster of the previous day");
    for (int k = 0; k < kClimateRows; ++k)
        slot(kClimateSlot[k], E::kInt16, D::kDay, A::kRead,
             "climate raster (run the climate interpolation for day %d first)");
    // The canopy conductance has no catalogue name: it is written only when a template is set.
    for (int k = 0; k < kCanopyWaterRasterFields; ++k)
        slot(kCanopyWaterSlot[k], E::kFloat32, D::kDay, A::kWrite, "the canopy water raster",
             kCanopyWaterSlot[k] == kSlotConductance);
    for (int k = 0; k < kEnergyRows; ++k)
        slot(kEnergySlot[k], E::kFloat32, D::kDay, A::kWrite, "the snowmelt raster");
    for (int k = 0; k < kCarbonRows; ++k)
        slot(kCarbonSlot[k], E::kFloat32, D::kDay, A::kWrite, "the daily flux raster");
    slot(kSlotWaterIn, E::kFloat32, D::kDay, A::kWrite, "the water input raster");
    for (int k = 0; k < kSnowRows; ++k)
        slot(kSnowSlot[k], E::kFloat32, D::kDay, A::kWrite, "the snow raster");
    return t;
}

CanopyLineView ViewCanopyLine(PhaseRasterFiles& f) {
    // Value-initializing the view leaves every stateBefore pointer null except the day fields set
    // below.
    CanopyLineView v{};
    v.texture = f.Row<uint8_t>(kCanopyTexture);
    v.landCover = f.Row<uint8_t>(kCanopyLandCover);
    v.laiBytes = f.Row<uint8_t>(kCanopyLai);
    v.mask = f.Row<uint8_t>(kCanopyMask);
    // Entry kCanopyStateBefore + k holds the k-th field of kDaySoilFields, in the order the table
    // pushed them, and is stored under that field's own index.
    for (int k = 0; k < kSoilStateDayFields; ++k)
        v.stateBefore[kDaySoilFields[k]] = f.Row<float>(kCanopyStateBefore + k);
    for (int k = 0; k < kSnowRows; ++k) v.snowBefore[k] = f.Row<float>(kCanopySnowBefore + k);
    for (int k = 0; k < kClimateRows; ++k) v.climate[k] = f.Row<int16_t>(kCanopyClimate + k);
    for (int k = 0; k < kCanopyWaterRasterFields; ++k)
        v.canopyWater[k] = f.Row<float>(kCanopyWaterOut + k);
    for (int k = 0; k < kEnergyRows; ++k) v.energy[k] = f.Row<float>(kCanopyEnergyOut + k);
    for (int k = 0; k < kCarbonRows; ++k) v.carbon[k] = f.Row<float>(kCanopyCarbonOut + k);
    v.waterIn = f.Row<float>(kCanopyWaterInOut);
    for (int k = 0; k < kSnowRows; ++k) v.snow[k] = f.Row<float>(kCanopySnowOut + k);
    return v;
}

}  // namespace ostrel
