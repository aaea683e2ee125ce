#pragma once
// Kernels on one sheet's block of biquadratic spline coefficients (one value
// per spline position, ghost ring included): two smoothing filters and the
// spline's value at the centre of every real panel.
//
// Coefficient arrays hold the positions of all sheets in global order; c[k-1]
// is position k. A sheet's block starts after offset e (the positions of the
// earlier sheets).

#include <cstdint>
#include <span>

#include "runtime/farray.hpp"

namespace tavik::geometry {

// Smooths the sheet block in place with the fixed seven-point kernel; the
// block is padded by three positions of repeated edge values on every side.
//   [in] e, NP1, NP2  [in,out] c
void sheet_spline_coefficients(int64_t e, int32_t NP1, int32_t NP2, std::span<float> c);

// The same with the three-point kernel (d, 1 - 2d, d) in both directions.
//   [in] e, NP1, NP2, d  [in,out] c
void sheet_spline_coefficients_filtered(int64_t e, int32_t NP1, int32_t NP2, std::span<float> c,
                                        float d);

// Value of the spline at the centre of every real panel of every sheet, in the
// system's scaling of the basis (x64: weights 1, 6, 36); 0 on ghost positions.
//   [in] nsheet, NP1, NP2, neighbour_stencil, indom, c  [out] values
void spline_panel_values(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                         const rt::FArray<int32_t, 1>& NP2,
                         const rt::FArray<int32_t, 2>& neighbour_stencil,
                         const rt::FArray<int32_t, 1>& indom, std::span<const float> c,
                         std::span<float> values);

// The same inside a parallel region: the grid rows shared over the region's
// threads (each thread calls it; it ends at a barrier), serial outside one.
void spline_panel_values_team(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                              const rt::FArray<int32_t, 1>& NP2,
                              const rt::FArray<int32_t, 2>& neighbour_stencil,
                              const rt::FArray<int32_t, 1>& indom, std::span<const float> c,
                              std::span<float> values);

// The same by the calling thread alone (also on one thread of a parallel
// region, without a barrier).
void spline_panel_values_one_thread(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                                    const rt::FArray<int32_t, 1>& NP2,
                                    const rt::FArray<int32_t, 2>& neighbour_stencil,
                                    const rt::FArray<int32_t, 1>& indom, std::span<const float> c,
                                    std::span<float> values);

// The values of grid row b (1..NP2) of the NP1 x NP2 sheet after offset e
// alone (positions e + (b - 1) NP1 + 1 .. e + b NP1). Away from the sheet's
// edges the stencil is the grid's own 3 x 3 block (see
// build_neighbour_stencil), read there directly from the rows above and
// below.
void spline_row_values(int64_t e, int32_t NP1, int32_t NP2, int32_t b,
                       const rt::FArray<int32_t, 2>& neighbour_stencil,
                       const rt::FArray<int32_t, 1>& indom, std::span<const float> c,
                       std::span<float> values);

// Whether the spline values run in AVX2 (true where the processor has it)
// or in SSE2; both give the same bits. A test may set it.
bool& spline_values_wide_lanes();

}  // namespace tavik::geometry
