#pragma once
// Influence rows of the off-body evaluation points: for every point the row
// of coefficients that multiply the spline coefficients of the surface
// solution (".jou2off") and the row that multiplies the given surface values
// (".jou1off"), with their antisymmetric twins for a half body (".jou1aoff",
// the second ".jou2off" record). The rows are the collocation rows of the
// equation set-up taken at a point off the surfaces: no free term, no
// scaling, both rows negated, so that
//   4 pi phi(P) = row2off . coefficients + row1off . given values.
// The velocity records of the hull panels at each point follow the
// collocation rows' records on ".jou4".
//
// The points are done in blocks on OpenMP threads, each point by the same
// serial code, and written in point order: the records do not depend on the
// thread count.

#include <cstdint>

#include "runtime/farray.hpp"
#include "setup/equations.hpp"

namespace tavik::setup {

// The rows of the noff_pot evaluation points of offbody_setup_data.
//   [in] lunit listing; lu1off, lu1aoff, lu2off, lu4 the open journal units;
//   isym, nsheet, N (coefficients of all sheets); ISPLINE(0:2); depth the
//   non-dimensional water depth (<= 0 infinite).
// Reads setup_panel_arrays; errors stop the run.
void seteqn_offbody(int32_t lunit, int32_t lu1off, int32_t lu1aoff, int32_t lu2off, int32_t lu4,
                    int32_t isym, int32_t nsheet, int32_t N, const rt::FArray<int32_t, 1>& ISPLINE,
                    float depth);

// The same rows for any list of points (3 reals each, npts of them), the
// records written as above.
void offbody_rows(int32_t lunit, int32_t lu1off, int32_t lu1aoff, int32_t lu2off, int32_t lu4,
                  int32_t isym, int32_t nsheet, int32_t N, const rt::FArray<int32_t, 1>& ISPLINE,
                  float depth, const float* points, int32_t npts);

// Points per block of N-coefficient rows on threads threads: the block's
// rows are held until they are written.
int32_t offbody_block_points(int32_t npts, int32_t N, int32_t threads);

// The rows of points i0 .. i1 (1-based) into a block prepared for at least
// i1 - i0 + 1 rows (prepare_row_block): point i's coefficient row at offset
// (i - i0) N of a (aa antisymmetric), its known-value row likewise in rhs
// (rhsa), its velocity records in vel; on up to threads threads, each point by
// the same serial code.
void assemble_offbody_rows(const EquationContext& ctx, const float* points, int32_t i0, int32_t i1,
                           int32_t threads, RowBlock& block);

}  // namespace tavik::setup
