#pragma once
// The steady flow's vertical curvature d2(Phi)/dz2 at the free-surface
// entries, the stretching term of the kinematic condition linearised about
// the double-body flow. Non-dimensional (lengths over ALENGTH, velocities
// over sqrt(g ALENGTH)).

#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"

namespace tavik::solve {

// d2(Phi)/dz2 at the real panel i in row r and column c of sheet s: Phi is
// harmonic, so minus the horizontal divergence of the base-flow velocity
// (u, v per panel). An entry whose 3 x 3 neighbours are all real takes the
// plane that fits their velocities best; an entry next to the ghost ring,
// which has neither a collocation point nor a base flow, takes the 3 x 3
// block of real panels nearest to it and the quadratic surfaces through
// their velocities, differentiated at the entry itself.
float base_flow_curvature(const geometry::PANEL_ARRAYS& pa, const rt::FArray<float, 1>& u,
                          const rt::FArray<float, 1>& v, int32_t s, int32_t r, int32_t c,
                          int64_t i);

}  // namespace tavik::solve
