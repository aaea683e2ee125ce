#pragma once
// The one solve of the stored influence systems: boundary data b (the known
// normal velocity on the hull, the known potential elsewhere) to the spline
// coefficients x of the unknowns, in the form the set-up program stored:
//   INFINVS > 0  x = A^-1 (RHSMAT b), A holding LU factors with pivots;
//   INFINVS = 0  x = A (RHSMAT b), A holding the inverse;
//   INFINVS < 0  x = A b, A holding the complete solution operator.
// Single precision throughout, as the stored matrices are.

#include <cstdint>
#include <span>
#include <string_view>

namespace tavik::solve {

// Solves for x with the system of one symmetry part (0 symmetric, 1
// antisymmetric); work holds ntot reals. With LU factors, a pivot record
// that is not whole (every pivot in 1..ntot), which the back substitution
// would follow outside x, writes "ERROR: Error detected in <routine>" and
// the reason on the listing and stops. The solves run on the calling
// scope's BLAS threads.
//   [in] part, INFINVS, b  [out] x  [scratch] work
void solve_influence(int32_t part, int32_t INFINVS, std::span<const float> b, std::span<float> x,
                     std::span<float> work, std::string_view routine, int32_t listing);

// State of the pivot record of a part's LU factors: every pivot in 1..ntot,
// none read yet (all zero), or a pivot outside 1..ntot.
enum class PivotRecord { valid, not_read, out_of_range };
PivotRecord check_pivots(int32_t part);

}  // namespace tavik::solve
