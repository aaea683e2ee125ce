#include "solve/input_interpretation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <span>
#include <string>

#include "geometry/debug_log.hpp"
#include "geometry/panel_mode_sums.hpp"
#include "input/input_checks.hpp"
#include "input/input_files.hpp"
#include "input/motion_modes.hpp"
#include "input/run_record.hpp"
#include "input/series_marks.hpp"
#include "input/solver_input.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/body/mass_data.hpp"
#include "solve/body/mass_modes.hpp"
#include "solve/body/waterline.hpp"
#include "solve/motions/auxiliary_forces.hpp"
#include "solve/output/restart_file.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/step_counts.hpp"
#include "solve/waves/wave_components.hpp"
#include "solve/waves/wave_setup.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {

namespace {

constexpr float pi = 3.1415927f;
constexpr float deg = pi / 180.0f;
constexpr float largest_real = std::numeric_limits<float>::max();

using input::given;

template <class... A>
[[noreturn]] void stop(int32_t unit, const A&... items) {
  (void)rt::write_list(unit, items...);
  support::error_stop();
}

// A stop whose message goes to debug.log first (when log is set) and then
// to the listing.
template <class... A>
[[noreturn]] void logged_stop(int32_t listing, bool log, const A&... items) {
  if (log) geometry::write_debug_log(items...);
  stop(listing, items...);
}

void listing_line(int32_t unit, const std::string& line) {
  if (!rt::write_list(unit, line).ok()) support::error_stop();
}

// A count beyond the places of its arrays.
void check_places(int32_t listing, int32_t count, int32_t places, const char* count_name,
                  const char* array) {
  if (count > places)
    stop(listing, std::string("ERROR: ") + count_name + " = " + std::to_string(count) +
                      " exceeds the " + std::to_string(places) + " places of " + array);
}

// The conventions of the two interpretations.
struct Scales {
  bool flexible = false;
  float L0 = 1;  // ALENGTH: wave-field origin, auxiliary forces, load cuts
  float L = 1;   // every other length: ALENGTH (the panel model's unit), with flexible modes too
  float g = 1, rho = 1;
  float time() const { return std::sqrt(g / L); }   // seconds to solver time
  float speed() const { return std::sqrt(g * L); }  // m/s to solver speed
  const char* routine() const { return flexible ? "INSLV" : "INSLV_NEW"; }
};

void to_frame(float& x, float& y, float& z, const LoadingFrame& f) {
  support::to_local_coords(x, y, z, f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first);
}

// Points 1..n of three coordinate arrays over L, then into the frame.
void move_points(int32_t n, rt::FArray<float, 1>& x, rt::FArray<float, 1>& y,
                 rt::FArray<float, 1>& z, float L, const LoadingFrame& f,
                 rt::FArray<float, 2>* copy_before = nullptr,
                 rt::FArray<float, 2>* copy_after = nullptr) {
  for (int32_t i = 1; i <= n; ++i) {
    x(i) /= L, y(i) /= L, z(i) /= L;
    if (copy_before)
      (*copy_before)(1, i) = x(i), (*copy_before)(2, i) = y(i), (*copy_before)(3, i) = z(i);
    to_frame(x(i), y(i), z(i), f);
    if (copy_after)
      (*copy_after)(1, i) = x(i), (*copy_after)(2, i) = y(i), (*copy_after)(3, i) = z(i);
  }
}

// Steps 1 - 3: MODE, ILIN and the free modes.
void run_control(input::TavikInp& inp, RunState& run, const Scales& s) {
  const int32_t ndof = run.dims.nmot;
  const int32_t P = run.units.listing;
  if (ndof == 6 && inp.MODE == 7) inp.MODE = -1;
  if (inp.ILIN == 0) {
    inp.IPRS2 = 0;
  } else if (inp.ILIN == 3) {
    if (inp.IPRS2 == 2) inp.IPRS2 = 1;
    // Without the dry geometry a body-exact run integrates the pressure over
    // the hull below the calm waterline only.
    if (!given(inp.FILE_DRYGEO))
      listing_line(
          P,
          "WARNING: ILIN = 3 without FILE_DRYGEO: the hull above the calm waterline carries no "
          "pressure (a sinking hull loses its topsides).");
  } else {
    const char* text = "ERROR: Invalid option for ILIN, ILIN = ";
    if (s.flexible) {
      // debug.log in every run and the process's standard output, and the
      // listing, which holds every other stop of the run.
      geometry::write_debug_log(text, inp.ILIN);
      std::fprintf(stdout, " %s%11d\n", text, inp.ILIN);
      std::fflush(stdout);
      stop(P, text, inp.ILIN);
    }
    logged_stop(P, input::solver_input_scalars.DEBUGLOG, text, inp.ILIN);
  }
  if (s.flexible)
    for (int32_t i = 4; i <= 6; ++i) inp.SDIS0(i) *= deg, inp.SVEL0(i) *= deg;
  run.free_motion_flag = inp.MODE == 0 ? 1 : 0;
  run.interpreted.n_free_modes = 0;
  for (int32_t i = 1; i <= ndof && i <= inp.MFFB.extent(1); ++i)
    run.interpreted.n_free_modes += inp.MFFB(i) == 0;
}

// Steps 4 - 8: wave components and the run length.
void waves_and_run_length(input::TavikInp& inp, RunState& run, const Scales& s) {
  const int32_t P = run.units.listing;
  if (waves::bounded_component_count(inp.IWAVE_MODEL) && inp.NOMEGA > 1000)
    stop(P, "ERROR: MAXNOMEGA is too small; check config");
  for (int32_t i = 1; i <= std::min(inp.NOMEGA, static_cast<int32_t>(inp.PERIOD.size())); ++i)
    if (!(inp.PERIOD(i) > 0.0f))
      stop(P,
           "ERROR: The wave period PERIOD(" + std::to_string(i) + ") must be positive, PERIOD = ",
           inp.PERIOD(i));
  if (waves::takes_field_origin(inp.IWAVE_MODEL)) {
    inp.X0_SWD /= s.L0;
    inp.Y0_SWD /= s.L0;
    inp.T0_SWD *= std::sqrt(s.g / s.L0);
    listing_line(P, "INFO: Only the first wave heading defined will be used.");
    if (inp.NOMEGA == 0) inp.BETA(1) *= deg;
  }
  const int32_t n = std::min(inp.NOMEGA, static_cast<int32_t>(inp.PERIOD.size()));
  const waves::WaveComponentInput w{n, inp.MODE, s.g, input::solver_input_scalars.SEA_DEPTH,
                                    inp.SPEEDX};
  if (const int32_t bad =
          waves::convert_wave_components(w, inp.PERIOD, inp.BETA, inp.PHASE, inp.AMPLTD,
                                         run.wave_omega, run.wave_k, run.wave_omega_e)) {
    (void)rt::write_list(P, std::string("ERROR: Error detected in ") + s.routine() + ":");
    char line[160];
    std::snprintf(
        line, sizeof line,
        "The wave number of the component of period %g s does not converge at the sea depth %g m.",
        static_cast<double>(inp.PERIOD(bad)), static_cast<double>(w.SEA_DEPTH));
    stop(P, std::string(line));
  }
  if (inp.TMAX <= 0.0f) {
    const waves::RunLength r =
        waves::run_length_from_encounter(inp.TMAX, inp.NO_OF_CYCLES, n, run.wave_omega_e);
    if (!r.ok) {
      (void)rt::write_list(P, std::string("ERROR: Error detected in ") + s.routine() + ":");
      stop(P, n < 1 ? "TMAX <= 0 takes the run length from the wave components, but there are none "
                      "(NOMEGA = 0); "
                      "give TMAX."
                    : "TMAX <= 0 takes the run length from the encounter periods, but a wave "
                      "component meets the "
                      "ship at zero frequency; give TMAX.");
    }
    inp.TMAX = r.TMAX;
  }
  if (!s.flexible && inp.TIMWP1 > inp.TMAX)
    stop(P, "ERROR: The starting time of animation is longer than                     tmax.");
}

// Step 10: centre of gravity and motion reference point.
void body_points(input::TavikInp& inp, InterpretedInput& o, const Scales& s,
                 const LoadingFrame& f) {
  auto& sc = input::solver_input_scalars;
  inp.XCG /= s.L, inp.YCG /= s.L, inp.ZCG /= s.L;
  to_frame(inp.XCG, inp.YCG, inp.ZCG, f);
  sc.XMTN /= s.L, sc.YMTN /= s.L, sc.ZMTN /= s.L;
  o.motion_ref = {sc.XMTN, sc.YMTN, sc.ZMTN};
  to_frame(sc.XMTN, sc.YMTN, sc.ZMTN, f);
}

// Steps 12 - 14: relative-motion, user-library and auxiliary-force points,
// the auxiliary forces.
void point_sets_and_auxiliary_forces(input::TavikInp& inp, RunState& run, const Scales& s,
                                     const LoadingFrame& f, MotionsState& motions) {
  const int32_t P = run.units.listing;
  check_places(P, inp.NREL, 100, "NREL", "XREL, YREL, ZREL");
  move_points(inp.NREL, inp.XREL, inp.YREL, inp.ZREL, s.L, f);
  if (inp.USE_DLL) {
    check_places(P, inp.NPOSDLL, 10, "NPOSDLL", "XDLL, YDLL, ZDLL");
    move_points(inp.NPOSDLL, inp.XDLL, inp.YDLL, inp.ZDLL, s.L, f, nullptr,
                &run.interpreted.dll_points);
  }
  if (inp.NAUXI >= 1) {
    if (inp.NAUXI > max_auxiliary_locations)
      stop(P,
           s.flexible ? "ERROR: Too many points for auxiliary force&moments given"
                      : "ERROR: Too many locations of auxiliary                           "
                        "forces/moments are given",
           inp.NAUXI);
    check_places(P, inp.NAUXI, static_cast<int32_t>(inp.XAUXI.size()), "NAUXI",
                 "XAUXI, YAUXI, ZAUXI");
    for (int32_t i = 1; i <= inp.NAUXI; ++i) {
      inp.XAUXI(i) /= s.L0, inp.YAUXI(i) /= s.L0, inp.ZAUXI(i) /= s.L0;
      if (s.flexible)
        support::rotate_xy(inp.XAUXI(i), inp.ZAUXI(i), f.dx, f.dz, f.trim);
      else
        to_frame(inp.XAUXI(i), inp.YAUXI(i), inp.ZAUXI(i), f);
    }
  }
  load_auxiliary_forces(inp, AuxiliaryForceOptions{P, f, s.flexible}, motions.auxiliary_forces,
                        motions.rotavo);
}

// Steps 15, 16, 18: damping ratios, the slamming pressure limit, the
// nonlinear roll damping.
void damping_values(input::TavikInp& inp, const Scales& s, int32_t P, int32_t nmot) {
  // An absolute damping has its place in the rigid-body ADD_DAMP only.
  for (int32_t i = 7; i <= std::min(nmot, static_cast<int32_t>(inp.DAMPCOF.size())); ++i)
    if (inp.DAMPCOF(i) > 1.0f)
      stop(P, "ERROR: DAMPCOF(" + std::to_string(i) +
                  ") above 1 is an absolute damping, which a flexible mode cannot take; give a "
                  "ratio of at most 1.");
  for (int32_t i = 1; i <= std::min(nmot, 6); ++i)
    if (inp.DAMPCOF(i) > 1.0f) {
      inp.ADD_DAMP(i, i) += inp.DAMPCOF(i);
      inp.DAMPCOF(i) = 0.0f;
    }
  if (inp.PRS_SLAM_MAX < largest_real) inp.PRS_SLAM_MAX = inp.PRS_SLAM_MAX / (s.g * s.rho) / s.L;
  if (inp.ILIN != 0) {
    inp.VDAMP_NL *= 180.0f / pi;
    inp.VDAMPP_NL *= 180.0f / pi;
  } else {
    inp.VDAMP_NL = 0.0f;
    inp.VDAMPP_NL = 0.0f;
  }
}

// Step 19: the load cuts of the three groups. The cut point and the
// shear-centre height move into the body frame; the box stays in the frame
// of the user's hull input, where the box test places every point it tests
// (IN_LOAD_BOX, the cut mass sums), whatever LOUTGLO holds. Moving its
// bounded sides as well would mix the two frames in one test (a default
// x-cut at midship would then take the whole hull).
void load_cuts(input::TavikInp& inp, const Scales& s, const LoadingFrame& f, int32_t P) {
  rt::FArray<float, 2>* points[3] = {&inp.XLOAD1, &inp.XLOAD2, &inp.XLOAD3};
  rt::FArray<float, 2>* boxes[3] = {&inp.BOXLOAD1, &inp.BOXLOAD2, &inp.BOXLOAD3};
  rt::FArray<float, 1>* heights[3] = {&inp.ZSHEAR1, &inp.ZSHEAR2, &inp.ZSHEAR3};
  const int32_t n[3] = {inp.NLOAD1, inp.NLOAD2, inp.NLOAD3};
  const char* names[3] = {"NLOAD1", "NLOAD2", "NLOAD3"};
  for (int g = 0; g < 3; ++g) {
    check_places(P, n[g], 99, names[g], "the load-cut arrays");
    for (int32_t m = 1; m <= n[g]; ++m) {
      std::array<float, 3> p;
      std::array<float, 6> b;
      for (int k = 0; k < 3; ++k) p[static_cast<size_t>(k)] = (*points[g])(k + 1, m) / s.L0;
      for (int k = 0; k < 6; ++k) b[static_cast<size_t>(k)] = (*boxes[g])(k + 1, m) / s.L0;
      float h = (*heights[g])(m) / s.L0;
      TRANSFORM_POINT(p, h, b, f);
      for (int k = 0; k < 3; ++k) (*points[g])(k + 1, m) = p[static_cast<size_t>(k)];
      for (int k = 0; k < 6; ++k) (*boxes[g])(k + 1, m) = b[static_cast<size_t>(k)];
      (*heights[g])(m) = h;
    }
  }
}

// A body matrix over the solver scale of its blocks: mass-type entries over
// rho L^n, damping-type over rho L^n sqrt(g/L), restoring-type over
// rho g L^(n-1), n = 3, 4, 5 for translation-translation, mixed and
// rotation-rotation entries. A flexible mode (7 and up) scales as a
// translation: its amplitude is a length.
enum class MatrixKind { mass, damping, restoring };
bool translation(int i) {
  return !input::is_rotation_mode(i);
}
float matrix_scale(MatrixKind kind, int i, int j, const Scales& s) {
  const bool ti = translation(i), tj = translation(j);
  const float n = ti && tj ? 3.0f : (!ti && !tj ? 5.0f : 4.0f);
  switch (kind) {
    case MatrixKind::mass:
      return s.rho * std::pow(s.L, n);
    case MatrixKind::damping:
      return s.rho * std::pow(s.L, n) * s.time();
    case MatrixKind::restoring:
      return s.rho * s.g * std::pow(s.L, n - 1.0f);
  }
  return 1.0f;
}
void scale_matrix6(float* m, int64_t ld, MatrixKind kind, const Scales& s) {
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) m[(i - 1) + ld * (j - 1)] /= matrix_scale(kind, i, j, s);
}

// Step 20, without a mass file: the mass and mode data from the mode file,
// the point-mass file or the input values; the matrices then go into solver
// units (over DENSITY and, for the lengths already in solver units, L^3).
MassFileResult mass_and_mode_data(input::TavikInp& inp, RunState& run, const Scales& s,
                                  const LoadingFrame& f, BodyState& body) {
  const int32_t P = run.units.listing;
  const int32_t ndof = run.dims.nmot;
  if (!s.flexible) {
    listing_line(
        P,
        "WARNING: THIS FEATURE IS NOT OFFICIALLY SUPPORTED BY TAVIK. IT IS SUGGESTED TO USE NERETH "
        "GENERATED MASS INPUT.");
    listing_line(
        P,
        "WARNING: CURRENT IMPLEMENTATION IS ONLY VALID FOR A SHIP WITH TRIM ANGLE BUT NOR WITH ANY "
        "HEEL ANGLE");
  }
  MassDataInput in;
  in.rigid = !s.flexible;
  in.listing = P;
  in.mode_unit = run.units.mode_file;
  in.ndof = ndof;
  in.FILE_MTX = inp.FILE_MTX;
  in.FILE_MASS = inp.FILE_MASS;
  in.mode_input.FILE_SSG = inp.FILE_SSG;
  in.mode_input.FILE_DRYGEO = inp.FILE_DRYGEO;
  in.mode_input.cuts = {CutFamily{inp.NLOAD1, &inp.XLOAD1, &inp.BOXLOAD1, &inp.ZSHEAR1},
                        CutFamily{inp.NLOAD2, &inp.XLOAD2, &inp.BOXLOAD2, &inp.ZSHEAR2},
                        CutFamily{inp.NLOAD3, &inp.XLOAD3, &inp.BOXLOAD3, &inp.ZSHEAR3}};
  for (int32_t i = 1; i <= ndof - 6 && i <= input::shared_input_arrays.FILE_SHAPE.extent(1); ++i)
    in.mode_input.shape_names.push_back(input::shared_input_arrays.FILE_SHAPE(i));
  in.mode_input.nmot = ndof;
  in.frame = f;
  in.length_unit = s.L;
  in.input.MASS = inp.MASS;
  in.input.XCG = inp.XCG, in.input.YCG = inp.YCG, in.input.ZCG = inp.ZCG;
  for (int32_t i = 1; i <= ndof && i <= run.mass_properties.extent(1); ++i)
    in.input.gyration_radii.push_back(run.mass_properties(i) / (i <= 6 ? s.L : 1.0f));
  BodyMatrices& b = body.body_matrices;
  const MassScalars d = MASSDATA_INP(in, body.mode_shapes, b);
  auto& M = body.mass_matrix;
  const float scale = s.rho * s.L * s.L * s.L;
  for (int32_t j = 1; j <= ndof; ++j)
    for (int32_t i = 1; i <= ndof; ++i) M(i, j) = b.body_mass(i, j) / scale;
  // The cut mass sums over the point masses (solver lengths, the file's
  // masses) go into solver units as the body's matrix does; the sectional
  // loads take them as they are.
  if (!given(inp.FILE_MTX) && given(inp.FILE_MASS))
    for (rt::FArray<float, 3>& cut : b.cut_mass)
      for (float& v : cut) v /= scale;
  // The mode file's cut matrices are dimensional (metres, the load
  // components force and moment per unit of each mode): into solver units
  // entry by entry, as the mass file's section matrices go.
  if (given(inp.FILE_MTX)) {
    const MatrixKind kinds[3] = {MatrixKind::mass, MatrixKind::damping, MatrixKind::restoring};
    for (size_t d = 0; d < 3; ++d) {
      rt::FArray<float, 3>* a[3] = {&b.cut_mass[d], &b.cut_damping[d], &b.cut_stiffness[d]};
      for (int w = 0; w < 3; ++w)
        for (int32_t c = 1; c <= a[w]->extent(3); ++c)
          for (int32_t k = 1; k <= a[w]->extent(2); ++k)
            for (int32_t l = 1; l <= a[w]->extent(1); ++l)
              (*a[w])(l, k, c) /= matrix_scale(kinds[w], l, k, s);
    }
  }
  MassFileResult r;
  r.body_mass = M(1, 1);
  r.XCG = d.XCG, r.YCG = d.YCG, r.ZCG = d.ZCG;
  for (size_t k = 0; k < 6 && k < d.gyration_radii.size(); ++k)
    r.gyration_radii[k] = d.gyration_radii[k];
  return r;
}

// A free body needs a positive mass and, about each free rotational mode, a
// positive moment of inertia (the diagonal of its mass matrix about the
// body axes): otherwise its equations of motion have no solution.
void free_body_inertia(const input::TavikInp& inp, int32_t P, float body_mass,
                       const rt::FArray<float, 2>& M, int32_t nmot) {
  if (body_mass < 0.0f)
    stop(P,
         "ERROR: The mass of a free body is negative (MASS, or the mass matrix of the mass file): "
         "mass =",
         body_mass * inp.DENSITY * inp.ALENGTH * inp.ALENGTH * inp.ALENGTH);
  const char* radius[3] = {"RGYR_X", "RGYR_Y", "RGYR_Z"};
  const char* axis[3] = {"x (roll)", "y (pitch)", "z (yaw)"};
  for (int32_t i = 4; i <= 6 && i <= nmot; ++i) {
    if (inp.MFFB(i) == 0 || M(i, i) > 0.0f) continue;
    stop(P, std::string("ERROR: The moment of inertia of the free body about the ") + axis[i - 4] +
                " axis is not positive: give its radius of gyration " + radius[i - 4] +
                " (or the mass file's inertia), or hold the mode fixed (MFFB).");
  }
}

// The restarted run goes on from the step after the saved one: a TMAX that
// ends at or before the saved step leaves it no step to run.
void check_restart_leaves_steps(const input::TavikInp& inp, const RunState& run) {
  if (inp.ISTART != 1) return;
  const int32_t last_step = step_count(inp.TSTEP, inp.TMAX);
  if (run.first_step < last_step) return;
  (void)rt::write_list(run.units.listing, "ERROR: Error detected in READ_RESTART:");
  stop(run.units.listing, "The restart file " + std::string(rt::trim_right(run.restart_name)) +
                              " holds step " + std::to_string(run.first_step) +
                              ", and TMAX ends the run at step " + std::to_string(last_step) +
                              ": give a TMAX beyond the restart time.");
}

// What a restart state is written for, as the run input gives it (before
// any conversion): the time step, the modes and which of them are free, the
// length scale and depth, the speed and the waves. Each restart save records
// these; a restart refuses a restart file saved for other values.
input::RunValues restart_run_values(const input::TavikInp& inp, int32_t nmot) {
  input::RunValues v;
  using input::value_text;
  input::add_value(v, "TSTEP", value_text(inp.TSTEP));
  input::add_value(v, "MODE", value_text(inp.MODE));
  const int32_t nmodes = std::clamp(nmot, 0, static_cast<int32_t>(inp.MFFB.size()));
  input::add_values(v, "MFFB",
                    std::span<const int32_t>(inp.MFFB.data(), static_cast<size_t>(nmodes)));
  input::add_value(v, "ALENGTH", value_text(inp.ALENGTH));
  const float depth = input::solver_input_scalars.SEA_DEPTH;
  input::add_value(v, "SEA_DEPTH",
                   value_text(depth > 0.0f ? depth : 0.0f));  // every depth <= 0 is deep water
  input::add_value(v, "SPEEDX", value_text(inp.SPEEDX));
  input::add_value(v, "SPEEDY", value_text(inp.SPEEDY));
  input::add_value(v, "SPEEDR", value_text(inp.SPEEDR));
  input::add_value(v, "IWAVE_MODEL", value_text(inp.IWAVE_MODEL));
  input::add_value(v, "NOMEGA", value_text(inp.NOMEGA));
  const size_t n =
      static_cast<size_t>(std::clamp(inp.NOMEGA, 0, static_cast<int32_t>(inp.PERIOD.size())));
  const std::pair<const char*, const rt::FArray<float, 1>*> components[] = {
      {"PERIOD", &inp.PERIOD}, {"AMPLTD", &inp.AMPLTD}, {"BETA", &inp.BETA}, {"PHASE", &inp.PHASE}};
  for (const auto& [name, a] : components)
    input::add_values(
        v, name, std::span<const float>(a->data(), std::min(n, static_cast<size_t>(a->size()))));
  input::add_value(v, "RAMP_LENGTH", value_text(inp.RAMP_LENGTH));
  if (given(inp.IWAVE_FILE)) {
    const std::string file(rt::trim_right(inp.IWAVE_FILE));
    input::add_value(v, "IWAVE_FILE",
                     file + " " + input::file_fingerprint(file).value_or("unreadable"));
  }
  return v;
}

[[noreturn]] void refuse_restart(int32_t P, const std::string& line) {
  (void)rt::write_list(P, "ERROR: Error detected in READ_RESTART:");
  stop(P, line);
}

// The restart file must be the one its record beside it describes, saved at
// its step, by a run of this run's values; anything else is refused here,
// before a series is cut. A restart file without a record is refused once
// its layout has been read (check_restart_record_found).
void check_restart_record(const input::TavikInp& inp, RunState& run) {
  if (inp.ISTART != 1) return;
  const int32_t P = run.units.listing;
  const std::string name(rt::trim_right(run.restart_name));
  const std::string record = input::series_marks_name(name);
  const auto blocks = input::read_series_marks(name);
  if (!blocks) return;
  const input::SeriesMarkBlock* block = nullptr;
  std::string steps;
  for (const input::SeriesMarkBlock& b : *blocks) {
    if (b.step == run.first_step) block = &b;
    steps += (steps.empty() ? "" : ", ") + std::to_string(b.step);
  }
  if (blocks->size() > 1)
    steps = "s " + steps;
  else
    steps = " " + steps;
  const std::string at = "step " + std::to_string(run.first_step);
  if (!block)
    refuse_restart(
        P, "The restart file " + name + " holds " + at + ", but its record " + record +
               (blocks->empty() ? std::string(" holds no save") : " was written at step" + steps) +
               ": the restart file is not the one the record was written with (a restart file of "
               "another run?). Start the run afresh (ISTART = 0).");
  if (!block->values)
    refuse_restart(
        P, "The record " + record + " of the restart file " + name +
               " does not say what the restart file was written for (an earlier build wrote it). "
               "Start the run afresh (ISTART = 0).");
  const input::RunValue* saved = input::find_value(*block->values, input::restart_file_value);
  if (!saved || restart_file_fingerprint(run) != saved->value)
    refuse_restart(
        P,
        "The restart file " + name + " at " + at + " is not the one its record " + record +
            " was written with (a restart file of another run, or a file changed since its save). "
            "Start the run afresh (ISTART = 0).");
  if (const auto d = input::first_difference(*block->values, input::series_marks.run_values))
    refuse_restart(P, "The restart file " + name + " at " + at + " was written by a run with " +
                          d->member + " = " + d->recorded + "; this run has " + d->member + " = " +
                          d->now + ". A restart continues the run that wrote the file: give its " +
                          d->member + ", or start the run afresh (ISTART = 0).");
}

// The flexible modes of the run are those of its mode file (modes 7 to
// nmot, sized from its counts); each is set up from that file, with its
// shape read from the input's FILE_SHAPE entry. A flexible mode the input
// asks for (a shape file given) that the run cannot set up stops it, named
// with what it lacks, rather than running without it.
void check_flexible_modes(const input::TavikInp& inp, const RunState& run) {
  const int32_t P = run.units.listing;
  const int32_t nmot = run.dims.nmot, nflex = nmot - 6;
  const rt::FArray<std::string, 1>& shape = input::shared_input_arrays.FILE_SHAPE;
  const std::string mode_file(rt::trim_right(inp.FILE_MTX));
  auto mode = [](int32_t i) { return "Mode " + std::to_string(6 + i); };
  auto entry = [&](int32_t i) {
    return "FILE_SHAPE(" + std::to_string(i) + ") = '" + std::string(rt::trim_right(shape(i))) +
           "'";
  };
  // The mode file sized the run's flexible modes (nmot - 6 of them).
  const bool from_mode_file = given(inp.FILE_MTX) && nflex > 0;
  for (int32_t i = 1; from_mode_file && i <= nflex && i <= shape.extent(1); ++i)
    if (!given(shape(i)))
      stop(P, "ERROR: " + mode(i) + " of the mode file " + mode_file +
                  " has no shape file: give its shape in FILE_SHAPE(" + std::to_string(i) + ").");
  for (int32_t i = std::max(nflex, 0) + 1; i <= shape.extent(1); ++i) {
    if (!given(shape(i))) continue;
    if (!given(inp.FILE_MTX))
      stop(P, "ERROR: " + mode(i) + " has its shape file (" + entry(i) +
                  ") but no mode file: a flexible mode takes its mass, damping and stiffness "
                  "from the mode file FILE_MTX, which is not given.");
    stop(P, "ERROR: " + mode(i) + " has its shape file (" + entry(i) + "), but the mode file " +
                mode_file + " holds " + std::to_string(nflex) +
                (nflex == 1 ? " flexible mode" : " flexible modes") +
                ": it gives the mode no mass, damping or stiffness.");
  }
  // The mass file's matrix (LOUTGLO) holds the rigid-body modes alone.
  if (from_mode_file && inp.LOUTGLO)
    stop(P, "ERROR: The flexible modes 7 to " + std::to_string(nmot) + " of the mode file " +
                mode_file +
                " take their mass from it, but LOUTGLO = T takes the mass matrix of the mass "
                "file, which holds the rigid-body modes only: set LOUTGLO = F.");
}

// Step 20: the mass data.
void mass_data(input::TavikInp& inp, RunState& run, const Scales& s, const LoadingFrame& f,
               BodyState& body) {
  check_flexible_modes(inp, run);
  const int32_t P = run.units.listing;
  // The roll-yaw product enters the matrix built from the input's mass and
  // radii only; a matrix read from a file keeps its own.
  if (inp.MOM_XZ != 0.0f) {
    const char* source = inp.LOUTGLO            ? "the mass file (LOUTGLO = T)"
                         : given(inp.FILE_MTX)  ? "the mode file (FILE_MTX)"
                         : given(inp.FILE_MASS) ? "the mass file (FILE_MASS)"
                                                : nullptr;
    if (source != nullptr)
      listing_line(
          P,
          std::string("WARNING: The roll-yaw product of inertia (MOM_XZ) has no effect: the mass "
                      "matrix comes from ") +
              source + ".");
  }
  const MassFileResult r = inp.LOUTGLO ? mass_data_from_mass_file(inp, f, true, body.mass_matrix)
                                       : mass_and_mode_data(inp, run, s, f, body);
  run.interpreted.body_mass = r.body_mass;
  run.interpreted.gyration_radii = r.gyration_radii;
  inp.XCG = r.XCG, inp.YCG = r.YCG, inp.ZCG = r.ZCG;
  if (r.body_mass == 0.0f && run.free_motion_flag == 1)
    stop(P,
         "ERROR: Zero mass matrix due to improperly specified parameters with mass file and "
         "loutglo");
  if (run.free_motion_flag == 1)
    free_body_inertia(inp, P, r.body_mass, body.mass_matrix, run.dims.nmot);
}

// Step 21: rudders and autopilot.
void steering(input::TavikInp& inp, RunState& run, const Scales& s, const LoadingFrame& f) {
  if (inp.IRUD == 0) return;
  const int32_t P = run.units.listing;
  if (inp.SPEEDX == 0.0f) {
    listing_line(P, "");
    listing_line(P, "WARNING: Rudder is used at zero forward speed.");
    listing_line(P, "         Rudder cannot work properly without forward speed.");
  }
  const float t = s.time(), L = s.L;
  inp.COURSE *= deg, inp.ANGLE_DELTA *= deg, inp.YAW_ACCEPT *= deg;
  inp.TPILOT = t * std::max(inp.TPILOT, inp.TSTEP);
  inp.TPOSLOG = t * std::max(inp.TPOSLOG, inp.TSTEP);
  inp.TDRIFT *= t;
  check_places(P, inp.IRUD, 100, "IRUD", "the rudder arrays");
  move_points(std::max(inp.IRUD, 0), inp.RUD_XR, inp.RUD_YR, inp.RUD_ZR, L, f,
              &run.interpreted.rudder_points);
  for (int32_t r = 1; r <= inp.IRUD; ++r) {
    inp.RUD_AR(r) /= L * L;
    inp.RUD_K2(r) *= t;
    inp.RUD_K3(r) /= L;
    inp.RUD_K4(r) /= t;
    inp.RUD_DRMAX(r) *= deg, inp.RUD_ANGLE0(r) *= deg, inp.RUD_DEADBAND(r) *= deg;
    inp.RUD_RATEMAX(r) = inp.RUD_RATEMAX(r) * deg / t;
    if (std::fabs(inp.RUD_U(r)) < 1e-4f) inp.RUD_U(r) = 1.2f * inp.SPEEDX / s.speed();
  }
  inp.XMTN_RUD /= L, inp.YMTN_RUD /= L, inp.ZMTN_RUD /= L;
  to_frame(inp.XMTN_RUD, inp.YMTN_RUD, inp.ZMTN_RUD, f);
}

// Steps 22 - 26: natural periods, propellers, pressure, wave-elevation and
// acceleration points, the green-water reference.
void output_points(input::TavikInp& inp, RunState& run, const Scales& s, const LoadingFrame& f) {
  const int32_t P = run.units.listing;
  const int32_t ndof = run.dims.nmot;
  // The rigid-body interpretation logs these stops with DEBUGLOG on; the
  // other writes them to debug.log in every run. Both end on the listing.
  const bool log = s.flexible || input::solver_input_scalars.DEBUGLOG;
  run.interpreted.natural_period_option = 0;
  for (int32_t i = 1; i <= ndof && i <= inp.T_NATURAL.extent(1); ++i)
    if (std::fabs(inp.T_NATURAL(i)) > 1e-8f) run.interpreted.natural_period_option = 4;
  check_places(P, inp.NPROP, 6, "NPROP", "XPROP, YPROP, ZPROP");
  move_points(inp.NPROP, inp.XPROP, inp.YPROP, inp.ZPROP, s.L, f,
              &run.interpreted.propeller_points);
  if (inp.NPRESS < 1) {
    inp.FILEPRESS = rt::fixed("0", 200);
  } else if (inp.NPRESS > 1000) {
    logged_stop(P, log, "ERROR: Too many points for pressure given", inp.NPRESS);
  } else {
    inp.TDPRS1 *= s.time();
    inp.TDPRS2 *= s.time();
    move_points(inp.NPRESS, inp.XPRESS, inp.YPRESS, inp.ZPRESS, s.L, f);
  }
  if (inp.NWEL < 1) {
    inp.FILEWEL = rt::fixed("0", 200);
  } else if (inp.NWEL > 100) {
    logged_stop(P, log,
                s.flexible ? "ERROR: Too many points for wave elevation given"
                           : "ERROR: Too many wave elevation points are given",
                inp.NWEL);
  } else {
    move_points(inp.NWEL, inp.XWEL, inp.YWEL, inp.ZWEL, s.L, f);
  }
  inp.X_GRN = inp.X_GRN / s.L - f.dx;
  if (inp.NACCEL < 1) {
    inp.FILEACCEL = rt::fixed("0", 200);
  } else if (inp.NACCEL > 100) {
    logged_stop(P, log, "ERROR: Too many points for acceleration given", inp.NACCEL);
  } else {
    move_points(inp.NACCEL, inp.XACCEL, inp.YACCEL, inp.ZACCEL, s.L, f);
  }
}

// Step 27, first half: the output switches of the options not in use.
void output_switches(input::TavikInp& inp, const InterpretedInput& o, const Scales& s,
                     int32_t nmot) {
  const int32_t ndof = nmot;
  bool all_free = inp.MODE == 0;
  for (int32_t i = 1; i <= ndof && all_free; ++i) all_free = inp.MFFB(i) == 1;
  auto off = [&](bool when, int32_t first, int32_t last, bool listing = true) {
    if (!when) return;
    for (int32_t k = first; k <= last; ++k) {
      if (listing) inp.ILOUT(k) = 0;
      inp.IFOUT(k) = 0;
    }
  };
  off(all_free, 3, 3);
  off(inp.IRUD == 0, 4, 4);
  off(inp.VDAMP == 0.0f && inp.VDAMP_NL == 0.0f, 5, 5);
  off(o.natural_period_option == 0, 9, 9);
  off(inp.NPROP == 0, 10, 10);
  off(ndof == 6, 11, 11);
  off(!given(inp.FILE_SLAM), 24, 26);
  off(!inp.GEOPRESS, 27, 29);
  off(inp.IBERNOULLI != 1, 30, 30);
  off(inp.IFSBC < 1, 31, 31);
  off(!inp.MANOEUVRE, 32, 32, false);
  off(!s.flexible && inp.MOR_TOPSEL == 0, 33, 38, false);
  off(!given(inp.FILEDRF), 39, 39, false);
  off(!inp.USE_DLL, 40, 40);
}

// Step 27, second half: the final conversions of 10 to 13 of the unit system.
void final_conversions(input::TavikInp& inp, RunState& run, const Scales& s) {
  auto& sc = input::solver_input_scalars;
  const int32_t ndof = run.dims.nmot;
  const float t = s.time(), v = s.speed(), L = s.L;
  // Initial state: translations over L, velocities over the speed scale,
  // rotations (degrees) to radians first.
  for (int32_t i = 1; i <= std::min(ndof, 6); ++i) {
    if (i <= 3) {
      inp.SDIS0(i) /= L;
      inp.SVEL0(i) /= v;
    } else {
      if (!s.flexible) inp.SDIS0(i) *= deg, inp.SVEL0(i) *= deg;
      inp.SVEL0(i) /= t;
    }
  }
  // A flexible mode's amplitude is a length (metres of deflection where its
  // shape is 1).
  for (int32_t i = 7; i <= ndof && i <= inp.SVEL0.extent(1) && i <= inp.SDIS0.extent(1); ++i) {
    inp.SDIS0(i) /= L;
    inp.SVEL0(i) /= v;
  }
  if (sc.SEA_DEPTH > 0.0f) sc.SEA_DEPTH /= L;
  for (float* u : {&inp.SPEEDX, &inp.SPEEDY, &inp.SPEEDR, &inp.REFSPEEDX, &inp.REFSPEEDY}) *u /= v;
  inp.VISCOSITY = inp.VISCOSITY / v / L;
  const bool angular_amplitude = inp.MODE >= 4 && inp.MODE <= 6;
  for (int32_t i = 1; i <= std::min(inp.NOMEGA, static_cast<int32_t>(run.wave_omega.size())); ++i) {
    run.wave_omega(i) /= t;
    run.wave_omega_e(i) /= t;
    if (!angular_amplitude) inp.AMPLTD(i) /= L;  // forced-motion angles keep their value
    run.wave_k(i) *= L;
  }
  for (float* u : {&inp.TSTEP, &inp.TMAX, &inp.TPRESCRIBE, &inp.TPRESCRIBE_START, &inp.TSLAMVIEW1,
                   &inp.TSLAMVIEW2, &inp.TPROP})
    *u *= t;
  inp.UVRSLAM /= v;
  for (int32_t i = 1; i <= ndof && i <= inp.T_NATURAL.extent(1); ++i) inp.T_NATURAL(i) *= t;
  if (s.flexible) run.interpreted.body_mass = inp.MASS / (s.rho * L * L * L);

  // Body matrices of the run input.
  scale_matrix6(inp.ADD_DAMP.data(), 6, MatrixKind::damping, s);
  scale_matrix6(inp.ADD_REST.data(), 6, MatrixKind::restoring, s);
  // Quadratic damping Q(m, i, j) over W_m / (V_i V_j), in parallel over m.
  rt::FArray<float, 3>& Q = input::shared_input_arrays.ADD_DAMP2;
  const int32_t nq = std::min(ndof, static_cast<int32_t>(Q.extent(1)));
#pragma omp parallel for schedule(static)
  for (int32_t m = 1; m <= nq; ++m) {
    const float W = s.rho * s.g * std::pow(L, translation(m) ? 3.0f : 4.0f);
    for (int32_t j = 1; j <= nq; ++j)
      for (int32_t i = 1; i <= nq; ++i) {
        const float Vi = translation(i) ? v : t, Vj = translation(j) ? v : t;
        Q(m, i, j) /= W / (Vi * Vj);
      }
  }
  if (!s.flexible)
    for (int32_t i = 1; i <= inp.DAMP_FS.extent(1); ++i) inp.DAMP_FS(i) /= t;
}

// Step 28: slamming dump files and the calm-water waterline.
void slamming_and_waterline(input::TavikInp& inp, RunState& run, const Scales& s,
                            WaterlineModule& waterline) {
  const int32_t P = run.units.listing;
  InterpretedInput& o = run.interpreted;
  const std::string slam(rt::trim_right(inp.FILE_SLAM));
  if (slam.rfind("Dump", 0) == 0) {
    o.slam_dump_unit = input::get_free_unit();
    if (!support::open_output(o.slam_dump_unit, "yorl2slam", rt::Form::Unformatted).ok())
      stop(P, "ERROR: Unable to open file: yorl2slam");
  }
  // The section-position log of the slamming model, and of its dump alone.
  if (slam == "DumpNoCalc" || geometry::slamming_computed(inp.FILE_SLAM)) {
    o.slam_pos_unit = input::get_free_unit();
    if (!support::open_output(o.slam_pos_unit, "slam_earth_pos1.dat").ok())
      stop(P, "ERROR: Unable to open file: slam_earth_pos1.dat");
  }
  o.waterline_unit = 0;
  if (given(inp.FILE_WLDAT0)) {
    o.waterline_unit = input::get_free_unit();
    GET_WATERLINE_CALM_WATER(waterline, P, std::string(rt::trim_right(inp.FILE_WLDAT0)), s.rho, s.g,
                             s.L);
  }
}

// max(1, trunc((T + 0.1 TSTEP) / TSTEP)): the step of a time T [s]; a time
// beyond the steps a count can hold takes the largest count.
int32_t steps_of(float T, float TSTEP) {
  const float q = (T + 0.1f * TSTEP) / TSTEP;
  if (!(q < 2147483520.0f)) return INT32_MAX;
  return std::max(1, static_cast<int32_t>(q));
}

void interpret(input::TavikInp& inp, RunState& run, BodyState& body, bool flexible,
               MotionsState& motions) {
  const int32_t P = run.units.listing;
  if (input::solver_input_scalars.NSTEP_OUTPUT < 1)
    stop(P, "ERROR: Invalid option for NSTEP_OUTPUT, NSTEP_OUTPUT = " +
                std::to_string(input::solver_input_scalars.NSTEP_OUTPUT));
  if (inp.ISTART != 0 && inp.ISTART != 1)
    stop(P, "ERROR: Invalid option for ISTART, ISTART = " + std::to_string(inp.ISTART));
  // Every step count divides by it.
  if (!(inp.TSTEP > 0.0f))
    stop(P, "ERROR: The time step TSTEP must be positive, TSTEP = ", inp.TSTEP);
  run.interpreted = InterpretedInput{};
  input::series_marks.run_values = restart_run_values(inp, run.dims.nmot);
  Scales s;
  s.flexible = flexible;
  s.L0 = inp.ALENGTH;
  s.L = inp.ALENGTH;
  s.g = inp.GRAV;
  s.rho = inp.DENSITY;
  const LoadingFrame f = loading_frame(run);
  run_control(inp, run, s);                                      // 1 - 3
  waves_and_run_length(inp, run, s);                             // 4 - 8
  body.animation_frame.anim_transform = make_anim_transform(f);  // 9
  body_points(inp, run.interpreted, s, f);                       // 10
  open_restart_file(inp, run);                                   // 11
  check_restart_record(inp, run);
  check_restart_leaves_steps(inp, run);
  point_sets_and_auxiliary_forces(inp, run, s, f, motions);  // 12 - 14
  damping_values(inp, s, P, run.dims.nmot);                  // 15, 16, 18
  run.nwp_first = steps_of(inp.TIMWP1, inp.TSTEP);           // 17
  run.nwp_step = steps_of(inp.WPSTEP, inp.TSTEP);
  run.interpreted.wave_profile_order = 3;
  run.time_filter_coef = 0.2f;
  load_cuts(inp, s, f, run.units.listing);                  // 19
  mass_data(inp, run, s, f, body);                          // 20
  steering(inp, run, s, f);                                 // 21
  output_points(inp, run, s, f);                            // 22 - 26
  output_switches(inp, run.interpreted, s, run.dims.nmot);  // 27
  final_conversions(inp, run, s);
  slamming_and_waterline(inp, run, s, body.waterline_module);  // 28
  if (flexible || input::solver_input_scalars.DEBUGLOG)
    geometry::write_debug_log("Input read successfully");  // 29
}

}  // namespace

void stop_options_of_later_builds(const input::TavikInp& inp, int32_t nmot, int32_t unit) {
  const std::string r = "INSLV_NEW: ";
  const int32_t last_mode = nmot == 6 ? 7 : nmot;  // 7 on a rigid body is the fixed body
  if (inp.MODE < -1 || inp.MODE > last_mode)
    stop(unit, "ERROR: Invalid option for MODE, MODE = ", inp.MODE);
  // The wind-turbine program's records hold the six rigid-body modes; read
  // for another count of modes they would be misaligned.
  if (given(inp.FILEPMOT_ROTAVO) && nmot != 6)
    stop(unit,
         "ERROR: The Rotavo prescribed motions (FILEPMOT_ROTAVO) need a rigid body of 6 modes; "
         "ndof =",
         nmot);
  // The strip-theory derivatives thicken every section by a boundary layer
  // that grows with the Reynolds number, and differentiate along stations.
  if (inp.MANOEUVRE && !(inp.SPEEDX > 0.0f))
    stop(unit,
         "ERROR: The manoeuvring derivatives (MANOEUVRE) need a forward speed SPEEDX > 0; SPEEDX =",
         inp.SPEEDX);
  if (inp.MANOEUVRE && inp.NSTATION_MAN < 2)
    stop(
        unit,
        "ERROR: The manoeuvring derivatives (MANOEUVRE) need at least two stations; NSTATION_MAN =",
        inp.NSTATION_MAN);
}

namespace {
bool empty_file(const std::string& name) {
  std::error_code ec;
  return std::filesystem::file_size(name, ec) == 0 && !ec;
}
}  // namespace

void open_restart_file(const input::TavikInp& inp, RunState& run) {
  run.restart_name = rt::fixed(std::string(rt::trim_right(inp.SHIPPAR)) + ".restar", 200);
  if (inp.ISTART != 1) return;
  const std::string name(rt::trim_right(run.restart_name));
  run.units.restart = input::get_free_unit();
  input::OPEN_INPUT_FILES(run.units.listing, run.units.restart, name, "unformatted");
  std::vector<std::byte> bytes;
  const rt::IoStatus s = rt::read_binary_record(run.units.restart, bytes);
  if (!s.ok() || bytes.size() != sizeof(int32_t)) {
    (void)rt::write_list(run.units.listing, "ERROR: Error detected in READ_RESTART:");
    stop(run.units.listing,
         "File " + name + ", record 1: " +
             (!s.ok()
                  ? (s.end_of_file() ? std::string(empty_file(name) ? "the file is empty"
                                                                    : "the file ends early")
                                     : s.message)
                  : "it holds " + std::to_string(bytes.size()) + " bytes, the step number is 4"));
  }
  std::memcpy(&run.first_step, bytes.data(), sizeof(int32_t));
}

void INSLV_NEW(input::TavikInp& inp, RunState& run, BodyState& body, MotionsState& motions) {
  interpret(inp, run, body, false, motions);
}

// The flexible interpretation takes every length in units of ALENGTH, the
// unit of the panel model and its journals, as the rigid one does: the
// shape files and the mode file are in metres (a flexible mode's amplitude
// a length, its shape a deflection per metre of amplitude) and go into
// solver units at start-up.
void INSLV(input::TavikInp& inp, RunState& run, BodyState& body, MotionsState& motions) {
  interpret(inp, run, body, true, motions);
}

}  // namespace tavik::solve
