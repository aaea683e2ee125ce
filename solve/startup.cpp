#include "solve/startup.hpp"

#include <cmath>

#include "geometry/hydrostatics.hpp"
#include "input/journal_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/array_sizing.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

bool given(const std::string& name) { return !rt::equal_padded(name, "0"); }

[[noreturn]] void stop(int32_t unit, const std::string& line) {
  (void)rt::write_list(unit, line);
  support::error_stop();
}

bool any_nonzero(const rt::FArray<float, 1>& a, int32_t n) {
  for (int32_t i = 1; i <= n && i <= static_cast<int32_t>(a.size()); ++i)
    if (a(i) != 0.0f) return true;
  return false;
}

// max(1, trunc((T + 0.1 TSTEP) / TSTEP)): the step of a time given in seconds.
int32_t step_of(float T, float TSTEP) {
  const float q = (T + 0.1f * TSTEP) / TSTEP;
  return std::max(1, static_cast<int32_t>(q));
}

// The options of a rigid-body calm-water run of a fixed hull that this build
// does not interpret yet.
void stop_options_beyond_fixed_hull(const input::TavikInp& inp, const char* routine, int32_t unit) {
  const std::string r = std::string(routine) + ": ";
  if (inp.MODE != -1)
    support::stop_not_provided(unit, r + "a free or forced body (MODE = " + std::to_string(inp.MODE) + ")");
  if (inp.SPEEDX != 0.0f || inp.SPEEDY != 0.0f || inp.SPEEDR != 0.0f)
    support::stop_not_provided(unit, r + "forward speed (SPEEDX, SPEEDY, SPEEDR)");
  if (any_nonzero(inp.SDIS0, 100) || any_nonzero(inp.SVEL0, 100))
    support::stop_not_provided(unit, r + "a non-zero initial motion (SDIS0, SVEL0)");
  if (inp.NLOAD1 > 0 || inp.NLOAD2 > 0 || inp.NLOAD3 > 0)
    support::stop_not_provided(unit, r + "the load cuts (NLOAD1, NLOAD2, NLOAD3)");
  if (given(inp.FILE_SLAM)) support::stop_not_provided(unit, r + "slamming (FILE_SLAM)");
  if (inp.INCLUDE_GREENWATER)
    support::stop_not_provided(unit, r + "green water on deck (INCLUDE_GREENWATER)");
  if (inp.IRUD > 0) support::stop_not_provided(unit, r + "rudders, jets and the autopilot (IRUD)");
  if (inp.NPROP > 0) support::stop_not_provided(unit, r + "propellers (NPROP)");
  if (inp.MOM_XZ != 0.0f) support::stop_not_provided(unit, r + "a roll-yaw product of inertia (MOM_XZ)");
  if (inp.MANOEUVRE) support::stop_not_provided(unit, r + "the manoeuvring quantities (MANOEUVRE)");
}

}  // namespace

void INSLV_NEW(input::TavikInp& inp, RunState& run) {
  const int32_t out = run.units.listing;
  const auto& sc = input::solver_input_scalars;
  if (sc.NSTEP_OUTPUT < 1)
    stop(out, "ERROR: Invalid option for NSTEP_OUTPUT, NSTEP_OUTPUT = " + std::to_string(sc.NSTEP_OUTPUT));
  if (inp.ISTART != 0 && inp.ISTART != 1)
    stop(out, "ERROR: Invalid option for ISTART, ISTART = " + std::to_string(inp.ISTART));
  stop_options_beyond_fixed_hull(inp, "INSLV_NEW", out);

  // The wave-profile window, in steps of the time given in seconds.
  run.nwp_first = step_of(inp.TIMWP1, inp.TSTEP);
  run.nwp_step = step_of(inp.WPSTEP, inp.TSTEP);
  run.free_motion_flag = inp.MODE == 0 ? 1 : 0;
  run.time_filter_coef = 0.2f;

  // Mass matrix of the rigid body, non-dimensional.
  const float L = inp.ALENGTH;
  const float r[6] = {inp.RGYR_X / L, inp.RGYR_Y / L, inp.RGYR_Z / L, 0, 0, 0};
  geometry::MASSMT(solver_dims.nmot, inp.MASS / (inp.DENSITY * L * L * L), inp.XCG / L, inp.YCG / L,
                   inp.ZCG / L, r, solver_panel_arrays.mass_matrix);

  // Time step and end time in units of sqrt(ALENGTH/GRAV).
  const float scale = std::sqrt(inp.GRAV / inp.ALENGTH);
  inp.TSTEP *= scale;
  inp.TMAX *= scale;

  run.restart_name = rt::fixed(std::string(rt::trim_right(inp.SHIPPAR)) + ".restar", 200);
  if (inp.ISTART == 1) {
    const std::string name(rt::trim_right(run.restart_name));
    rt::OpenSpec open_spec;
    open_spec.file = name;
    open_spec.status = rt::FileStatus::Old;
    open_spec.form = rt::Form::Unformatted;
    open_spec.action = rt::Action::Read;
    if (!rt::open_unit(run.units.restart, open_spec).ok())
      stop(out, "ERROR: Unable to open restart file: " + name);
    if (const rt::IoStatus s = rt::read_unf(run.units.restart, run.first_step); !s.ok())
      stop(out, "ERROR: Restart file " + name + ", record 1: " +
                    (s.end_of_file() ? std::string("the file ends early") : s.message));
  }
}

void INSLV(input::TavikInp&, RunState& run) {
  support::stop_not_provided(run.units.listing, "INSLV: flexible modes (FILE_MTX)");
}

void INITINDXREL(const input::TavikInp& inp, RunState& run) {
  if (inp.NREL > 0)
    support::stop_not_provided(run.units.listing, "INITINDXREL: the relative-motion points (NREL)");
}

void INITINDXWEL(const input::TavikInp& inp, RunState& run) {
  if (inp.NWEL > 0)
    support::stop_not_provided(run.units.listing, "INITINDXWEL: the wave-elevation points (NWEL)");
}

}  // namespace tavik::solve
