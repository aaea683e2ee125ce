#include "solve/bvp/fd_weights_by_neighbour.hpp"

#include "solve/bvp/output_point_fields.hpp"
#include "solve/state/array_sizing.hpp"

namespace tavik::solve {

void fd_weights_by_neighbour(std::span<const float> f, int32_t /*noff*/, std::span<float> value,
                             std::span<float> dfdx, std::span<float> dfdy, std::span<float> dfdz,
                             int32_t nout, std::span<const float> q, const rt::FArray<float, 2>& G,
                             int32_t /*n*/, int32_t isym, int32_t parity) {
  if (nout < 1) return;
  const OFFBODY_ARRAYS& a = offbody_arrays;
  // Point file: kind, first field point (kind 1), cell record (kinds 2, 3);
  // cell records: corners, support columns, (s, t), centre-plane flag and
  // the plane's t; support columns: surface entry, first field point.
  OutputPointTables tables{&a.outpt_int1,   &a.outpt_int2,    &a.outpt_coord,  &a.stencil_int1,
                           &a.stencil_int2, &a.stencil_real,  &a.stencil_int3, &a.stencil_real2,
                           &a.pair_int1,    &a.pair_int2,     &a.offbody_coord};
  tables.record = &a.outpt_int3;
  field_at_output_points(tables, {f, q, &G}, nout, isym, parity, {value, dfdx, dfdy, dfdz});
}

}  // namespace tavik::solve
