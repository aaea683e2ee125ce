#pragma once
// Forward-speed m-terms on the hull (IFSBC = 2): the m-term of every mode at
// the hull points is the solution of the right-hand-side influence matrix
// restricted to the hull points, with the right-hand sides that MTERMS_RHS
// sums from the velocity coefficients of the set-up journal .jou4.

#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/bvp/bvp_state.hpp"

namespace tavik::solve {

// The m-term equations need the rows of RHSMAT, which a journal of the
// complete solution operator (INFINVS < 0) does not store: the pair is
// refused naming both members.
void refuse_mterms_without_rows(const input::TavikInp& inp, int32_t listing);

// mterm_rhs from the velocity-coefficient records of .jou4 on unit, one per
// real panel (1..ntot) and hull point (3 reals, or 6 for a half body: symmetric, then
// antisymmetric), for the modes of the mode lists of each part. A short or
// missing record stops naming the journal.
void MTERMS_RHS(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state, const SOLVER_DIMS& dims,
                const ModeLists& modes, int32_t jou4_unit, int32_t listing, int64_t ntot);

// Solves the m-term equations of every mode of the mode lists (LAPACK
// sgetrf/sgetrs) and writes "rmat.txt", "compare_FS.txt" and "compare_B.txt".
void MTERMS(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state, const SOLVER_DIMS& dims,
            const ModeLists& modes, int32_t listing);

}  // namespace tavik::solve
