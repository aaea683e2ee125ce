#pragma once
// Values and gradients of a field at the output points, by the point kinds
// the set-up program prepared (field_at_output_points), and the steady
// Bernoulli terms of the base flow and the memory flow there (BFSPEEDOFF,
// memory_flow_bernoulli_terms). Single precision, no allocation.

#include <cstdint>
#include <span>

#include "runtime/farray.hpp"

namespace tavik::solve {

// The classification tables of the output points (the off-body point file's
// arrays): point i of kind 1 (a cloud of seven field points from base b),
// kind 2 (a free-surface cell: record r) or kind 3 (a cell column below the
// surface: record r).
struct OutputPointTables {
  const rt::FArray<int32_t, 1>* kind = nullptr;      // outpt_int1: 1, 2 or 3
  const rt::FArray<int32_t, 1>* index = nullptr;     // outpt_int2: b (kind 1) or r (kinds 2, 3)
  const rt::FArray<float, 2>* point = nullptr;       // outpt_coord (3, points)
  const rt::FArray<int32_t, 2>* corners = nullptr;   // stencil_int1 (4, records): corner nodes
  const rt::FArray<int32_t, 2>* columns = nullptr;   // stencil_int2 (4, records): columns (kind 3)
  const rt::FArray<float, 2>* local = nullptr;       // stencil_real (2, records): xi, eta
  const rt::FArray<int32_t, 1>* on_plane = nullptr;  // stencil_int3: 1 = cell on the symmetry plane
  const rt::FArray<float, 1>* plane_eta = nullptr;   // stencil_real2: eta of the plane in the cell
  const rt::FArray<int32_t, 1>* column_node = nullptr;  // pair_int1: surface node of a column
  const rt::FArray<int32_t, 1>* column_base = nullptr;  // pair_int2: stencil base of a column
  const rt::FArray<float, 2>* field_xyz = nullptr;      // offbody_coord (3, field points)
  // outpt_int3: r of kinds 2 and 3 where the point file keeps it apart from b
  // (the set-up program writes b and r side by side); without it index holds r.
  const rt::FArray<int32_t, 1>* record = nullptr;
};

// The field: f at the field points, q and its gradient G (3, nodes) at the
// grid nodes.
struct FieldValues {
  std::span<const float> f, q;
  const rt::FArray<float, 2>* G = nullptr;
};

struct FieldAtPoints {
  std::span<float> value, dfdx, dfdy, dfdz;
};

// For every output point its value and derivatives; isym = 1 with a part
// selector (0 symmetric, else antisymmetric) uses the symmetric forms in
// cells on the plane. A point of another kind keeps its outputs.
void field_at_output_points(const OutputPointTables& t, const FieldValues& in, int32_t npoints,
                            int32_t isym, int32_t part, const FieldAtPoints& out);

// (F1 (1-eta) + F4 eta)(1-xi) + (F2 (1-eta) + F3 eta) xi.
float cell_interp_bilinear(const float F[4], float xi, float eta);

// The interpolation of a cell touching the symmetry plane eta = g: kind 2
// with zero eta-derivative there, kind 3 with zero value; 0 otherwise.
float cell_interp_symmetric(const float F[4], float xi, float eta, int32_t kind, float g);

// The value at z of the quadratic through (0, d0), (a, e1), (b, e2).
float quadratic_in_z(float d0, float e1, float e2, float a, float b, float z);

// The base-flow arrays at the output points: the record's first value and
// u, v, w (scaled here by SPEEDX) and the steady term B; the contribution
// tables (contribution c at index lbound + c - 1 of the first dimension).
struct OutputPointSteadyFlow {
  std::span<float> first, u, v, w, B;
  rt::FArray<float, 3>* outpoint_velocity = nullptr;     // (5, 3, 2N)
  rt::FArray<float, 2>* outpoint_steady_term = nullptr;  // (5, 2N)
  std::span<float> outpoint_steady_total;                // (N)
};

// B = 1/2 |u|^2 - (SPEEDX u + SPEEDY v) at every point (IFSBC > 0); with
// IBERNOULLI = 3 also contribution 4 of the tables (and its mirror images).
void BFSPEEDOFF(int32_t IFSBC, float SPEEDX, float SPEEDY, int32_t isym, int32_t IBERNOULLI,
                int32_t npoints, const OutputPointSteadyFlow& flow);

// Contribution 5 (the constant memory flow of velocity (mu, mv, mw)) and the
// steady total of contributions 4 and 5.
void memory_flow_bernoulli_terms(float SPEEDX, float SPEEDY, int32_t isym, int32_t npoints,
                                 std::span<const float> mu, std::span<const float> mv,
                                 std::span<const float> mw, const OutputPointSteadyFlow& flow);

}  // namespace tavik::solve
