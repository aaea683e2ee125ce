#include "solve/waves/check/airy_check.hpp"

#include <cmath>
#include <string>

#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/waves/airy/airy_wave.hpp"
#include "solve/waves/check/kinematics_check.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/run/run_startup.hpp"

namespace tavik::waves {
namespace {

constexpr const char* check_file = "tavikAiry.dat";
constexpr const char* routine = "check_waves_airy";

}  // namespace

void check_waves_airy(const AiryCheckRun& run) {
  const int32_t out = run.wave.listing_unit;
  AiryWaveInput wave = run.wave;
  AIRY_WAVE_DATA d;
  wave.quiet = 0;
  get_waves_airy(d, wave);

  if (!support::open_output(run.check_unit, check_file).ok()) {
    (void)rt::write_list(out, std::string("ERROR: Error detected in ") + routine + ":");
    (void)rt::write_list(out, std::string("Not able to open the check file ") + check_file);
    support::error_stop();
  }
  KinematicsCheckWriter w(run.check_unit, out, run.motion_unit, wave.g, wave.L, routine);
  w.text(run.check_unit, "Wave kinematics in this file is non-dimensional for internal check.");
  w.text(run.check_unit, "Wave kinematics in LIS file is dimensional.");
  (void)rt::write_list(out, "No ramp up length was considered: ismooth=0");
  w.text(out, std::string(90, '-'));
  const auto& p = input::solver_input_scalars;
  w.reference_point(p.XMTN, p.YMTN, p.ZMTN);
  w.labels(false);

  // Pass 1, at the reference point moving with the forward speed.
  const bool at_surface = std::abs(p.ZMTN) < 1.0e-6f;
  for (int32_t i = 0; i <= run.nstep; ++i) {
    KinematicsRecord r;
    r.t = static_cast<float>(i) * run.TSTEP;
    const float point[3] = {p.XMTN + wave.U * r.t, p.YMTN, p.ZMTN};
    airy_ramp_off(d);
    iwave_update_airy(d, r.t);
    r.eta = inc_elevation_airy(d, point, r.t);
    inc_vel_acc_airy(d, point, r.t, r.vel, r.acc);
    r.dphidt = inc_dphidt_airy(d, point, r.t);
    w.row(r, false);
    if (at_surface) w.motion(r);
  }
  w.text(out, std::string(91, '-'));

  // Pass 2, at the still-water level.
  if (std::abs(p.ZMTN) > 1.0e-6f) {
    w.reference_point(p.XMTN, p.YMTN, 0.0f);
    w.labels(true);
    for (int32_t i = 0; i <= run.nstep; ++i) {
      KinematicsRecord r;
      r.t = static_cast<float>(i) * run.TSTEP;
      const float point[3] = {p.XMTN + wave.U * r.t, p.YMTN, 0.0f};
      airy_ramp_off(d);
      iwave_update_airy(d, r.t);
      inc_acceleration_airy(d, point, r.t, r.acc);
      r.dphidt = inc_dphidt_airy(d, point, r.t);
      inc_elev_grad_airy(d, point[0], point[1], r.t, r.eta, r.grad, r.vel);
      w.row(r, true);
      w.motion(r);
    }
    w.text(out, std::string(91, '-'));
  }
  support::close_output(run.check_unit, out, routine);
  support::write_finished_success(out);
  support::exit_program(0);
}

}  // namespace tavik::waves
