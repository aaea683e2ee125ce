#pragma once
// The linear restoring of the equations of motion, formed once at set-up:
// the hydrostatic restoring of the mean wetted hull for every mode and the
// gravity restoring of the body's weight, both non-dimensional (divided by
// rho g and the powers of the reference length), with the initial check of
// the roll stability.

#include <cstdint>

#include "geometry/hydrostatics.hpp"
#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The hull and body data RESTOR integrates over.
struct RestoringHull {
  int32_t ndof = 6;  // modes: 6 rigid-body modes, then the flexible ones
  int32_t isym = 0;  // 1: one half of a port-starboard symmetric body is modelled
  int32_t nsheet = 0;
  const geometry::PANEL_ARRAYS* panels = nullptr;  // sheet tables, flags, centres, areas, normals
  // The panels of the dry geometry taken below the calm water for the
  // nonlinear hydrostatics (enable = ILIN > 0), as for STATIC.
  geometry::StaticSecondSet dry;
  float mass = 0;  // body mass, non-dimensional (rho L^3 = 1)
  float XCG = 0;   // centre of gravity in the computational frame, non-dimensional
  float ZCG = 0;
};

// Fills C (restoring_matrix) and G (gravity_matrix), ndof x ndof, and returns
// the roll restoring ADD_REST(4,4) + C(4,4) - m ZCG that the check uses.
// C(i, j) = sum over the wetted panels of a (h_i . n) h_j,z at the centre,
// h_j the displacement of mode j, n the unit normal into the body; for a
// half body the couplings of symmetric and antisymmetric modes are 0 and the
// others doubled.
float restoring_matrices(const RestoringHull& hull, const ModeShapes& shapes, float add_rest_44,
                         rt::FArray<float, 2>& C, rt::FArray<float, 2>& G);

struct BodyState;

// The set-up step: the matrices of the run and, for a body without initial
// stability in roll, the warning on the listing (the run goes on), over the
// body's panel model.
//   [in] body's mode shapes and mass matrix  [out] its restoring_matrix and
//   gravity_matrix
void RESTOR(const input::TavikInp& inp, RunState& run, BodyState& body);

}  // namespace tavik::solve
