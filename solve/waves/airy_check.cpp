#include "solve/waves/airy_check.hpp"

#include <cmath>
#include <string>

#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/waves/airy_wave.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/run/run_startup.hpp"

namespace tavik::waves {
namespace {

constexpr const char* check_file = "tavikAiry.dat";
constexpr const char* routine = "check_waves_airy";

const std::string h1 =
    "  time=     elev=       vel-x=     vel-y=      vel-z=      acc-x=      acc-y=      acc-z=     "
    "dphidt=     ";
const std::string h1_file = h1.substr(0, h1.size() - 12) + "dphidt=      ";
const std::string h2 =
    "  time=     elev=       vel-x=     vel-y=      vel-z=      acc-x=      acc-y=      acc-z=     "
    "    "
    "dphidt=           gradEtaX=          gradEtaY=          ";

// The kinematics of one record, non-dimensional.
struct Record {
  float t = 0, eta = 0, vel[3] = {0, 0, 0}, acc[3] = {0, 0, 0}, dphidt = 0, grad[2] = {0, 0};
};

// Scale factors of the listing's dimensional values.
struct Scales {
  float time, length, velocity, acceleration, dphidt;
};

class Writer {
 public:
  Writer(const AiryCheckRun& run, const Scales& sc) : run_(run), sc_(sc) {}

  void text(int32_t unit, const std::string& s) { check(unit, rt::write_fmt(unit, "(A)", s)); }
  void reference_point(int32_t unit, float z) {
    const auto& p = input::solver_input_scalars;
    check(unit, rt::write_list(unit, "xmtn= ", p.XMTN, "ymtn= ", p.YMTN, "zmtn= ", z));
  }
  // Row R1 (surface = false) or R2 to the check file and the listing.
  void row(const Record& r, bool surface) {
    const float t = r.t * sc_.time;
    put(run_.check_unit, surface, t, r, 1.0f, 1.0f, 1.0f, 1.0f);
    put(run_.wave.listing_unit, surface, t, r, sc_.length, sc_.velocity, sc_.acceleration,
        sc_.dphidt);
  }
  // Motion record: the time, six zero displacements and the elevation [m].
  void motion(const Record& r) {
    if (run_.motion_unit == 0) return;
    const float zero = 0.0f;
    check(run_.motion_unit, rt::write_fmt(run_.motion_unit, "(F14.6,7ES14.6)", r.t * sc_.time, zero,
                                          zero, zero, zero, zero, zero, r.eta * sc_.length));
  }

 private:
  void put(int32_t unit, bool surface, float t, const Record& r, float l, float v, float a,
           float d) {
    if (surface)
      check(unit, rt::write_fmt(unit, "(F14.6,7F12.5,3G18.5)", t, r.eta * l, r.vel[0] * v,
                                r.vel[1] * v, r.vel[2] * v, r.acc[0] * a, r.acc[1] * a,
                                r.acc[2] * a, r.dphidt * d, r.grad[0], r.grad[1]));
    else
      check(unit,
            rt::write_fmt(unit, "(F14.6,7F12.5,G18.5)", t, r.eta * l, r.vel[0] * v, r.vel[1] * v,
                          r.vel[2] * v, r.acc[0] * a, r.acc[1] * a, r.acc[2] * a, r.dphidt * d));
  }
  void check(int32_t unit, const rt::IoStatus& s) {
    if (!s.ok()) support::stop_write_failure(run_.wave.listing_unit, routine, unit, s);
  }
  const AiryCheckRun& run_;
  Scales sc_;
};

}  // namespace

void check_waves_airy(const AiryCheckRun& run) {
  const int32_t out = run.wave.listing_unit;
  AiryWaveInput wave = run.wave;
  wave.quiet = 0;
  get_waves_airy(wave);

  const float g = wave.g, L = wave.L;
  const Scales sc{std::sqrt(L / g), L, std::sqrt(g * L), g, g * L};
  if (!support::open_output(run.check_unit, check_file).ok()) {
    (void)rt::write_list(out, std::string("ERROR: Error detected in ") + routine + ":");
    (void)rt::write_list(out, std::string("Not able to open the check file ") + check_file);
    support::error_stop();
  }
  Writer w(run, sc);
  w.text(run.check_unit, "Wave kinematics in this file is non-dimensional for internal check.");
  w.text(run.check_unit, "Wave kinematics in LIS file is dimensional.");
  (void)rt::write_list(out, "No ramp up length was considered: ismooth=0");
  w.text(out, std::string(90, '-'));
  const auto& p = input::solver_input_scalars;
  w.reference_point(out, p.ZMTN);
  w.text(out, h1);
  w.text(run.check_unit, h1_file);

  // Pass 1, at the reference point moving with the forward speed.
  const bool at_surface = std::abs(p.ZMTN) < 1.0e-6f;
  for (int32_t i = 0; i <= run.nstep; ++i) {
    Record r;
    r.t = static_cast<float>(i) * run.TSTEP;
    const float point[3] = {p.XMTN + wave.U * r.t, p.YMTN, p.ZMTN};
    airy_ramp_off();
    iwave_update_airy(r.t);
    r.eta = inc_elevation_airy(r.t, point);
    inc_vel_acc_airy(r.t, point, r.vel, r.acc);
    r.dphidt = inc_dphidt_airy(r.t, point);
    w.row(r, false);
    if (at_surface) w.motion(r);
  }
  w.text(out, std::string(91, '-'));

  // Pass 2, at the still-water level.
  if (std::abs(p.ZMTN) > 1.0e-6f) {
    w.reference_point(out, 0.0f);
    w.text(out, h2);
    w.text(run.check_unit, h2);
    for (int32_t i = 0; i <= run.nstep; ++i) {
      Record r;
      r.t = static_cast<float>(i) * run.TSTEP;
      const float point[3] = {p.XMTN + wave.U * r.t, p.YMTN, 0.0f};
      airy_ramp_off();
      iwave_update_airy(r.t);
      inc_acceleration_airy(r.acc, r.t, point);
      r.dphidt = inc_dphidt_airy(r.t, point);
      inc_elev_grad_airy(r.t, point[0], point[1], r.eta, r.grad, r.vel);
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
