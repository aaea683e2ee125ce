#pragma once
// The run as a whole, held by the main routine for the whole run and handed
// to the step routines by reference: the run's identity and units, the input
// as read and interpreted (read-only once the start-up is done), the wave
// record and the wave components' frequencies, wave numbers and full
// amplitudes, the spline weight tables, the counts and products of the
// set-up phase, the clock of the time loop, and the dimensions and sizing
// (solve/state/array_sizing.hpp). The libraries' own states sit beside it in SolverState
// (solve/solver_state.hpp).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/hydrostatics.hpp"
#include "geometry/sheet_file.hpp"
#include "geometry/solver_panel_model.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/drag_boxes.hpp"
#include "solve/state/interpreted_input.hpp"
#include "solve/state/output_units.hpp"
#include "solve/state/progress_file.hpp"
#include "solve/waves/iwave_rec.hpp"

namespace tavik::solve {

// Fixed units of the solver.
struct SolverUnits {
  int32_t input = 5, listing = 6, debug = 123;
  int32_t sheet = 10, journal1 = 11, journal1a = 15, dry_geometry = 16, mode_file = 17;
  int32_t regulation = 17, morison = 18, cmf = 20, ship_particulars = 24, restart = 26;
  int32_t load_files = 30, wave_input = 74, wind_turbine = 92, offbody_points = 90;
  int32_t wave_aux_1 = 23, wave_aux_2 = 91, progress = 500;
};

struct RunState {
  SolverUnits units;
  std::string run_name;                      // 200 characters, blank-padded
  std::string debug_log_name = "debug.log";  // debug.log, or <run>.debug.log beside another run
  int32_t run_length = 0;                    // run_name without trailing blanks
  ProgramIdentityTexts identity;
  std::string animation_type = "vtf";  // storage of ANIMTYPE (3 characters)
  std::unique_ptr<input::TavikInp> inp = std::make_unique<input::TavikInp>();
  rt::FArray<float, 1> mass_properties{100};
  int32_t morison_lt_only = 0;
  IWAVE_REC iwave_rec;

  // The run's dimensions: set once by SetArrayDim at set-up (nnz_fs when the
  // free-surface matrices are assembled), read by every step.
  SOLVER_DIMS dims;
  // The mode numbers of the symmetric and the antisymmetric problem, made
  // from the dimensions at set-up (size_mode_lists).
  ModeLists mode_lists;

  // Threads of phase 3.
  int32_t omp_threads = 1;
  int32_t blas_threads = 1;

  // Wave-component arrays of the main routine (PERIOD, BETA, AMPLTD, PHASE
  // are the input's own members).
  rt::FArray<float, 1> wave_omega{1000}, wave_omega_e{1000}, wave_k{1000}, wave_ampltd0{1000};
  float tmax_waves = 0;  // copy of TMAX taken after the run modes [s]
  float rotavo_start_time =
      0;  // start of the wind-turbine program's simulation [s]; 0 without its file

  // 64 times the value weights and first-derivative weights (along the second
  // and the first index) of the nine bi-quadratic B-splines at a panel centre,
  // column by column.
  std::array<float, 9> spline_weights{1, 6, 1, 6, 36, 6, 1, 6, 1};
  std::array<float, 9> spline_weights_di{-4, 0, 4, -24, 0, 24, -4, 0, 4};
  std::array<float, 9> spline_weights_dj{-4, -24, -4, 0, 0, 0, 4, 24, 4};
  std::array<float, 9> zero_weights{};

  // Set-up phase.
  geometry::SheetFileModel sheet_model;      // title, loading condition, nsheet, ntot
  geometry::StaticParticulars particulars;   // hydrostatics of STATIC, non-dimensional
  DRAG_INP drag_boxes;                       // the drag boxes of FILE_DRAG
  geometry::SolverPanelCounts panel_counts;  // counts of the converted panel model
  geometry::WaterlineNodes waterline;        // hull nodes of the calm waterline
  int32_t nsheet = 0, ntot = 0, ntot_asym = 1, nstep = 0, nsheet_out = 0;
  int32_t nwp_first = 1, nwp_step = 1, nwp_count = 0, nwp_last = 0;
  int32_t nnode_out = 0, npoint_forces = 0, fin_count = 0, aux_force_counts = 0;
  bool has_free_surface = false;
  // The free surface's stability limit of the step found at start,
  // non-dimensional: -1 not assessed (no free surface, operators or schemes
  // the estimate does not cover), 0 assessed with nothing limiting the step.
  double free_surface_step_limit = -1;
  float ramp_time = 0;  // wave ramp in non-dimensional time
  float time_filter_coef = 0.2f;
  int32_t free_motion_flag = 0;
  std::string restart_name;                    // SHIPPAR + ".restar", 200 characters
  std::array<std::string, 7> anim_file_names;  // binary "byu" animation files, formed by FILES
  int32_t regulation_unit = 0;
  int32_t cmf_start_step = 0;
  int32_t geopress_unit = 0;  // unit of FILE_GEOPRESS (GEOPRESS)
  int32_t NRS = 0;            // regulation systems

  // Initial state and time loop.
  int32_t first_step = 0, mstep = 0, npass = 0, ipass = 0, new_step_flag = 0;
  int32_t step_start_flag = 0, step_start_flag2 = 0, filter_step_flag = 0, cmf_count = 0;
  float time = 0, pass_time = 0, pass_dt = 0;
  float loop_cpu_start = 0;
  double loop_wall_start = 0;  // elapsed-time clock at the loop's start [s]
  bool wp_window_flag = false;

  // Run-wide objects of the solver: the progress file, the output units,
  // what the input interpretation hands on, and the counts and limits of the
  // array sizing.
  ProgressFile progress;
  OutputFileUnits output_units;
  InterpretedInput interpreted;
  SizingCounts sizing;
  SizingLimits sizing_limits;
};

}  // namespace tavik::solve
