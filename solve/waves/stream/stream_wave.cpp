#include "solve/waves/stream/stream_wave.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include "input/input_files.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "solve/waves/stream/stream_solution.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::waves {

namespace {

struct Sums {
  float phi = 0, U = 0, W = 0, Uz = 0, Wz = 0, Ut = 0, Wt = 0, phit = 0;
};

float phase(const IWAVE_STREAM& iwave_stream, float x, float y, float t) {
  const IWAVE_STREAM& s = iwave_stream;
  return s.wave_number * (x * s.cos_heading + y * s.sin_heading - s.phase_speed * t);
}

// The harmonics of a sum: cos(j theta) and sin(j theta) by angle addition
// from one cosine and sine, cosh and sinh of j k Z from the powers of
// exp(k Z).
Sums potential_sums(const IWAVE_STREAM& iwave_stream, float theta, float z) {
  const IWAVE_STREAM& s = iwave_stream;
  Sums r;
  const float k = s.wave_number, c = s.phase_speed;
  const float c1 = std::cos(theta), s1 = std::sin(theta);
  const float e1 = std::exp(k * (z + s.depth)), ie1 = 1.0f / e1;
  float cj = 1, sj = 0, ej = 1, iej = 1;
  for (int32_t j = 1; j < s.npsi; ++j) {
    const float cn = cj * c1 - sj * s1;
    sj = sj * c1 + cj * s1, cj = cn;
    ej *= e1, iej *= ie1;
    const float B = s.psicofs[j];
    const float jk = static_cast<float>(j) * k;
    const float ch = 0.5f * (ej + iej), sh = 0.5f * (ej - iej);
    r.phi -= B * ch * sj;
    r.U -= jk * B * ch * cj;
    r.W -= jk * B * sh * sj;
    r.Uz -= jk * jk * B * sh * cj;
    r.Wz -= jk * jk * B * ch * sj;
    r.Ut -= c * jk * jk * B * ch * sj;
    r.Wt += c * jk * jk * B * sh * cj;
    r.phit += jk * c * B * ch * cj;
  }
  return r;
}

float elevation_sum(const IWAVE_STREAM& iwave_stream, float theta, float* slope = nullptr) {
  const IWAVE_STREAM& s = iwave_stream;
  float e = 0, es = 0;
  const float c1 = std::cos(theta), s1 = std::sin(theta);
  float cj = 1, sj = 0;
  for (int32_t j = 0; j < s.neta; ++j) {
    e += s.etacofs[j] * cj;
    es -= static_cast<float>(j) * s.wave_number * s.etacofs[j] * sj;
    const float cn = cj * c1 - sj * s1;
    sj = sj * c1 + cj * s1, cj = cn;
  }
  if (slope) *slope = es;
  return e;
}

// The sums at a point of the fluid at time t.
Sums sums_at(const IWAVE_STREAM& s, const float point[3], float t) {
  return potential_sums(s, phase(s, point[0], point[1], t), point[2]);
}

// A ramped vector of the wave's vertical plane in earth axes: its
// horizontal part along the heading, its vertical part up.
void in_earth_axes(const IWAVE_STREAM& s, float horizontal, float vertical, float out[3]) {
  out[0] = s.stream_ramp * horizontal * s.cos_heading;
  out[1] = s.stream_ramp * horizontal * s.sin_heading;
  out[2] = s.stream_ramp * vertical;
}

[[noreturn]] void coefficient_file_error(const std::string& file, const std::string& what) {
  rt::write_list(6, "ERROR detected in 'read_stream_wave':");
  rt::write_list(6, what + " " + file);
  support::error_stop();
}

}  // namespace

void get_stream_wave_new(IWAVE_STREAM& iwave_stream, float heading, float amplitude, float omega,
                         int32_t listing, float GRAV, float ALENGTH, float DENSITY,
                         int32_t NORDER) {
  StreamSolution solution;
  get_stream_wave_new(iwave_stream, heading, amplitude, omega, listing, GRAV, ALENGTH, DENSITY,
                      NORDER, solution);
}

void get_stream_wave_new(IWAVE_STREAM& iwave_stream, float heading, float amplitude, float omega,
                         int32_t listing, float GRAV, float ALENGTH, float DENSITY, int32_t NORDER,
                         StreamSolution& solution) {
  IWAVE_STREAM& w = iwave_stream;
  StreamSolution& s = solution;
  s = StreamSolution{};
  const float depth = input::solver_input_scalars.SEA_DEPTH;
  w.heading = heading;
  w.sin_heading = std::sin(heading);
  w.cos_heading = std::cos(heading);
  if (NORDER < 1) {
    rt::write_list(listing, "ERROR: get_stream_wave_new: NORDER must be at least 1, it is", NORDER);
    support::error_stop();
  }
  const float Ts = (6.2831855f / omega) * std::sqrt(ALENGTH / GRAV);
  s.d = depth;
  s.T = Ts;
  s.H = 2.0f * amplitude;
  s.N = NORDER;
  s.g = GRAV / ALENGTH;
  const float Pd = depth * ALENGTH / (GRAV * Ts * Ts);
  const float Ph = 2.0f * amplitude * ALENGTH / (GRAV * Ts * Ts);
  auto warn = [&](const char* a, const char* b) {
    const std::string blanks(53, ' ');
    rt::write_list(listing, blanks);
    rt::write_list(listing, a);
    rt::write_list(listing, b);
    rt::write_list(listing, "         the wave parameter: d/(gT^2) = ", Pd);
    rt::write_list(listing, "         the wave parameter: h/(gT^2) = ", Ph);
    rt::write_list(listing, blanks);
  };
  if (Pd >= 0.08f && Ph <= 0.001f)
    warn("WARNING: This wave input indicates a deep water wave.",
         "         Airy wave is suggested to be used.");
  if (Pd >= 0.02f && Pd <= 0.08f && Ph <= 0.0005f)
    warn("WARNING: This wave input indicates an intermediate wave.",
         "         Airy wave can be alternatively used.");
  if (get_stream_coef(s, listing) != 0) {
    rt::write_list(listing,
                   "ERROR: get_stream_wave_new: no stream-function solution for this wave");
    support::error_stop();
  }
  w.period = 6.2831855f / omega;
  w.height = 2.0f * amplitude;
  w.wave_length = static_cast<float>(s.PSID[0]);
  w.phase_speed = w.wave_length / w.period;
  w.wave_number = 6.2831855f / w.wave_length;
  w.depth = depth;
  w.density = DENSITY * std::pow(ALENGTH, 4.0f);
  w.gravity = GRAV / ALENGTH;
  w.npsi = NORDER + 1;
  w.psicofs.assign(w.npsi, 0.0f);
  const double tscale = std::sqrt(static_cast<double>(GRAV / ALENGTH));
  for (int32_t i = 0; i <= NORDER; ++i) w.psicofs[i] = static_cast<float>(s.PSID[i] / tscale);
  get_surface_coef(s, 120, 40);
  w.neta = 40;
  w.etacofs.assign(40, 0.0f);
  for (int32_t j = 0; j < 40; ++j) w.etacofs[j] = static_cast<float>(s.ETAD[j]);
  s.g = GRAV;
  w.stream_ramp = 0;
}

void write_stream_coef(const IWAVE_STREAM& iwave_stream, const StreamSolution& solution,
                       const std::string& file, int32_t listing, float GRAV, float ALENGTH,
                       float DENSITY) {
  const IWAVE_STREAM& w = iwave_stream;
  const StreamSolution& s = solution;
  const int32_t unit = input::get_free_unit();
  if (!support::open_output(unit, file).ok()) {
    rt::write_list(listing, "ERROR: write_stream_coef: cannot open " + file);
    support::error_stop();
  }
  bool ok = true;
  const auto put = [&](const rt::IoStatus& st) { ok = ok && st.ok(); };
  const double L = ALENGTH;
  const auto line = [&](double v, const char* what) {
    put(rt::write_fmt(unit, "(F0.6,A)", v, what));
  };
  put(rt::write_fmt(unit, "(A)", "A stream function wave (units in meter)"));
  line(w.period * std::sqrt(ALENGTH / GRAV), "    ! Wave period");
  line(w.height * L, "    ! Wave height");
  line(w.wave_length * L, "    ! Wave length");
  line(w.depth * L, "    ! Water depth");
  line(DENSITY, "    ! Water density");
  line(GRAV, "    ! Acceleration of gravity");
  put(rt::write_fmt(unit, "(I0,A)", w.npsi, "    ! Number of stream function coefficients"));
  // Entry 0 the wave length in metres, then B_1..B_N in m^2/s.
  put(rt::write_fmt(unit, "(I0,ES23.12)", int32_t{0}, s.PSID[0] * L));
  for (int32_t i = 1; i < w.npsi; ++i)
    put(rt::write_fmt(unit, "(I0,ES23.12)", i, s.PSID[i] * L * L));
  put(rt::write_fmt(unit, "(I0,A)", w.neta, "    ! Number of free surface elevation coefficients"));
  for (int32_t i = 1; i <= w.neta; ++i)
    put(rt::write_fmt(unit, "(I0,ES23.12)", i, s.ETAD[i - 1] * L));
  put(rt::write_list(unit, "End-Of-File"));
  if (!ok) {
    support::drop_output(unit);
    rt::write_list(listing, "ERROR: write_stream_coef: cannot write " + file);
    support::error_stop();
  }
  support::close_output(unit, listing, "write_stream_coef");
  rt::write_list(listing, "iwave_stream coefficients written to file '" + file + "'");
}

void get_stream_wave(IWAVE_STREAM& iwave_stream, float heading_deg, int32_t listing,
                     const std::string& file, float GRAV, float ALENGTH) {
  IWAVE_STREAM& w = iwave_stream;
  rt::write_list(listing, "get into get_stream_wave...");
  w.heading = 3.1415927f * heading_deg / 180.0f;
  w.sin_heading = std::sin(w.heading);
  w.cos_heading = std::cos(w.heading);
  std::ifstream f(file);
  if (!f) {
    rt::write_list(listing, "ERROR detected in 'read_stream_wave':");
    rt::write_list(listing, "Not able to open: " + file);
    support::error_stop();
  }
  std::string text;
  int32_t record = 1;
  std::getline(f, text);
  auto next = [&](const char* what) {
    ++record;
    if (!std::getline(f, text))
      coefficient_file_error(file,
                             "record " + std::to_string(record) + " (" + what + ") is missing in");
    std::istringstream is(text);
    return is;
  };
  auto value = [&](const char* what) {
    std::istringstream is = next(what);
    double v;
    if (!(is >> v))
      coefficient_file_error(
          file, "record " + std::to_string(record) + " (" + what + ") is unreadable in");
    return v;
  };
  const double T = value("period"), H = value("height"), lambda = value("wave length"),
               d = value("depth");
  w.density = static_cast<float>(value("density"));
  w.gravity = static_cast<float>(value("gravity"));
  w.period = static_cast<float>(T * std::sqrt(GRAV / ALENGTH));
  w.height = static_cast<float>(H / ALENGTH);
  w.wave_length = static_cast<float>(lambda / ALENGTH);
  w.depth = static_cast<float>(d / ALENGTH);
  const float sea = input::solver_input_scalars.SEA_DEPTH;
  if (std::fabs(w.depth - sea) / w.depth > 0.01f) {
    rt::write_list(
        listing, "ERROR detected: sea depth is defined differently from stream wave water depth!");
    support::error_stop();
  }
  w.phase_speed = w.wave_length / w.period;
  w.wave_number = 6.2831855f / w.wave_length;
  auto table = [&](std::vector<float>& out, int32_t first, double scale, const char* what) {
    const double n = value(what);
    if (n < 0 || n > 100000 || n != std::floor(n))
      coefficient_file_error(file, "record " + std::to_string(record) + " has a bad count in");
    const int32_t count = static_cast<int32_t>(n);
    out.assign(count, 0.0f);
    for (int32_t r = 0; r < count; ++r) {
      std::istringstream is = next(what);
      long long i;
      double v;
      if (!(is >> i >> v))
        coefficient_file_error(file, "record " + std::to_string(record) + " is unreadable in");
      if (i < first || i >= first + count)
        coefficient_file_error(
            file, "record " + std::to_string(record) + " has an index outside its table in");
      out[i - first] = static_cast<float>(v / scale);
    }
    return count;
  };
  w.npsi = table(w.psicofs, 0, std::sqrt(static_cast<double>(GRAV) * ALENGTH) * ALENGTH,
                 "stream function coefficients");
  w.neta = table(w.etacofs, 1, ALENGTH, "elevation coefficients");
  rt::write_list(listing, "get out get_stream_wave...");
  w.stream_ramp = 0;
}

bool inc_present_stream() {
  return true;
}
int32_t inc_prelim_stream() {
  return 0;
}

void inc_ramp_stream(IWAVE_STREAM& iwave_stream, int32_t ramp_switch, float t,
                     float ramp_duration) {
  IWAVE_STREAM& s = iwave_stream;
  s.stream_ramp = (ramp_switch == 1 && t < ramp_duration)
                      ? (1.0f - std::cos(3.1415927f * t / ramp_duration)) * 0.5f
                      : 1.0f;
}

float inc_elevation_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t) {
  return iwave_stream.stream_ramp *
         elevation_sum(iwave_stream, phase(iwave_stream, point[0], point[1], t));
}

void inc_elev_grad_stream(const IWAVE_STREAM& iwave_stream, float x, float y, float t,
                          float& elevation, float gradient[2], float velocity[3]) {
  const IWAVE_STREAM& s = iwave_stream;
  const float th = phase(iwave_stream, x, y, t);
  float es = 0;
  elevation = s.stream_ramp * elevation_sum(iwave_stream, th, &es);
  gradient[0] = s.stream_ramp * es * s.cos_heading;
  gradient[1] = s.stream_ramp * es * s.sin_heading;
  const Sums p = potential_sums(iwave_stream, th, 0.0f);
  in_earth_axes(s, p.U, p.W, velocity);
}

void inc_velocity_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t,
                         float velocity[3]) {
  const Sums p = sums_at(iwave_stream, point, t);
  in_earth_axes(iwave_stream, p.U, p.W, velocity);
}

void inc_velocity_dz_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t,
                            float result[3]) {
  const Sums p = sums_at(iwave_stream, point, t);
  in_earth_axes(iwave_stream, p.Uz, p.Wz, result);
}

float inc_dwdz_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t) {
  return iwave_stream.stream_ramp * sums_at(iwave_stream, point, t).Wz;
}

void inc_acceleration_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t,
                             float acceleration[3]) {
  const Sums p = sums_at(iwave_stream, point, t);
  in_earth_axes(iwave_stream, p.Ut, p.Wt, acceleration);
}

void inc_dphidt_velocity_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t,
                                float& dphidt, float velocity[3]) {
  const Sums p = sums_at(iwave_stream, point, t);
  dphidt = iwave_stream.stream_ramp * p.phit;
  in_earth_axes(iwave_stream, p.U, p.W, velocity);
}

float inc_dynfs_term_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t) {
  const float th = phase(iwave_stream, point[0], point[1], t);
  return iwave_stream.stream_ramp *
         (potential_sums(iwave_stream, th, point[2]).phit + elevation_sum(iwave_stream, th));
}

float inc_potential_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t) {
  return iwave_stream.stream_ramp * sums_at(iwave_stream, point, t).phi;
}

void inc_point_kinematics_stream(IWAVE_STREAM& iwave_stream, float x, float y, float z, float t,
                                 float& elevation, float acceleration[3], float velocity[3],
                                 float& dphidt) {
  iwave_stream.stream_ramp = 1.0f;
  const float p[3] = {x, y, z};
  elevation = inc_elevation_stream(iwave_stream, p, t);
  inc_acceleration_stream(iwave_stream, p, t, acceleration);
  inc_dphidt_velocity_stream(iwave_stream, p, t, dphidt, velocity);
}

namespace {

void checked(const rt::IoStatus& st, int32_t listing, const std::string& what) {
  if (st.ok()) return;
  (void)rt::write_list(listing, "ERROR: check_stream_wave: cannot write " + what);
  support::error_stop();
}

}  // namespace

void check_stream_wave_run(const StreamCheckRun& run) {
  IWAVE_STREAM iwave_stream;  // the check run's own wave
  const int32_t out = run.listing_unit;
  const float L = run.ALENGTH, g = run.GRAV;
  if (run.from_file) {
    get_stream_wave(iwave_stream, run.heading, out, run.file, g, L);
  } else {
    StreamSolution solution;  // the set-up's solution, written to the coefficient file
    get_stream_wave_new(iwave_stream, run.heading, run.amplitude, run.omega, out, g, L, run.DENSITY,
                        run.NORDER, solution);
    write_stream_coef(iwave_stream, solution, "tavikStream_coef.dat", out, g, L, run.DENSITY);
  }
  const IWAVE_STREAM& w = iwave_stream;
  const std::string check_file = "tavikStream.dat";
  if (!support::open_output(run.check_unit, check_file).ok()) {
    (void)rt::write_list(out,
                         "ERROR: check_stream_wave: not able to open the check file " + check_file);
    support::error_stop();
  }
  const float Ts = w.period * std::sqrt(L / g);
  const float H = w.height * L, lambda = w.wave_length * L, d = w.depth * L;
  (void)rt::write_fmt(out, "(A)", "");
  (void)rt::write_fmt(out, "(A)",
                      "                 WAVE                             " + std::string(49, ' '));
  (void)rt::write_fmt(out, "(A)",
                      std::string(" WAVE   WAVE     PERIOD      WAVE       WAVE   ") +
                          "     DEPTH        WAVE HEIGHT      DEPTH            ");
  (void)rt::write_fmt(out, "(A)",
                      std::string("  NO   THEORY    ACTUAL      HEIGHT     LENGTH  ") +
                          "    ACTUAL       DIMENSIONLESS    DIMENSIONLESS    ");
  (void)rt::write_fmt(out, "(A)", "");
  const char* table = run.from_file ? "(1X,I3,3X,A9,F6.2,5X,G12.5,G12.5,F6.2,7X,G12.5,5X,G12.5)"
                                    : "(1X,I3,3X,A9,F6.2,5X,G12.5,G12.5,G12.2,7X,G12.5,5X,G12.5)";
  (void)rt::write_fmt(out, table, int32_t{1}, "Stream   ", Ts, H, lambda, d, H / (g * Ts * Ts),
                      d / (g * Ts * Ts));
  (void)rt::write_fmt(out, "(A)", std::string(90, '-'));
  (void)rt::write_fmt(out, "(9A)", "  time=     ", "elev=       ", "vel-x=     ", "vel-y=      ",
                      "vel-z=      ", "acc-x=      ", "acc-y=      ", "acc-z=     ",
                      run.from_file ? "dphidt=     " : " dphidt (m2/s2)=     ");
  checked(rt::write_fmt(
              run.check_unit, "(7A)", "  time=     ", "elev=       ", "vel-x=     ", "vel-z=      ",
              "acc-x=      ", "acc-z=     ", run.from_file ? "dphidt=     " : "    dphidt=     "),
          out, check_file);
  const int32_t n = static_cast<int32_t>(std::ceil(Ts / 0.05f)) + 1;
  const float vs = std::sqrt(g * L);
  for (int32_t i = 0; i < n; ++i) {
    const float ts = 0.25f * static_cast<float>(i);
    const float t = ts * std::sqrt(g / L);
    float eta, acc[3], vel[3], dphidt;
    inc_point_kinematics_stream(iwave_stream, run.x, run.y, run.z, t, eta, acc, vel, dphidt);
    const float e = eta * L, ph = dphidt * g * L;
    (void)rt::write_fmt(
        out,
        run.from_file ? "(F14.6,F12.5,3F12.5,3F12.5,F12.5)" : "(F14.6,F12.5,3F12.5,3F12.5,F10.5)",
        ts, e, vel[0] * vs, vel[1] * vs, vel[2] * vs, acc[0] * g, acc[1] * g, acc[2] * g, ph);
    if (run.from_file)
      checked(rt::write_fmt(run.check_unit, "(F14.6,6F12.5)", ts, e, vel[0] * vs, vel[2] * vs,
                            acc[0] * g, acc[2] * g, ph),
              out, check_file);
    else
      checked(rt::write_fmt(run.check_unit, "(F14.6,5F12.5,G18.5)", ts, e, vel[0] * vs, vel[2] * vs,
                            acc[0] * g, acc[2] * g, ph),
              out, check_file);
    if (run.motion_unit != 0)
      checked(rt::write_fmt(run.motion_unit, "(F14.6,1P,7E14.6)", ts, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, e),
              out, "the motion file");
  }
  (void)rt::write_fmt(out, "(A)", std::string(91, '-'));
  checked(rt::close_unit(run.check_unit), out, check_file);
  (void)rt::write_list(out, "FINISHED: SUCCESS");
  support::exit_program(0);
}

}  // namespace tavik::waves
