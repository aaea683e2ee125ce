#pragma once
// INFORDER = 0: the collocation equations of the Rankine panel method built
// column by column, one source panel at a time, with the edge coefficients
// of each sheet tied by second differences (INFBND = 1) or, where sheets
// meet, by the sheet-continuity conditions (INFBND = 0). The system and the
// records equal those of the row-wise set-up of the same problem:
// ".jou1" (".jou1a") rows of the right-hand-side operator, ".jou2" the
// factors, inverse or inverse times the operator (INFINVS), ".jou4" the
// velocity records in the row-wise set-up's order.
//
// The row routine follows INFMETH: < 0 getic1d (flat panels in double
// precision), 0 getic2b (distance classes, sea-bed image inside), > 0
// getic2a (cubature selector INFMETH).
//
// Columns of several panels are computed at once (OpenMP) and added in
// panel order, so the system does not depend on the thread count.

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::setup {

//   [in] lunit listing unit; lu1, lu1a, lu2, lu4 the open journal units;
//   isym (1 half body), nsheet, N (coefficients of all sheets); ISPLINE(0:2)
//   orders of the spline expansion; INFMETH row routine; INFBND edge
//   equations; INFINVS content of ".jou2"; depth non-dimensional water depth
//   (<= 0 infinite).
// Reads setup_panel_arrays. Every error is reported on the listing unit and
// stops the run.
void seteqn1(int32_t lunit, int32_t lu1, int32_t lu1a, int32_t lu2, int32_t lu4, int32_t isym,
             int32_t nsheet, int32_t N, const rt::FArray<int32_t, 1>& ISPLINE, int32_t INFMETH,
             int32_t INFBND, int32_t INFINVS, float depth);

}  // namespace tavik::setup
