#pragma once
// Prescribed auxiliary forces: force (and moment) time series applied at
// fixed points of the body, from a file of this program's own layout or
// from the force and location files of the marine simulator Vrem. They are
// loaded once at start-up in solver units (positions over L, times times
// sqrt(g/L), forces over rho g L^3, moments over rho g L^4) and in the
// computational frame; the force model interpolates them in time.

#include <cstdint>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/output/frame_transforms.hpp"

namespace tavik::solve {

inline constexpr int32_t max_auxiliary_locations = 500;

struct AUXILIARY_FORCES {
  int32_t nfaux = 0;                      // locations
  rt::FArray<float, 2> faux_positions{3, max_auxiliary_locations};  // x, y, z per location
  int32_t nfaux_steps = 0;                // time records
  rt::FArray<float, 1> faux_time;         // record times (non-dimensional)
  rt::FArray<float, 3> faux;              // 6 x nfaux x nfaux_steps: Fx, Fy, Fz, Mx, My, Mz
  int32_t faux_input_system = 0;  // >= 1: the vectors were given in the input axes and are turned
  int32_t faux_no_motion = 0;     // 0: the forces enter the equations of motion
  int32_t faux_moments = 0;       // != 0: the records carry moments too
  int32_t unit = 0;               // the own file, open for the run (0: none)
};
inline AUXILIARY_FORCES auxiliary_forces;

// How the interpretation calls the loader.
struct AuxiliaryForceOptions {
  int32_t listing = 6;
  LoadingFrame frame;
  // A body with flexible modes: the own file's input-axes data turn in the
  // plane of the trim angle only, its moment check looks at the
  // prescribed-motion files, and the wind-turbine source is not used.
  bool flexible = false;
};

// Selects the source (FILE_FAUX, then FILE_FAUX_VREM, then
// FILE_FAUX_ROTAVO) and loads it into auxiliary_forces. XAUXI, YAUXI,
// ZAUXI(1..NAUXI) must already be in solver units and the frame.
void load_auxiliary_forces(const input::TavikInp& inp, const AuxiliaryForceOptions& options);

}  // namespace tavik::solve
