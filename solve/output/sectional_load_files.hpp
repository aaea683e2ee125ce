#pragma once
// The sectional-load files: per group a total file and a file per requested
// load component, in the Tecplot layout (IFORM 0: one record per cut, loads
// in body axes with the cut's input coordinates) or the compact layout
// (IFORM 1: one record per step, loads turned into the axes of the hull
// input), and the plot file of the shear forces, torsion and bending moments.
// The Fourier program and the end of the run read them back, so their header
// line counts and record layouts are fixed.

#include <array>
#include <cstdint>
#include <string>

#include "input/tavik_inp.hpp"
#include "solve/forces/sectional_loads.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// Units of the load files: total file of each group, component (k, j) of
// group k and component j, the plot file on the base unit.
struct LoadFileUnits {
  int32_t base = 30;
  std::array<int32_t, 3> total{31, 32, 33};
  std::array<std::array<int32_t, load_component_count + 1>, 3> component{};
};

// What the two file routines take of the run besides the loads.
struct LoadFileSettings {
  int32_t listing = 6;
  int32_t IFORM = 1;
  std::string FILLD = "0";
  std::string FILEWP = "0";
  std::array<int32_t, load_component_count + 1> ILOUT{};  // 1-based
  std::array<int32_t, 3> nload{};
  int32_t nstep = 0;
  int32_t ISTART = 0, restart_step = 0;
  int32_t window_first = 1, window_last = 0;
  std::string FILESTATUS = "new";
};

// Names, opens (or continues, on a restart) and heads the total, component
// and plot files.
void OPEN_LOAD_FILES(const LoadFileSettings& s, LoadFileUnits& units);

// One group's cuts and results for WRITE_LOADS.
struct LoadGroupRecord {
  int32_t ncut = 0;
  const float* points = nullptr;  // 3 x ld, body frame
  float* total = nullptr;         // 6 x ncut (rotated in place with IFORM 1)
  float* components = nullptr;    // 6 x ncut x 40
};

// Scales of the dimensional records.
struct LoadFileScales {
  float ALENGTH = 1, GRAV = 9.81f, DENSITY = 1025;
};

// Appends the step's records to every open load file; the plot record only
// when wave_profile_unit is not 0 and the step is inside the window.
void WRITE_LOADS(const LoadFileSettings& s, const LoadFileUnits& units, int32_t wave_profile_unit,
                 float t, bool window, const LoadFileScales& scales,
                 const LoadBoxPlacement& placement, std::array<LoadGroupRecord, 3> groups);

// The program's calls.
void OPEN_LOAD_FILES(const input::TavikInp& inp, RunState& run, LoadFileUnits& units);
// WRITE_LOADS writes the loads of the load-cut groups of forces (the totals
// rotated in place with IFORM 1).
void WRITE_LOADS(const input::TavikInp& inp, const RunState& run, ForcesState& forces,
                 const LoadFileUnits& units);

}  // namespace tavik::solve
