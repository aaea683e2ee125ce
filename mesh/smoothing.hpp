#pragma once
// Elliptic (Poisson) smoothing of a structured free-surface grid whose four
// boundary curves are placed: straight-line start between the curves j = 1 and
// j = nj, then point successive over-relaxation of the interior.

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::mesh {

struct SmoothingResult {
  int32_t iterations = 0;  // sweeps made (the last sweep's number)
  float change = 0.0f;     // signed largest unrelaxed change of the last sweep [grid units]
  bool converged = false;  // |change| < 1.0e-4 before the sweep limit
};

// [in]     ld      row capacity divided by three (800 for every caller)
// [in]     ni, nj  grid points in the i and j directions
// [in,out] GX, GY  grid (i fast); boundary rows and columns in, interior out
// [in]     P, Q    forcing in the i direction (ni values) and j direction (nj values)
// A grid larger than the arrays, and a NaN in the iteration, are reported in
// the listing and stop the run with the error status.
SmoothingResult smooth_grid_poisson(int32_t ld, int32_t ni, int32_t nj, rt::FArray<float, 2>& GX,
                                    rt::FArray<float, 2>& GY, const rt::FArray<float, 1>& P,
                                    const rt::FArray<float, 1>& Q);

}  // namespace tavik::mesh
