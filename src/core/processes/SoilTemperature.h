// Soil temperature of the six layers, one implicit day step per pixel of a line.
#pragma once

#include <cstdint>

#include "processes/PureCallMemo.h"
#include "processes/SoilLine.h"
#include "project/PixelRecords.h"

namespace ostrel {

constexpr int kSoilLayers = 6;

// log(1 + k) / log(5.5) of a class offset k. Neighbouring pixels mostly share their class: a
// worker keeps the term from the pixel before in a SurfaceOffsetMemo.
double SurfaceOffsetTerm(double k);
using SurfaceOffsetMemo = PureCallMemo<&SurfaceOffsetTerm>;

// Updates surfaceTemp and soilTemp of every pixel of the line; uses its soil, mask,
// landCover, snowDepthBefore and tmaxTenths. The maximum temperature's -9999 fill (elevation
// no-data) counts as 0 degrees C. Inactive pixels get -999.0 in all seven temperatures.
void ComputeSoilTemperature(const SoilLine& line, SurfaceOffsetMemo& offsetMemo);

// Upper boundary temperature (deg C) from the day's maximum air temperature `tm` (deg C, already
// a float32) and the land-cover code.
double SurfaceBoundaryTemperature(float tm, int landCoverCode, SurfaceOffsetMemo& offsetMemo);

// Builds the tridiagonal system of one fully implicit day step of heat conduction through layers
// first..last (indices into the per-layer arrays, at most kSoilLayers of them) between the
// surface temperature `tSurface` and the lower boundary `tBottom`, which sits at depth scale
// `depthZ`, and solves it into tNew[first..last].
void BuildHeatSystem(int first, int last, double depthZ, double tBottom, double tSurface,
                     const double* heatCapacity, const double* conductivity,
                     const double* thickness, const double* t, double* tNew);

// Thomas algorithm on rows first..last: sub[i] x[i-1] + diag[i] x[i] + super[i] x[i+1] = rhs[i];
// sub[first] and super[last] are not read.
void SolveTridiagonal(int first, int last, const double* sub, const double* diag,
                      const double* super, const double* rhs, double* x);

}  // namespace ostrel
