// Vegetation class of a land-cover code: a class holds a code when the code lies in the
// class's inclusive range of the project's land-cover table; a caller tests the classes in
// its own order and the first range that holds the code wins.
#include "processes/LandCoverClass.h"

namespace ostrel {

bool InLandCoverRange(int code, VegClass vegClass, const int32_t* landCoverRanges) {
    int minIndex = 0;
    int maxIndex = 0;
    switch (vegClass) {
        case kConifer: minIndex = kConiferMin; maxIndex = kConiferMax; break;
        case kDeciduous: minIndex = kDeciduousMin; maxIndex = kDeciduousMax; break;
        case kMixed: minIndex = kMixedMin; maxIndex = kMixedMax; break;
        case kAgricultural: minIndex = kAgriculturalMin; maxIndex = kAgriculturalMax; break;
        case kPasture: minIndex = kPastureMin; maxIndex = kPastureMax; break;
        case kOpen: minIndex = kOpenMin; maxIndex = kOpenMax; break;
        case kUrban: minIndex = kUrbanMin; maxIndex = kUrbanMax; break;
        case kWater: minIndex = kWaterMin; maxIndex = kWaterMax; break;
        default: return false;  // Other has no range
    }
    return landCoverRanges[minIndex] <= code && code <= landCoverRanges[maxIndex];
}

int landCoverClass(int code, const int32_t* landCoverRanges, std::initializer_list<VegClass> order) {
    for (VegClass c : order)
        if (InLandCoverRange(code, c, landCoverRanges)) return c;
    return kNoClass;
}

int CanopyClassOf(int code, const int32_t* landCoverRanges) {
    return landCoverClass(
        code, landCoverRanges,
        {kConifer, kDeciduous, kMixed, kAgricultural, kPasture, kOpen, kWater, kUrban});
}

}  // namespace ostrel
