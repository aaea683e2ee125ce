#pragma once
// Mode-by-mode sums over the currently wetted body panels: the hull matrix
// C, the slamming matrix B and the dry-geometry matrix G, and their
// combination M = C (+ B) that the local-flow, force and output steps read.
// A panel counts when its pressure of the step is at least 1e-7 (the rules
// of DRY_PRESS waive the test).

#include <cstdint>
#include <string>

#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"

namespace tavik::geometry {

struct PanelModeSumInputs {
  int32_t ndof = 6;         // modes
  int32_t list_length = 0;  // entries of the body-panel list summed for slamming
  int32_t nbody = 0;        // wet hull entries
  int32_t npan_dry = 0;     // dry entries after them
  int32_t isym = 0;         // 1: the second half of the wet entries mirrors the first
  const PANEL_ARRAYS* pa = nullptr;  // body_pan, body_slot, body_area, body_nvec, mode_sym
  const rt::FArray<float, 2>* hull_modes = nullptr;  // Phi(k, position)
  const rt::FArray<float, 2>* slam_modes = nullptr;  // Psi(k, entry)
  const rt::FArray<float, 2>* dry_modes = nullptr;   // U(k, dry panel), with GEOPRESS
  const float* pressure = nullptr;  // P(panel number - 1), non-dimensional
  bool GEOPRESS = false;
  std::string FILE_SLAM = "0";  // "0", "DumpNoCalc", "Dump..." or a file name
  int32_t DRY_PRESS = 0;
};

// The result matrices, ndof x ndof each, sized by the caller.
struct PanelModeSums {
  rt::FArray<float, 2> C, B, G, M;
};

// True when slamming terms are computed for this FILE_SLAM ("0" and
// "DumpNoCalc", blanks trailing, are not).
bool slamming_computed(const std::string& FILE_SLAM);

void panel_mode_sums(const PanelModeSumInputs& in, PanelModeSums& out);

}  // namespace tavik::geometry
