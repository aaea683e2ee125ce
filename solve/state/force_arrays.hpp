#pragma once
// The force components of the run under the names the force assembly gives
// them: the storage is the solver's panel-array group, so that the force
// assembly, the rudders, the sectional loads and the result output read one
// set of arrays.

#include <cstdint>

#include "solve/state/array_sizing.hpp"

namespace tavik::solve {

namespace forces {
inline SolverPanelArrays& sp() {
  return solver_panel_arrays;
}
// ndof x 4: one column per mooring line.
inline FA<float, 2>& FMOORING() {
  return sp().force_mode_4;
}
// 100 x ndof: rudder (and jet) r in row r.
inline FA<float, 2>& Frud() {
  return sp().force_mode_100;
}
// ndof x 6: one column per propeller.
inline FA<float, 2>& FPROP() {
  return sp().force_mode_6;
}
// ndof x NPOSDLL: one column per user-library point.
inline FA<float, 2>& FDLL() {
  return sp().FDLL;
}
// Per-mode vectors of FORCE, columns of force_mode_vecs.
inline float& FHULLB(int32_t i) {
  return sp().force_mode_vecs(i, 1);
}
inline float& FHULLC(int32_t i) {
  return sp().force_mode_vecs(i, 2);
}
inline float& FDLLTOT(int32_t i) {
  return sp().force_mode_vecs(i, 3);
}
inline float& FAUXTOT(int32_t i) {
  return sp().force_mode_vecs(i, 4);
}
inline float& manoeuvre_force(int32_t i) {
  return sp().force_mode_vecs(i, 5);
}
inline float& viscous_damping(int32_t i) {
  return sp().force_mode_vecs(i, 6);
}
}  // namespace forces

}  // namespace tavik::solve
