#include "solve/tavik_solve.hpp"

#include <omp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/connectivity.hpp"
#include "geometry/debug_log.hpp"
#include "geometry/dry_geometry.hpp"
#include "geometry/hydrostatics.hpp"
#include "geometry/panel_types.hpp"
#include "geometry/printouts.hpp"
#include "geometry/sheet_file.hpp"
#include "geometry/solver_panel_model.hpp"
#include "input/input_files.hpp"
#include "input/journal_setup_record.hpp"
#include "input/solver_input.hpp"
#include "platform/fatal_end.hpp"
#include "platform/fp_env.hpp"
#include "platform/threads.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/body/index_sets.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_scratch.hpp"
#include "solve/bvp/constant_memory_flow.hpp"
#include "solve/bvp/free_surface_wave_rates.hpp"
#include "solve/bvp/history_aging.hpp"
#include "solve/bvp/local_flow.hpp"
#include "solve/bvp/matrix_preparation.hpp"
#include "solve/f2t/f2t_driver.hpp"
#include "solve/f2t/f2t_motion_output.hpp"
#include "solve/forces/force_library.hpp"
#include "solve/forces/forces.hpp"
#include "solve/forces/forces_state.hpp"
#include "solve/forces/manoeuvre.hpp"
#include "solve/forces/sectional_loads.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/time_step_limit.hpp"
#include "solve/get_waves.hpp"
#include "solve/input_interpretation.hpp"
#include "solve/morison/morison_model.hpp"
#include "solve/morison_only.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/rotavo.hpp"
#include "solve/output/output_files.hpp"
#include "solve/output/output_state.hpp"
#include "solve/output/point_series.hpp"
#include "solve/output/restart_file.hpp"
#include "solve/output/result_output.hpp"
#include "solve/output/sectional_load_files.hpp"
#include "solve/pressures/pressure_scratch.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/pressures/pressures_forces.hpp"
#include "solve/solver_state.hpp"
#include "solve/stage_solves_and_pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/drag_boxes.hpp"
#include "solve/state/physical_bounds.hpp"
#include "solve/state/shift_levels.hpp"
#include "solve/steering/steering_state.hpp"
#include "solve/waves/airy/fft_wave.hpp"
#include "solve/waves/airy/fft_waves_at_panels.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/namelist_components.hpp"
#include "solve/waves/waves_at_panels.hpp"
#include "support/run/command_line.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/named_values.hpp"
#include "support/run/process_services.hpp"
#include "support/run/run_outputs.hpp"
#include "support/run/run_startup.hpp"

namespace tavik::solve {

namespace {

// The parts of the solver's state that the pressure step advances and that a
// restart saves beside the run state, and the body's state it reads.
PressureModels pressure_models(SolverState& solver) {
  return {solver.pressures,    solver.greenwater, solver.slamming, solver.body,
          &solver.body.panels, solver.motions,    solver.offbody};
}
ContinuedStates continued_states(SolverState& solver) {
  return {solver.steering, solver.greenwater, solver.slamming, solver.pressures,
          solver.offbody,  solver.motions,    solver.forces};
}

using geometry::debug_array_trace;

bool given(const std::string& name) {
  return !rt::equal_padded(name, "0");
}

[[noreturn]] void stop(int32_t unit, const std::string& line) {
  (void)rt::write_list(unit, line);
  support::error_stop();
}

const input::SolverInputScalars& scalars() {
  return input::solver_input_scalars;
}

// A listing record that must reach the file.
template <class... A>
void listing(RunState& run, const A&... items) {
  if (!rt::write_list(run.units.listing, items...).ok()) support::error_stop();
}

// The start-up's coefficient matrix of the force step, nmot x nmot, as its
// debug traces print it: no routine of this solver forms it, so it is the
// zero matrix the start-up leaves, and setting it to zero before each force
// evaluation in a run with LOUTGLO changes nothing.
void rcij_trace(const RunState& run, std::string_view label) {
  if (!scalars().DEBUGLOG) return;
  const size_t nmot = static_cast<size_t>(std::max(run.dims.nmot, 0));
  const std::vector<float> rcij(nmot * nmot, 0.0f);
  debug_array_trace(label, rcij);
}

void eul_trace(const MotionsState& motions, std::string_view label) {
  if (scalars().DEBUGLOG) debug_array_trace(label, motions.pose().EUL);
}

// Traces inside the time loop: only with DEBUGLOG on, in output steps.
bool loop_traces(const RunState& run) {
  return scalars().DEBUGLOG && run.mstep % scalars().NSTEP_OUTPUT == 0;
}
void loop_trace(const RunState& run, std::string_view text) {
  if (loop_traces(run)) geometry::write_debug_log(text);
}

// ---- phase 1 ---------------------------------------------------------------

// A path-length check of a name of n characters; the message, when there is
// one, goes to unit 6.
void path_length_check(int32_t n, const char* message) {
  if (input::check_path_length(n) == 0) return;
  if (message)
    (void)rt::write_list(6, message);
  else
    (void)rt::write_list(
        6, "ERROR: The path of the working directory and the file name exceed 259 characters.");
  support::error_stop();
}

void start_up(RunState& run) {
  input::set_my_ieee_modes(true, true, true);
  platform::report_fp_halts();
  // The listing is not open yet: a refusal goes to standard output.
  run.run_name = rt::fixed(support::listed_run_name("solve", run.units.listing), 200);
  run.run_length = static_cast<int32_t>(rt::trimmed_length(run.run_name));
  const std::string run_name(rt::trim_right(run.run_name));
  timeinfo_start(run.progress, std::nullopt, run_name);
  const int32_t L = run.run_length;

  set_program_identity(run.identity);
  int32_t in = run.units.input, out = run.units.listing;
  support::UNITPR(1, in, out);

  // Path lengths of the input, the listing and its back-up.
  path_length_check(0, nullptr);
  if (rt::file_exists(run_name + ".inp")) path_length_check(L + 4, nullptr);
  std::string listing_name = run_name + ".LIS";
  support::NAMSTR("PUT", "OUTNAME", listing_name);
  if (rt::file_exists(run_name + ".LIS"))
    path_length_check(L + 8, "ERROR: Too long file name of .LIS.bak");

  support::ProgramIdentity pid;
  pid.PROGRAM = run.identity.name;
  pid.TITLE = run.identity.title;
  pid.PROGID = run.identity.version;
  pid.UPDATE = run.identity.text4;
  pid.NOTES = run.identity.text5;
  pid.RELDATE = run.identity.date;
  pid.HEADER = "SHORT";
  int32_t prgini_status = 0;
  support::PRGINI(pid, prgini_status);

  input::check_input_exists(run_name + ".inp", run.units.listing);
  // The file named exactly like the run is preferred to "<run>.inp".
  rt::OpenSpec open_spec;
  open_spec.file = run_name;
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  if (!rt::open_unit(run.units.input, open_spec).ok()) {
    int32_t ierr = 0;
    support::OPNFIL(run.units.input, " ", run_name, ".inp", "OLD", "FORMATTED", ierr);
    if (ierr != 0) stop(run.units.listing, "ERROR: Unable to open rundata file");
  }

  std::string value(3, ' ');
  int32_t status = 0;
  support::GetKnownArg("ANIM", value, status);
  run.animation_type = status == 0 ? value : std::string("vtf");

  Mor_nml(*run.inp, 200, 5000, 100, 100);

  path_length_check(L + 8, "ERROR: Too long file name of .log_nml");
  if (rt::file_exists(run_name + ".log_nml"))
    path_length_check(L + 12, "ERROR: Too long file name of .log_nml.bak");
  int32_t ierr = 0;
  support::OPNFIL(run.units.debug, " ", run_name, ".log_nml", "NEW", "FORMATTED", ierr);
  if (ierr != 0) {
    std::string reason(72, ' ');
    support::IOSTXT(ierr, reason);
    support::stop_result_failure(run.units.listing, "ERROR: Unable to open log_nml file.",
                                 "start_up", run_name + ".log_nml",
                                 rt::IoStatus::error(ierr, std::string(rt::trim(reason))));
  }

  for (auto* a : {&run.wave_omega, &run.wave_omega_e, &run.wave_k, &run.wave_ampltd0})
    a->allocate(1000);
}

// ---- phase 2 ---------------------------------------------------------------

void read_input(RunState& run, MotionsState& motions) {
  input::TavikInp& inp = *run.inp;
  inp.ANIMTYPE = rt::fixed(run.animation_type, 3);
  input::read_input_solve(run.units.input, run.units.debug, inp, run.mass_properties,
                          run.morison_lt_only);
  run.animation_type = inp.ANIMTYPE;
  waves::select_wave_model(run.iwave_rec, inp.IWAVE_MODEL);
  // The start time of the wind-turbine program's simulation, for its wave
  // components: the last line of its position file, 0 without it.
  run.rotavo_start_time = 0.0f;
  if (given(inp.IROTAVOSEA_FILE)) {
    read_rotavo_start_time(run.units.listing, inp, scalars().ROTAVONEWPOS, motions.rotavo);
    run.rotavo_start_time = static_cast<float>(motions.rotavo.start_time);
  }
}

// ---- phase 3 ---------------------------------------------------------------

// The full amplitudes of the run's wave components as the set-up left them.
std::span<const float> full_amplitudes(const input::TavikInp& inp, const RunState& run) {
  return {run.wave_ampltd0.data(), static_cast<size_t>(std::max(inp.NOMEGA, 0))};
}

// After the wave set-up: the full amplitudes kept for the run, and handed to
// the wave model, which ramps them at every pass.
void keep_full_amplitudes(const input::TavikInp& inp, RunState& run) {
  for (int32_t i = 1; i <= inp.NOMEGA; ++i) run.wave_ampltd0(i) = inp.AMPLTD(i);
  waves::iwave_set_component_amplitudes(full_amplitudes(inp, run), run.iwave_rec);
}

void cut_wave_components(RunState& run) {
  input::TavikInp& inp = *run.inp;
  if (inp.NOMEGA < 1) return;
  for (auto* a : {&inp.PERIOD, &inp.BETA, &inp.AMPLTD, &inp.PHASE, &run.wave_omega,
                  &run.wave_omega_e, &run.wave_k, &run.wave_ampltd0})
    input::shrink_real_array(*a, inp.NOMEGA);
}

void thread_setup(RunState& run) {
  const platform::RunThreads t = platform::set_run_threads(scalars().NTHRDS);
  run.omp_threads = t.omp_threads;
  run.blas_threads = t.blas_threads;
}

void closing_sweep(RunState& run);

// The frequency-to-time course: the driver in place of the time loop, then
// the end of a complete run (every unit closed and checked, the outputs
// committed) with the mode's own closing line; with a Morison model (and
// not only its nodal load transfer) the Morison-only run follows.
void frequency_to_time_run(RunState& run, f2t::F2tState& f2t) {
  input::TavikInp& inp = *run.inp;
  if (scalars().LFMOT_CORR == 1 && inp.MODE != -1 && inp.NOMEGA >= 1) cut_wave_components(run);
  f2t::F2T_DRIVER(f2t, f2t::F2tUnits{}, inp, run.iwave_rec, run.rotavo_start_time);
  if (scalars().MORISONNODELTONLY) {
    f2t::dealloc_f2t(f2t.modf2t, 6);
    for (auto* a : {&inp.PERIOD, &inp.BETA, &inp.AMPLTD, &inp.PHASE, &run.wave_omega,
                    &run.wave_omega_e, &run.wave_k, &run.wave_ampltd0})
      a->deallocate();
  } else if (inp.MOR_TOPSEL != 0) {
    input::solver_input_scalars.MORISONLOADONLY = true;
    return;
  }
  timeinfo_stop(run.progress);
  closing_sweep(run);
  support::write_finished_success(run.units.listing, "F2T FINISHED: SUCCESS");
  support::exit_program(0);
}

void open_debug_log(RunState& run);

// The Morison-only course: the sea of the run, then the Morison loads under
// the prescribed motions, and the end of a complete run (every unit closed
// and checked) with the mode's own closing line.
void morison_only_run(RunState& run, f2t::F2tState& f2t) {
  input::TavikInp& inp = *run.inp;
  const int32_t out = run.units.listing;
  support::close_output(run.units.debug, out, "TAVIK_SOLVE");
  open_debug_log(run);
  listing(run, std::string(48, '*'));
  listing(run, "COMPUTE MORISON LOADS");
  const bool wave_file = given(inp.IWAVE_FILE) || given(inp.IWAVELEV_FILE) ||
                         given(inp.IROTAVOSEA_FILE) || given(inp.IWAVELEVVREM_FILE);
  if (!wave_file && inp.NOMEGA >= 1)
    waves::init_wave_components({inp.NOMEGA, inp.MODE, inp.ALENGTH, inp.GRAV, inp.SPEEDX}, inp.BETA,
                                inp.PHASE, inp.PERIOD, run.wave_omega_e, run.wave_omega, inp.AMPLTD,
                                run.wave_k);
  if (inp.NOMEGA >= 1 || wave_file) {
    bool read = true;
    if (scalars().IF2T >= 1) {
      if (scalars().LFMOT_CORR == 1 && inp.MODE != -1) {
        listing(run, "Wave components already read.");
        read = false;
      } else {
        listing(run, "Wave information output will be skipped.");
      }
    }
    if (read) {
      // The Morison-only run has no off-body points.
      waves::GET_WAVES(inp, run, OFFBODY_DIMS{});
      keep_full_amplitudes(inp, run);
    }
  }
  run_morison_only(run, f2t);
  if (!rt::close_unit(run.units.debug, true).ok())
    stop(out, "ERROR: Not able to delete debug.log.");
  closing_sweep(run);
  support::write_finished_success(out, "Morison loads FINISHED: SUCCESS");
  support::exit_program(0);
}

void run_modes(RunState& run) {
  input::TavikInp& inp = *run.inp;
  // The prescribed-motion courses' state: what the frequency-to-time driver
  // builds, the Morison-only run after it reads; both end the program.
  auto prescribed = std::make_unique<f2t::F2tState>();
  if (scalars().IF2T >= 1) frequency_to_time_run(run, *prescribed);
  cut_wave_components(run);
  thread_setup(run);
  // The Morison model: the Morison-only run here, else its set-up in phase 4.
  if (inp.MOR_TOPSEL != 0 && scalars().MORISONLOADONLY) morison_only_run(run, *prescribed);
  run.tmax_waves = inp.TMAX;
  for (int32_t i = 1; i <= inp.IJET; ++i) {
    const int32_t r = inp.IRUD - inp.IJET + i;
    if (r < 1 || r > input::max_rudders) break;
    inp.RUD_CL(r) = inp.JET_VL(i), inp.RUD_AR(r) = inp.JET_AR(i), inp.RUD_XR(r) = inp.JET_XR(i);
    inp.RUD_YR(r) = inp.JET_YR(i), inp.RUD_ZR(r) = inp.JET_ZR(i);
    inp.RUD_K1(r) = inp.JET_K1(i), inp.RUD_K2(r) = inp.JET_K2(i), inp.RUD_K3(r) = inp.JET_K3(i);
    inp.RUD_K4(r) = inp.JET_K4(i), inp.RUD_K5(r) = inp.JET_K5(i);
    inp.RUD_DRMAX(r) = 0.0f, inp.RUD_RATEMAX(r) = 3.0f;
  }
}

// ---- phase 4 ---------------------------------------------------------------

void open_debug_log(RunState& run) {
  // The fixed names of the trace and progress files are one run's at a time:
  // a run beside it in the folder writes them under its own name.
  const std::string run_name(rt::trim_right(run.run_name));
  run.debug_log_name = support::claim_fixed_name(run.units.listing, "debug.log", run_name);
  for (const std::string* name : {&run.progress.name, &run.debug_log_name})
    if (*name != "time.info" && *name != "debug.log")
      listing(run, "NOTE: Another run in this folder holds " + name->substr(run_name.size() + 1) +
                       "; this run writes " + *name + ".");
  rt::OpenSpec open_spec;
  open_spec.file = run.debug_log_name;
  open_spec.status = rt::FileStatus::Replace;
  if (!rt::open_unit(run.units.debug, open_spec).ok())
    stop(run.units.listing, "ERROR: Unable to debug.log file.");
  (void)rt::write_list(run.units.debug, "Input number of threads", scalars().NTHRDS);
  (void)rt::write_list(run.units.debug, "OMP THREADS number", run.omp_threads);
  (void)rt::write_list(run.units.debug, "MKL thread number", run.blas_threads);
}

void read_sheet_grids(RunState& run, geometry::PANEL_ARRAYS& pa) {
  input::TavikInp& inp = *run.inp;
  const geometry::SheetReadOptions options = geometry::sheet_read_options(inp.ALENGTH);
  if (!given(inp.FILE_FS)) {
    input::OPEN_INPUT_FILES(run.units.listing, run.units.sheet, inp.FILE_SSG, "formatted");
    geometry::read_sheet_file(options, run.units.sheet, run.sheet_model, pa);
  } else {
    geometry::open_read_sheet_file(options, run.units.sheet,
                                   std::string(rt::trim_right(inp.FILE_SSG)),
                                   std::string(rt::trim_right(inp.FILE_FS)), run.sheet_model, pa);
  }
  geometry::report_sheet_file_status(run.units.listing, run.sheet_model);
  run.nsheet = run.sheet_model.nsheet;
  run.ntot = static_cast<int32_t>(run.sheet_model.npositions);
}

void check_panel_types(RunState& run, geometry::PANEL_ARRAYS& pa) {
  const geometry::PanelTypeCounts c = geometry::count_grid_sizes(run.nsheet, pa);
  const SOLVER_DIMS& d = run.dims;
  const geometry::PanelTypeCounts sized{d.nbodpan, d.nbodtot, d.nkp2pan,
                                        d.nkp2tot, d.nfspan,  d.nfstot};
  if (!(c == sized)) {
    (void)rt::write_list(run.units.listing, "ERROR: Error in computation of panel types");
    (void)rt::write_list(run.units.listing, "or input error");
    support::error_stop();
  }
  geometry::write_debug_log("nbodpan: ", d.nbodpan);
  geometry::write_debug_log("nbodtot: ", d.nbodtot);
  geometry::write_debug_log("nkp2pan: ", d.nkp2pan);
  geometry::write_debug_log("nkp2tot: ", d.nkp2tot);
  geometry::write_debug_log("nfspan: ", d.nfspan);
  geometry::write_debug_log("nfstot: ", d.nfstot);
  geometry::write_debug_log("skip_inc_fsdat", false);
}

// The converted geometry of a half body must be mirror-symmetric: the
// generalized normals of a coefficient and of its mirror image (their
// differences go through the boundary-value state's veldif, released after).
void check_geometry_symmetry(RunState& run, const geometry::PANEL_ARRAYS& pa,
                             bvp::BvpState& boundary_value) {
  if (run.dims.isym >= 1) {
    const auto& v = pa.mode_normal;
    float sum = 0.0f;
    float row_max[3] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                        -std::numeric_limits<float>::max()};
    for (int32_t i = 1; i <= run.ntot; ++i) {
      const int32_t m = i + run.ntot;
      boundary_value.veldif(1, i) = v(1, i) - v(1, m);
      boundary_value.veldif(2, i) = v(2, i) + v(2, m);
      boundary_value.veldif(3, i) = v(3, i) - v(3, m);
      for (int r = 1; r <= 3; ++r) {
        sum += boundary_value.veldif(r, i);
        row_max[r - 1] = std::max(row_max[r - 1], std::fabs(boundary_value.veldif(r, i)));
      }
    }
    geometry::write_debug_log("SUM(veldif)              = ", sum);
    geometry::write_debug_log("MAXVAL(abs(veldif(1,:))) = ", row_max[0]);
    geometry::write_debug_log("MAXVAL(abs(veldif(2,:))) = ", row_max[1]);
    geometry::write_debug_log("MAXVAL(abs(veldif(3,:))) = ", row_max[2]);
  }
  boundary_value.veldif.deallocate();
}

void read_dry_geometry(RunState& run, geometry::PANEL_ARRAYS& pa) {
  input::TavikInp& inp = *run.inp;
  if (!given(inp.FILE_DRYGEO)) return;
  input::OPEN_INPUT_FILES(run.units.listing, run.units.dry_geometry, inp.FILE_DRYGEO, "formatted");
  geometry::write_debug_log("Enter READRYGEO...");
  rcij_trace(run, "rcij *****   ");
  geometry::DryGeometryOptions options;
  options.listing_unit = run.units.listing;
  options.unit = run.units.dry_geometry;
  options.ILIN = inp.ILIN;
  options.nslot_xcorner = run.panel_counts.nslot;
  options.INCLUDE_GREENWATER = inp.INCLUDE_GREENWATER;
  options.DEBUGLOG = scalars().DEBUGLOG;
  options.ALENGTH = inp.ALENGTH;
  geometry::DryGeometryResult result;
  geometry::READRYGEO(options, run.panel_counts, result, pa);
  run.dims.npan_dry = result.npan_dry;
  run.nsheet_out = result.nsheet2 + 2 * run.nsheet;
  (void)rt::close_unit(run.units.dry_geometry);
  geometry::write_debug_log("Exit READRYGEO...");
}

void point_index_sets(RunState& run, const geometry::PANEL_ARRAYS& pa,
                      PressurePointDetail& pressure_points, POINT_NODES& nodes) {
  input::TavikInp& inp = *run.inp;
  INITINDXREL(inp, pa, run.nsheet, run.dims.isym, nodes);
  INITINDXWEL(inp, pa, run.nsheet, run.dims.isym, nodes);
  if (inp.NPRESS >= 1) match_selected_pressure_points(inp, run, pa, pressure_points);
}

void regulation_systems(RunState& run, const geometry::PANEL_ARRAYS& pa,
                        REGULATION_SYSTEMS& systems) {
  input::TavikInp& inp = *run.inp;
  run.regulation_unit = 0;
  if (inp.FILE_REG.empty() || inp.FILE_REG[0] == '0') return;
  const std::string name(rt::trim_right(inp.FILE_REG));
  listing(run, " Regulation Systems Input:  " + name);
  rt::OpenSpec open_spec;
  open_spec.file = name;
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  if (!rt::open_unit(run.units.regulation, open_spec).ok())
    stop(run.units.listing, "ERROR: Unable to open file: " + name);
  run.regulation_unit = run.units.regulation;
  REGSIN(inp, run, pa, systems);
}

void output_file_counts(RunState& run, const geometry::PANEL_ARRAYS& pa) {
  const input::TavikInp& inp = *run.inp;
  run.nwp_count = run.nstep < run.nwp_first ? 0 : (run.nstep - run.nwp_first) / run.nwp_step + 1;
  run.nwp_last = run.nwp_first + run.nwp_step * (run.nwp_count - 1);
  int64_t nodes = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) nodes += int64_t{pa.NP1(s) - 1} * (pa.NP2(s) - 1);
  if (run.dims.isym == 1) nodes *= 2;
  run.nnode_out = static_cast<int32_t>(nodes);
  run.npoint_forces = inp.NPROP + inp.IRUD + run.fin_count + run.aux_force_counts;
}

void print_particulars(RunState& run, const BodyState& body, const MORISON_DATA& morison,
                       int32_t unit) {
  const input::TavikInp& inp = *run.inp;
  geometry::print_grid_info(unit, run.sheet_model.title, run.nsheet, body.panels.NP1,
                            body.panels.NP2, body.panels.NP, body.panels.KP, body.panels.MP);
  const float L = inp.ALENGTH;
  geometry::MassDataReport d;
  d.n = run.dims.nmot;
  d.rho = inp.DENSITY;
  d.g = inp.GRAV;
  d.draft = run.particulars.draft;
  d.beam = run.particulars.beam;
  d.V = run.particulars.V;
  d.S = run.particulars.S;
  d.LCB = run.particulars.LCB;
  d.TCB = run.particulars.TCB;
  d.VCB = run.particulars.VCB;
  d.mass = inp.MASS / (inp.DENSITY * L * L * L);
  // The centre of gravity and the radii as the input interpretation left
  // them: non-dimensional, in the computational frame.
  d.xg = inp.XCG, d.yg = inp.YCG, d.zg = inp.ZCG;
  for (int k = 0; k < 3; ++k) d.radii[k] = run.interpreted.gyration_radii[static_cast<size_t>(k)];
  d.mass_matrix = &body.mass_matrix;
  d.A = &body.gravity_matrix;
  d.H = &body.restoring_matrix;
  d.lc = geometry::LoadingCondition{
      run.sheet_model.DX,   run.sheet_model.DY,   run.sheet_model.DZ,          run.sheet_model.HEEL,
      run.sheet_model.TRIM, run.sheet_model.ROTZ, run.sheet_model.ROTATE_FIRST};
  d.xwl_max = run.sheet_model.xwl_max, d.xwl_min = run.sheet_model.xwl_min;
  d.ADD_REST = &inp.ADD_REST;
  d.morison = &morison.mor_stiffness;  // zero without a Morison model
  d.Vm = morison.mor_volume;
  d.L = L;
  d.overall_length = run.particulars.length;
  geometry::print_mass_data(unit, d);
}

// The Morison model in body axes: the sheet file's loading condition places
// the finite-element model as it places the hull.
void build_morison_model(RunState& run, MORISON_DATA& morison) {
  input::TavikInp& inp = *run.inp;
  const geometry::SheetFileModel& sm = run.sheet_model;
  const MorisonPlacement p{sm.DX, sm.DY, sm.DZ, sm.HEEL, sm.TRIM, sm.ROTZ, sm.ROTATE_FIRST};
  if (run.morison_lt_only == 1)
    init_morison_model_f2t(run.units.listing, run.units.morison, p, inp.ALENGTH, inp, morison);
  else
    init_morison_model(run.units.listing, run.units.morison, p, inp.GRAV, inp.DENSITY, inp.ALENGTH,
                       inp, morison);
}

void set_up(RunState& run, SolverState& solver) {
  input::TavikInp& inp = *run.inp;
  bvp::BvpState& boundary_value = solver.bvp;
  const int32_t out = run.units.listing;
  solver.output.point_values.point_wave_elevations.allocate(std::max(inp.NWEL, 0) +
                                                            std::max(inp.NREL, 0) + 1);
  // 1, 2
  if (const auto a = waves::set_up_announcement(inp.IWAVE_MODEL); a.text)
    listing(run, a.text, a.value);
  if (given(inp.FILE_DRAG)) get_namelist(run.units.debug, inp.FILE_DRAG, run.drag_boxes);
  // 3, 4: the namelist log is complete; its unit becomes debug.log
  support::close_output(run.units.debug, out, "TAVIK_SOLVE");
  open_debug_log(run);
  SetArrayDim(SizingUnits{out, run.units.sheet, run.units.dry_geometry, run.units.mode_file},
              "solve", inp, run.dims, run.sizing, solver.offbody.arrays, solver.body.panels,
              run.sizing_limits);
  size_mode_lists(run.mode_lists, out, run.dims, run.sizing_limits);
  bvp::size_bvp_state(boundary_value, out, inp, run.dims, run.sizing, run.sizing_limits);
  size_pressures_state(solver.pressures, out, inp, run.dims, run.sizing_limits);
  // The per-thread scratch of the solves and the pressure step, one slot for
  // each thread of the largest team the run's count allows.
  (void)bvp_scratch(boundary_value, run);
  (void)pressure_scratch(solver.pressures, run);
  size_mode_forces(solver.motions, out, run.dims.nmot, run.sizing_limits);
  size_motion_histories(solver.motions, out, run.dims.nmot, run.sizing_limits);
  size_regulation_forces(solver.steering, out, run.dims.nmot, run.sizing_limits);
  size_forces_state(solver.forces, out, inp, run.dims, run.sizing_limits);
  size_mode_matrices(solver.body, out, run.dims.nmot, input::shared_input_arrays.ADD_DAMP2,
                     run.sizing_limits);
  boundary_value.propellers = &solver.steering.propeller_data;
  // 5 - 8
  read_sheet_grids(run, solver.body.panels);
  geometry::FIND_CONNECTIVITY(out, run.dims.isym, run.nsheet, solver.body.panels.indom,
                              solver.body.panels.NP1, solver.body.panels.NP2, solver.body.panels.KP,
                              solver.body.panels.panel_corners);
  run.ntot_asym = run.dims.isym != 0 ? run.ntot : 1;
  check_panel_types(run, solver.body.panels);
  if (inp.MOR_TOPSEL != 0) build_morison_model(run, solver.morison);
  // What the journals must have been set up for, taken before the input
  // interpretation makes the depth non-dimensional.
  const input::RunValues journal_inputs = input::journal_setup_values(
      inp.ALENGTH, scalars().SEA_DEPTH, inp.INFINVS, run.dims.isym, inp.FILE_SSG, inp.FILE_FS);
  // 9, 10
  stop_options_of_later_builds(inp, run.dims.nmot, out);
  if (run.dims.nmot < 7)
    INSLV_NEW(inp, run, solver.body, solver.motions);
  else
    INSLV(inp, run, solver.body, solver.motions);
  // 11 - 16
  run.nstep = step_count(inp.TSTEP, inp.TMAX);
  geometry::SSG2GEO(run.dims.nmot, run.dims.isym, run.nsheet, solver.body.panels, run.panel_counts,
                    run.waterline);
  run.dims.npan_dry = 0;
  run.nsheet_out = 2 * run.nsheet;
  check_geometry_symmetry(run, solver.body.panels, boundary_value);
  read_dry_geometry(run, solver.body.panels);
  CALC_DXCT_VEL_DVEL(inp, run, solver.body);
  point_index_sets(run, solver.body.panels, solver.pressures.points, solver.body.point_nodes);
  // 17 - 20
  regulation_systems(run, solver.body.panels, solver.steering.regulation_systems);
  output_file_counts(run, solver.body.panels);
  geometry::write_debug_log("Enter FILES...");
  rcij_trace(run, "rcij from *****    ");
  OFFBODY_DIMS& od = solver.offbody.dims;
  FILES(inp, run, solver.body, solver.body.panels, solver.morison,
        solver.steering.regulation_systems, solver.output, solver.motions, od);
  if (od.offbody_files_present >= 1) {
    od.NOFFUDF = inp.NOFFUDF;
    od.INFWADD = inp.INFWADD;
    if ((inp.NOFFUDF >= 1 || inp.INFWADD == 1) && waves::refuses_off_body_points(inp.IWAVE_MODEL)) {
      for (const char* line :
           {"ERROR: Offbody point calculation and", "       wave added resistance calculation are",
            "       not supported if FFT method is used ", "       for wave kinematics.",
            "       Set iwave_model=3 "})
        (void)rt::write_list(out, line);
      support::error_stop();
    }
    SET_ARRAYDIMOFF(out, run.units.offbody_points, run.ntot, run.dims, od, solver.offbody.arrays);
  }
  if (std::max({inp.NLOAD1, inp.NLOAD2, inp.NLOAD3}) >= 1)
    OPEN_LOAD_FILES(inp, run, solver.output.load_files);
  rcij_trace(run, "rcij from *****    ");
  // 21, 22
  if (inp.NOMEGA >= 1 || given(inp.IWAVE_FILE) || given(inp.IWAVELEV_FILE) ||
      given(inp.IROTAVOSEA_FILE) || given(inp.IWAVELEVVREM_FILE) ||
      waves::needs_setup(inp.IWAVE_MODEL)) {
    geometry::write_debug_log("Enter get_waves...");
    waves::GET_WAVES(inp, run, od);
    geometry::write_debug_log("Exit get_waves...");
    keep_full_amplitudes(inp, run);
  }
  geometry::write_debug_log("Exit get_waves...");
  if (given(inp.FILE_FAUX) || given(inp.FILE_FAUX_VREM) || given(inp.FILE_FAUX_ROTAVO))
    WRITE_POINT_PANELS(inp, run, solver.morison, solver.motions.auxiliary_forces);
  write_library_point_panels(inp, run, solver.morison);
  // 23, 24
  geometry::write_debug_log("Enter STATIC...");
  rcij_trace(run, "rcij from Inslv    ");
  run.particulars = geometry::STATIC(run.dims.isym, run.nsheet, solver.body.panels);
  // The depth and the draft in the run's length unit, the reference length.
  geometry::check_sea_depth(run.units.listing, input::solver_input_scalars.SEA_DEPTH,
                            run.particulars.draft, inp.ALENGTH);
  geometry::write_debug_log("Enter RESTOR...");
  rcij_trace(run, "rcij from Inslv    ");
  RESTOR(inp, run, solver.body);
  if (inp.MANOEUVRE) manoeuvre_quantity(inp, run, solver.body.panels, solver.forces.manoeuvre);
  run.ramp_time = inp.RAMP_LENGTH * std::sqrt(inp.GRAV / inp.ALENGTH);
  // 25 - 28
  check_journal_setup(inp, run, journal_inputs);
  geometry::write_debug_log("Enter PRELIM...");
  rcij_trace(run, "rcij from *****    ");
  PRELIM(inp, run, solver.body.panels, boundary_value, solver.greenwater, solver.body,
         solver.offbody);
  geometry::write_debug_log("Enter OUTPUT_BFvelocities...");
  rcij_trace(run, "rcij from *****    ");
  OUTPUT_BFvelocities(inp, run);
  run.has_free_surface = false;
  for (int32_t s = 1; s <= run.nsheet; ++s)
    if (solver.body.panels.KP(s) == 3) run.has_free_surface = true;
  if (run.has_free_surface) {
    geometry::write_debug_log("Enter SETFSC...");
    rcij_trace(run, "rcij from *****    ");
    if (inp.SPLINES)
      SETFSC(inp, run, solver.body.panels, solver.bvp);
    else
      SETFSC_BAND(inp, run, solver.body.panels, solver.bvp);
    std::vector<FreeSurfaceCell> cells =
        free_surface_cells(inp, run, solver.body.panels, solver.bvp);
    if (inp.SPLINES && inp.ISCHEME == 1)
      free_surface_wave_rates(inp, run, solver.body.panels, boundary_value, cells);
    check_time_step_limit(inp, run, solver.body.panels, cells);
  }
  // 29 - 31
  geometry::write_debug_log("Enter OUTHIST...");
  rcij_trace(run, "rcij from *****    ");
  print_particulars(run, solver.body, solver.morison, out);
  print_particulars(run, solver.body, solver.morison, run.units.ship_particulars);
  geometry::write_debug_log("Enter LOCAL...");
  rcij_trace(run, "rcij from *****    ");
  LOCAL(inp, run, solver.body.panels, boundary_value, solver.motions, run.output_units,
        solver.offbody);
  if (given(inp.FILEPR)) {
    geometry::write_debug_log("Enter OUTGEO2...");
    OUTGEO(inp, run, solver.body.panels, solver.morison);
  }
  // 32, 33
  geometry::write_debug_log("Enter INIT...");
  rcij_trace(run, "rcij from *****    ");
  INIT(inp, run, solver.body.panels, boundary_value, solver.body, solver.motions, solver.offbody);
  if (scalars().DEBUGLOG) {
    eul_trace(solver.motions, "EUL from INIT    ");
    geometry::write_debug_log("Enter INIT_PILOT...");
    rcij_trace(run, "rcij from *****    ");
  }
  INIT_PILOT(inp, run, solver.body, solver.steering, solver.motions);
  eul_trace(solver.motions, "EUL from Inslv    ");
}

// ---- phase 5 ---------------------------------------------------------------

// The FFT wave's elevations at the frame origin and the output points of
// the step, for the output.
void fft_point_elevations(const input::TavikInp& inp, RunState& run, OutputPointValues& values) {
  if (!run.iwave_rec.model->synthesised_sea()) return;
  waves::fft_wave_elev_at_points(run.time, inp.ISMOOTH, run.ramp_time, inp.NWEL, inp.NREL,
                                 run.iwave_rec, values.point_wave_elevations);
}

void initial_state(RunState& run, SolverState& solver) {
  input::TavikInp& inp = *run.inp;
  const OFFBODY_DIMS& od = solver.offbody.dims;
  // The FFT wave's point histories, in a restarted run as well.
  if (run.iwave_rec.model->synthesised_sea())
    waves::fft_wave_locate_points(run.iwave_rec, inp.NWEL, inp.XWEL, inp.YWEL, inp.NREL, inp.XREL,
                                  inp.YREL, inp.ZREL);
  if (inp.ISTART != 0) {
    READ_RESTART(inp, run, solver.bvp, continued_states(solver));
    check_restart_record_found(run);
    SETEUL(inp, run, solver.motions, 3);
    if (inp.ILIN != 0)
      wetted_added_mass(inp, run, solver.body.panels, solver.bvp, solver.offbody.arrays,
                        solver.pressures, solver.motions.mode_force_a);
    listing(run, "Restart after time step no. ", run.first_step);
  } else {
    run.first_step = first_step_rule(inp);
    geometry::write_debug_log("Enter WVPR...");
    rcij_trace(run, "rcij from *****    ");
    if (inp.SPLINES)
      WVPR(inp, run, solver.body.panels, solver.bvp, solver.pressures, 1);
    else
      WVPR_DENSE(inp, run, solver.body.panels, solver.bvp, solver.pressures, 1);
    if (od.nout > 0) {
      geometry::write_debug_log("Enter WVPROFF...");
      WVPROFF(inp, run, solver.bvp, solver.offbody, 1);
    }
    SETEUL(inp, run, solver.motions, 3);
    eul_trace(solver.motions, "EUL from SETEUL    ");
    if (inp.IFSBC == 3)
      DEFORM_PANEL_GEOMETRY(inp, run, solver.body.panels, solver.motions, solver.bvp, 1);
    geometry::write_debug_log("Enter PRESURES...");
    rcij_trace(run, "rcij from *****    ");
    PRESSURES(inp, run, solver.bvp, pressure_models(solver), 1);
    eul_trace(solver.motions, "EUL from **PRESSURES**   ");
    if (od.nout > 0) {
      OUTPOINT_INCIDENT(inp, run, solver.offbody, 1, solver.motions);
      OUTPOINT_PRESSURE(inp, run, solver.offbody, 1, solver.motions);
    }
    geometry::write_debug_log("Enter FORCE...");
    rcij_trace(run, "rcij from *****    ");
    FORCE(inp, run, solver.bvp, solver.pressures, solver.body, solver.forces, solver.morison,
          solver.steering, solver.motions, 1);
    rcij_trace(run, "rcij from FORCE    ");
    eul_trace(solver.motions, "EUL from FORCE    ");
    geometry::write_debug_log("Enter OUTPUT...");
    fft_point_elevations(inp, run, solver.output.point_values);
    if (run.first_step == 0)
      OUTPUT(inp, run, solver.bvp, solver.offbody, solver.pressures, solver.forces, solver.steering,
             solver.body, solver.body.panels, solver.output, solver.morison, solver.greenwater,
             solver.slamming, solver.motions, 3);
  }
  run.cmf_count = 0;
  timeinfo_lap(run.progress);
  (void)rt::write_fmt(run.units.listing, "(/,9X,A,/)", "Simulation timestep:");
  run.loop_cpu_start = processor_time();
  run.loop_wall_start = elapsed_clock();
  (void)rt::write_list(run.units.debug, "Simulation Starts......");
}

// ---- phase 6 ---------------------------------------------------------------

bool prescribed_motions(const input::TavikInp& inp) {
  return given(inp.FILEPMOT) || given(inp.FILEPMOT_VREM) || given(inp.FILEPMOT_ROTAVO);
}

void step_start(RunState& run) {
  const input::TavikInp& inp = *run.inp;
  run.time = static_cast<float>(run.mstep) * inp.TSTEP;
  if (run.mstep % 90 == 0)
    (void)rt::write_fmt(run.units.listing, "(I8)", run.mstep);
  else if (run.mstep % 10 == 0)
    (void)rt::write_text_partial(run.units.listing, rt::format("(I8)", run.mstep));
  run.filter_step_flag = inp.KFILTER != 0 && run.mstep % inp.KFILTER == 0 ? 1 : 0;
  run.step_start_flag = 1;
  if (run.free_motion_flag == 0) {
    run.npass = 1;
  } else if (run.mstep <= 4) {
    run.npass = 4;
  } else if (prescribed_motions(inp)) {
    const bool window =
        run.time <= inp.TPRESCRIBE ||
        (run.time >= inp.TPRESCRIBE_START && std::fabs(run.time - inp.TPRESCRIBE) <= 1e-5f);
    run.npass = inp.IMSTEP == 0 && window ? 1 : 2;
  } else {
    run.npass = 2;
  }
  if (loop_traces(run)) geometry::write_debug_log("mstep=", run.npass);
  run.pass_time = run.time;
  run.pass_dt = inp.TSTEP;
  run.ipass = 1;
  run.new_step_flag = 1;
}

void motion_trace(RunState& run, const MotionsState& motions) {
  if (!scalars().DEBUGLOG) return;
  const input::TavikInp& inp = *run.inp;
  const float t = run.time / std::sqrt(inp.GRAV);
  for (int32_t L = 0; L <= 4; ++L) {
    for (const auto& [label, h] :
         {std::pair{"SDIS    ", &motions.SDIS}, std::pair{"SVEL    ", &motions.SVEL},
          std::pair{"SACC    ", &motions.SACC}}) {
      float v[6];
      for (int j = 1; j <= 6; ++j) v[j - 1] = (*h)(L, j) * (j <= 3 ? inp.ALENGTH : 1.0f);
      if (!rt::write_fmt(geometry::debug_log_unit, "(A8,F14.6,6E14.6)", label, t,
                         std::span<const float>(v, 6))
               .ok())
        geometry::debug_log_write_failed();
    }
  }
}

// The incident wave of the step at the panel entries and the output points:
// a linear body's entries at their collocation points along the travelling
// frame's path SPEEDX t, a body-exact run's where the body of the pass is.
void incident_wave(RunState& run, const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                   PanelPositions& at, const bvp::OffbodyState& offbody) {
  const input::TavikInp& inp = *run.inp;
  if (run.iwave_rec.model->synthesised_sea()) {
    waves::iwave_at_pans_fft(panel_wave_inputs(inp, run, pa, motions.SDIS, motions.pose(), 4, at),
                             run.iwave_rec);
  } else {
    waves::iwave_ramp(inp.ISMOOTH, run.time, run.ramp_time, run.iwave_rec);
    loop_trace(run, "Enter IWAVE_AT_PANS...");
    waves::IWAVE_AT_PANS(panel_wave_inputs(inp, run, pa, motions.SDIS, motions.pose(), 4, at),
                         run.iwave_rec);
  }
  if (offbody.dims.nout >= 1) {
    waves::PointWaveInputs q;
    q.nunk = run.dims.nunk;
    q.isym = run.dims.isym;
    q.points = &offbody.arrays.outpt_coord;
    q.m = offbody.dims.nout;
    q.level = 4;
    q.ILIN = inp.ILIN;
    q.SDIS = &motions.SDIS;
    q.XPATH = inp.SPEEDX * run.time;
    if (inp.ILIN != 0) q.XPATH = motions.pose().x0ssg[4], q.YPATH = motions.pose().y0ssg[4];
    q.t = run.time;
    q.ISMOOTH = inp.ISMOOTH;
    q.ramp_duration = run.ramp_time;
    waves::iwave_update_points(q, run.iwave_rec);
  }
}

void pass_opening(RunState& run, BodyState& body, MotionsState& motions, const ForcesState& forces,
                  bvp::OffbodyState& offbody) {
  const input::TavikInp& inp = *run.inp;
  if (run.free_motion_flag == 1 && prescribed_motions(inp) && inp.TPRESCRIBE_START <= run.time &&
      run.time <= inp.TPRESCRIBE && inp.IMSTEP == 0)
    run.new_step_flag = 0;
  waves::iwave_ramp_components(full_amplitudes(inp, run), inp.ISMOOTH, run.time, run.ramp_time,
                               run.iwave_rec);
  if (offbody.dims.nout >= 1) {
    offbody.arrays.outpt_velocity.fill(0.0f);
    offbody.arrays.outpt_value_all.fill(0.0f);
  }
  loop_trace(run, "Enter MOTION...");
  const MotionClock stage_clock = MOTION(inp, run, body, motions, forces.FTOT);
  run.pass_dt = stage_clock.TSTEP;
  run.pass_time = stage_clock.time;
  motion_trace(run, motions);
  // Vrem and turbine motions inside their window carry the transfer rule of
  // ITRANSFORM: their rotation is built by that rule too.
  const bool file_rotation = given(inp.FILEPMOT_VREM) || given(inp.FILEPMOT_ROTAVO);
  if (file_rotation && inp.TPRESCRIBE_START <= run.time && run.time <= inp.TPRESCRIBE &&
      run.mstep > 5)
    SETEUL2(inp, run, motions, 4);
  else
    SETEUL(inp, run, motions, 4);
  // A body-exact run moves its panel points with the body of the pass; with
  // no speed and a linear body the panels and points stay where they are.
  if (inp.ILIN != 0)
    move_panel_points(inp, run, body.panels, motions.SDIS, motions.pose(), body.panel_motion, 4,
                      body.panel_positions);
  // The incident wave: calm water has none.
  // A body at rest in a linear run sees the same wave in every inner pass of
  // a step: after the fourth step the first pass evaluates it.
  const bool same_wave = inp.SPEEDX == 0.0f && inp.ILIN == 0 && run.mstep > 4 && run.ipass > 1;
  if (!waves::iwave_calm(run.iwave_rec) && !same_wave)
    incident_wave(run, body.panels, motions, body.panel_positions, offbody);
}

// The sectional loads take the waterline's share in a linear run given
// the calm-water waterline file, when the run keeps its waterline segments.
bool loads_take_waterline(const input::TavikInp& inp, const RunState& run) {
  return inp.ILIN == 0 && run.interpreted.waterline_unit > 0 && step_waterline_kept(run);
}

void pass_physics(RunState& run, SolverState& solver) {
  const input::TavikInp& inp = *run.inp;
  run_stage(inp, run, solver.bvp, pressure_models(solver),
            [&](std::string_view text) { loop_trace(run, text); });
  loop_trace(run, "Enter FORCE...");
  FORCE(inp, run, solver.bvp, solver.pressures, solver.body, solver.forces, solver.morison,
        solver.steering, solver.motions, 2);
  if (run.ipass == run.npass && std::max({inp.NLOAD1, inp.NLOAD2, inp.NLOAD3}) >= 1) {
    loop_trace(run, "Enter LOADS...");
    // The waterline share of the loads an output step writes is that of the
    // step's own waterline, which OUTPUT would otherwise bring up to date
    // only after the loads.
    if (run.mstep % scalars().NSTEP_OUTPUT == 0 && loads_take_waterline(inp, run))
      update_output_waterline(inp, run, solver.bvp, solver.pressures, solver.motions,
                              solver.body.panels, solver.body, 4);
    const int32_t n[3] = {inp.NLOAD1, inp.NLOAD2, inp.NLOAD3};
    for (int32_t g = 1; g <= 3; ++g)
      if (n[g - 1] >= 1)
        LOADS(inp, run, solver.body, solver.forces, solver.pressures, solver.morison,
              solver.steering.regulation_systems, solver.motions, g);
    run.wp_window_flag = run.nwp_first <= run.mstep && run.mstep <= run.nwp_last;
    if (run.mstep % scalars().NSTEP_OUTPUT == 0)
      WRITE_LOADS(inp, run, solver.forces, solver.output.load_files);
  }
}

// A rotational mode held fixed keeps its initial angle in the displacement
// history at the end of every step, so that the motions do not depend on how
// often the series are written.
void hold_fixed_rotations(const input::TavikInp& inp, MotionsState& motions) {
  const int32_t ndof = std::min(motions.SDIS.extent(2), inp.MFFB.extent(1));
  for (int32_t k = 4; k <= std::min(6, ndof); ++k)
    if (inp.MFFB(k) == 0) motions.SDIS(4, k) = inp.SDIS0(k);
}

void step_output(RunState& run, SolverState& solver) {
  const input::TavikInp& inp = *run.inp;
  if (run.mstep % scalars().NSTEP_OUTPUT == 0) {
    loop_trace(run, "Enter OUTPUT...");
    fft_point_elevations(inp, run, solver.output.point_values);
    OUTPUT(inp, run, solver.bvp, solver.offbody, solver.pressures, solver.forces, solver.steering,
           solver.body, solver.body.panels, solver.output, solver.morison, solver.greenwater,
           solver.slamming, solver.motions, 4);
    if (inp.NOFFUDF > 0) write_offbody_kinematics(inp, run, solver.offbody);
  }
  if (inp.IRUD != inp.IJET && run.output_units.rudder != 0)
    WRITE_RUDDER_OUTPUT(inp, run, solver.motions, solver.steering, solver.forces.Frud);
  hold_fixed_rotations(inp, solver.motions);
}

// The test seam of a floating-point halt for whole-program tests:
// TAVIK_TEST_FP_HALT_STEP=<n> computes 0/0 under the run's traps at the
// start of time step n. Unset (or not a step number): no halt.
int64_t test_fp_halt_step() {
  const char* value = std::getenv("TAVIK_TEST_FP_HALT_STEP");
  if (value == nullptr) return -1;
  int64_t n = -1;
  const char* end = value + std::strlen(value);
  const auto [at, ec] = std::from_chars(value, end, n);
  return ec == std::errc() && at == end ? n : -1;
}

// The test seam of the steps' teams for whole-program tests:
// TAVIK_TEST_STEP_TEAMS=<a,b,...> runs the run's k-th step on the
// ((k - 1) mod n)-th count of the list (bounded by the loops' count) in
// place of the team the machine's load and the steps' times choose. Unset
// (or not a list of counts): no list.
std::vector<int32_t> test_step_teams() {
  std::vector<int32_t> teams;
  const char* value = std::getenv("TAVIK_TEST_STEP_TEAMS");
  if (value == nullptr) return teams;
  const char* end = value + std::strlen(value);
  for (const char* p = value; p < end; ++p) {
    int32_t n = 0;
    const auto [at, ec] = std::from_chars(p, end, n);
    if (ec != std::errc() || n < 1 || (at != end && *at != ',')) return {};
    teams.push_back(n);
    p = at;
  }
  return teams;
}

// The benchmarks' seam of the steps' times: TAVIK_STEP_TIMES=<file> writes,
// after the loop, one line per step: its number, its team and its wall time
// a pass [s]. Unset: nothing is kept.
void write_step_times(const std::vector<std::array<double, 3>>& times) {
  const char* name = std::getenv("TAVIK_STEP_TIMES");
  if (name == nullptr || *name == '\0') return;
  std::ofstream out(name);
  for (const auto& [step, team, seconds] : times)
    out << static_cast<int64_t>(step) << ' ' << static_cast<int32_t>(team) << ' ' << seconds
        << '\n';
}

void time_loop(RunState& run, SolverState& solver) {
  const int32_t last = run.nstep;
  const int64_t halt_step = test_fp_halt_step();
  // The run's first steps try the teams down to one thread and the fastest
  // runs the rest (with OMP_DYNAMIC=true it follows the machine's load, with
  // OMP_DYNAMIC=false every step runs on the whole count); the motions and
  // forces are the same bits on every team. The run's count comes back after
  // the loop.
  const int32_t most = platform::loop_threads(), blas_most = run.blas_threads;
  platform::StepTeam team(most, platform::cores_available(), platform::step_team_mode());
  const std::vector<int32_t> forced = test_step_teams();
  std::vector<std::array<double, 3>> step_times;
  const bool keep_times = std::getenv("TAVIK_STEP_TIMES") != nullptr;
  if (keep_times) step_times.reserve(static_cast<size_t>(std::max(last - run.first_step, 0)));
  for (run.mstep = run.first_step + 1; run.mstep <= last; ++run.mstep) {
    // The step reached, for the last lines of a run cut short.
    platform::set_run_step(run.mstep);
    if (run.mstep == halt_step) {
      volatile float zero = 0.0f;
      volatile float invalid = zero / zero;
      (void)invalid;
    }
    const int32_t size =
        forced.empty()
            ? team.next(team.reads_load() ? platform::runnable_threads() : -1)
            : std::min(forced[static_cast<size_t>(run.mstep - run.first_step - 1) % forced.size()],
                       most);
    // The maths library's calls of a step run on the step's team too: a
    // smaller team's step with the library's whole count would make the
    // OpenMP runtime end and start the workers beyond the team at each call.
    platform::set_loop_threads(size);
    run.omp_threads = size;
    run.blas_threads = size < most ? std::min(blas_most, size) : blas_most;
    const auto t0 = std::chrono::steady_clock::now();
    time_step(run, solver);
    const double per_pass =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
        std::max(run.npass, 1);
    team.record(per_pass);
    if (keep_times)
      step_times.push_back({static_cast<double>(run.mstep), static_cast<double>(size), per_pass});
  }
  write_step_times(step_times);
  platform::set_loop_threads(most);
  run.omp_threads = most;
  run.blas_threads = blas_most;
}

// ---- phase 7 ---------------------------------------------------------------

// Closes every unit from 7 to 999; a file this run opened for writing is
// deleted when DELETE_FILE marks its unit.
void closing_sweep(RunState& run) {
  const input::TavikInp& inp = *run.inp;
  for (int32_t u = 7; u <= 999; ++u) {
    if (!rt::is_open(u)) continue;
    const rt::UnitInfo info = rt::inquire_unit(u);
    const bool written = info.action != rt::Action::Read;
    const bool remove = inp.DELETE_FILE(u) && written;
    if (const rt::IoStatus st = rt::close_unit(u, remove); !st.ok() && written)
      support::stop_result_failure(run.units.listing, "ERROR: Not able to close file: " + info.name,
                                   "closing_sweep", info.name, st);
  }
}

// The text animation files of the "byu" kind become binary files. Each text
// file is closed first (its last frame on disk) and removed only when its
// binary file holds every frame the head announces; otherwise it stays
// beside a WARNING (as does a removal that fails).
void convert_animation_files(RunState& run) {
  const char* text_files[7] = {"totwave.vec", "incwave.vec", "radwave.vec",  "totpres.scl",
                               "fkrpres.scl", "radpres.scl", "velnormal.scl"};
  for (int k = 0; k < 7; ++k) {
    int32_t& unit = run.output_units.animation[static_cast<size_t>(k)];
    if (unit != 0 && rt::is_open(unit))
      if (const rt::IoStatus st = rt::close_unit(unit); !st.ok())
        support::stop_result_failure(run.units.listing,
                                     std::string("ERROR: Not able to close file: ") + text_files[k],
                                     "convert_animation_files", text_files[k], st);
    unit = 0;
    if (!rt::file_exists(text_files[k])) continue;
    const int32_t components = k < 3 ? 3 : 1;
    const std::string binary(rt::trim_right(run.anim_file_names[k]));
    support::ConvertToBinary(text_files[k], binary, components);
    const int64_t frames = run.nwp_count, values = int64_t{run.nnode_out} * components;
    const uintmax_t expected = frames < 1 ? 0 : static_cast<uintmax_t>(12 + 4 * frames * values);
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(binary, ec);
    if (ec || size != expected)
      listing(run, std::string("WARNING: Not able to convert ") + text_files[k] + " into " +
                       binary + " (see convert.log); the text file is kept.");
    else if (!support::delete_file(text_files[k]))
      listing(run, std::string("WARNING: Unable to delete file: ") + text_files[k]);
  }
}

void end_of_run(RunState& run, SolverState& solver) {
  input::TavikInp& inp = *run.inp;
  const float loop_cpu_end = processor_time();
  const double loop_wall_end = elapsed_clock();
  geometry::write_debug_log("Simulation Finished.");
  listing(run, " simulation time", loop_cpu_end - run.loop_cpu_start);
  // The processor time above adds every thread's; beside it the loop's duration.
  listing(run, "elapsed (wall-clock) time of the simulation",
          static_cast<float>(loop_wall_end - run.loop_wall_start));
  write_constant_memory_flow(inp, run, solver.offbody);
  side_wave_profiles(inp, run, solver.body.panels, solver.bvp, solver.motions.pose());
  SAVE(inp, run, solver.bvp, continued_states(solver), run.nstep);
  finish_restart_save(run);
  if (!rt::write_fmt(run.units.listing, "(//,9X,A,/)", "Successful Completion.").ok())
    support::error_stop();
  if (inp.NLOAD1 + inp.NLOAD2 + inp.NLOAD3 > 0 && given(inp.FILEWP) && given(inp.FILLD))
    vtf_global_loads(inp, run, solver.output);
  if (given(inp.FILEWP) && run.animation_type == "vtf")
    vtf_close(solver.output.vtf_writer, run.units.listing);
  if (inp.USE_DLL) free_force_dll(solver.forces.dll, run.units.listing, inp.NPOSDLL);
  if (inp.MOR_TOPSEL != 0) free_morison_model(solver.morison);
  geometry::write_debug_log("Deallocate arrays");
  bvp::BvpState& m = solver.bvp;
  OFFBODY_ARRAYS& o = solver.offbody.arrays;
  for (auto* a : {&solver.bvp.neighbour_data_b, &solver.bvp.neighbour_data_c}) a->deallocate();
  solver.bvp.neighbour_index.deallocate();
  for (auto* a :
       {&m.system_matrix[0], &m.system_matrix[1], &m.RHSMAT[0], &m.RHSMAT[1], &o.offbody_infl1,
        &o.offbody_infl2, &o.offbody_infl1_asym, &o.offbody_infl2_asym, &o.outpt_velocity})
    a->deallocate();
  o.outpt_pressure.deallocate();
  geometry::write_debug_log("releasepancon");
  geometry::free_pancon();
  release_sparse_handles(m.sparse_handles);
  for (auto* a : {&m.fsc_rowindex, &m.fsc_columns}) a->deallocate();
  for (auto* a : {&m.fsc_values_kin, &m.fsc_values_full, &m.fsc_values_half}) a->deallocate();
  for (auto* a : {&run.wave_omega_e, &run.wave_omega, &inp.AMPLTD, &inp.BETA, &inp.PERIOD,
                  &inp.PHASE, &run.wave_k, &run.wave_ampltd0})
    a->deallocate();
  if (run.animation_type == "byu") convert_animation_files(run);
  timeinfo_stop(run.progress);
  if (!rt::close_unit(run.units.debug, true).ok())
    stop(run.units.listing, "ERROR: Not able to delete debug.log.");
  closing_sweep(run);
  support::write_finished_success(run.units.listing);
  solver.output.point_values.point_wave_elevations.deallocate();
}

}  // namespace

void time_step(RunState& run, SolverState& solver) {
  step_start(run);
  for (run.ipass = 1; run.ipass <= run.npass; ++run.ipass) {
    if (run.ipass > 1) run.new_step_flag = 0;
    pass_opening(run, solver.body, solver.motions, solver.forces, solver.offbody);
    pass_physics(run, solver);
  }
  step_output(run, solver);
  // A diverging step stops the run with its series written and before its
  // state can reach the restart file; a NaN keeps its own message.
  check_for_nan(run, solver.motions);
  check_physical_bounds(*run.inp, run, solver.body.panels, solver.motions.SDIS,
                        solver.motions.force_hist, solver.bvp.hist[0].fs_wave,
                        solver.bvp.hist[1].fs_wave);
  end_of_step(*run.inp, run, solver);
}

void check_for_nan(RunState& run, const MotionsState& motions) {
  for (int32_t j = 1; j <= 6; ++j) {
    if (std::isnan(motions.SDIS(4, j)) || std::isnan(motions.force_hist(4, j))) {
      (void)rt::write_text_record(run.units.listing, " ");
      (void)rt::write_list(run.units.listing, "ERROR: NaN encountered, execution stopped");
      support::error_stop();
    }
  }
}

void end_of_step(const input::TavikInp& inp, RunState& run, SolverState& solver) {
  OFFBODY_ARRAYS& o = solver.offbody.arrays;
  const OFFBODY_DIMS& od = solver.offbody.dims;
  // 1, 3, 4: the boundary-value histories of both parts, and those of the
  // output and off-body points.
  bvp::age_step_histories(solver.bvp, solver.offbody, run);
  // 2: the constant memory-flow sums (of the symmetric part).
  if (given(inp.FILE_CSTMF) && od.cmf_from_file == 0 && run.mstep > run.cmf_start_step) {
    ++run.cmf_count;
    const int64_t n = run.ntot;
    for (int64_t j = 1; j <= n; ++j) {
      o.cmf_potential(j) += solver.bvp.hist[0].potential(0, j);
      o.cmf_normal_velocity(j) += solver.bvp.hist[0].normal_velocity(0, j);
      o.cmf_potential_coef(j) += solver.bvp.hist[0].potential_coef(0, j);
      o.cmf_normal_velocity_coef(j) += solver.bvp.hist[0].normal_velocity_coef(0, j);
      o.cmf_fs_wave(j) += solver.bvp.hist[0].fs_wave(0, j);
      o.cmf_fs_wave_coef(j) += solver.bvp.hist[0].fs_wave_coef(0, j);
      for (int k = 1; k <= 3; ++k)
        o.cmf_flow_vector(k, j) += solver.bvp.hist[0].flow_vector(0, k, j);
    }
  }
  // 5: geometry-pressure state: the panel positions, vector a and the
  // elevations of this step become the previous step's.
  if (inp.GEOPRESS) {
    if (solver.body.panel_positions.panel_pos.allocated())
      o.panel_pos_prev = solver.body.panel_positions.panel_pos;
    else
      o.panel_pos_prev = FA<float, 2>{};
  }
  if (inp.GEOPRESS && o.wetgeo_vec.size() > 0) {
    const size_t half = o.wetgeo_vec.size() / 2;
    std::copy(o.wetgeo_vec.data() + half, o.wetgeo_vec.data() + 2 * half, o.wetgeo_vec.data());
    const size_t halfv = o.wetgeo_val.size() / 2;
    std::copy(o.wetgeo_val.data() + halfv, o.wetgeo_val.data() + 2 * halfv, o.wetgeo_val.data());
  }
  // 6: motion histories and the body's track.
  age_motion_histories(solver.motions);
  // 7 - 11.
  age_point_values(solver.output.point_values, inp.NREL);
  check_for_nan(run, solver.motions);
  if (run.NRS > 0) REGS_UPDATE(inp, run, solver.steering.regulation_systems);
  if (run.mstep % 100 == 0) SAVE(inp, run, solver.bvp, continued_states(solver), run.mstep);
  timeinfo_lap(run.progress, run.nstep - run.first_step);
}

void TAVIK_SOLVE() {
  auto run = std::make_unique<RunState>();
  auto solver = std::make_unique<SolverState>();
  platform::set_run_phase("the start-up");
  start_up(*run);
  platform::set_run_phase("the reading of the input");
  read_input(*run, solver->motions);
  platform::set_run_phase("the set-up of the run");
  run_modes(*run);
  set_up(*run, *solver);
  platform::set_run_phase("the initial state");
  initial_state(*run, *solver);
  time_loop(*run, *solver);
  platform::set_run_phase("the end of the run");
  end_of_run(*run, *solver);
}

}  // namespace tavik::solve
