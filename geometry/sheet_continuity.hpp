#pragma once
// Rows of the influence equations at the boundary (ghost) positions: a linear
// extrapolation from inside the sheet where no sheet of the same kind
// continues across the edge, or equality with the matched panel of the sheet
// that does. Both read the records of FIND_CONNECTIVITY.

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::geometry {

// Writes the extrapolation rows (1, -2, 1 into the sheet) of the outer
// boundary positions into amat (and amata when isym > 0), checks that every
// boundary record is of a supported sheet kind and, at the end, that no
// boundary row is empty. Errors write "ERROR:" lines to the message unit and
// stop the run.
//   [in] message_unit, n (matrix order), isym, xct, NP1  [in,out] amat, amata
void sheet_continuity(int32_t message_unit, int32_t n, int32_t isym,
                      const rt::FArray<float, 2>& xct, const rt::FArray<int32_t, 1>& NP1,
                      rt::FArray<float, 2>& amat, rt::FArray<float, 2>& amata);

// Replaces the row of every boundary position matched to a panel of another
// sheet of the same kind (hull-hull or free surface-free surface) by the
// condition that the two coefficients are equal.
//   [in] n, isym  [in,out] amat, amata, rhsmat, rhsmata
void impose_edge_continuity(int32_t n, int32_t isym, rt::FArray<float, 2>& amat,
                            rt::FArray<float, 2>& amata, rt::FArray<float, 2>& rhsmat,
                            rt::FArray<float, 2>& rhsmata);

}  // namespace tavik::geometry
