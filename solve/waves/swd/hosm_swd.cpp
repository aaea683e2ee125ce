#include "solve/waves/swd/hosm_swd.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <new>

#include "input/input_files.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/waves/swd/spectral_wave_data.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves::swd {

HOSM_SWD::~HOSM_SWD() {
  if (unit != 0) swd_close_stream(unit);
}

std::string HOSM_SWD::trimmed_file() const {
  return std::string(rt::trim_right(file));
}

int64_t HOSM_SWD::block_values() const {
  return (static_cast<int64_t>(nx) + 1) * (2 * static_cast<int64_t>(ny) + 1);
}

void HOSM_SWD::error_head(std::string_view operation) const {
  (void)rt::write_list(msg_unit, "ERROR in " + routine(operation));
}

void HOSM_SWD::stop_read_failure(std::string_view operation,
                                 std::initializer_list<std::string> more) const {
  error_head(operation);
  (void)rt::write_list(msg_unit, "Not able to read data from:", trimmed_file());
  for (const std::string& l : more) (void)rt::write_list(msg_unit, l);
  support::error_stop();
}

void HOSM_SWD::construct(std::string_view file_name, float x0_in, float y0_in, float t0_in,
                         float beta, const HosmOptions& options, bool long_crested) {
  const std::string_view C = "constructor";
  msg_unit = options.msg_unit.value_or(6);
  if (t0_in < 0.0f) {
    error_head(C);
    (void)rt::write_list(msg_unit, "The temporal seed t0 should be zero or positive");
    (void)rt::write_list(msg_unit, "t0 = ", t0_in);
    support::error_stop();
  }
  t0 = t0_in;
  x0 = x0_in;
  y0 = y0_in;
  file = rt::fixed(file_name, 200);
  const std::string name = trimmed_file();
  const SwdStream s = swd_open_stream(name, "old", true);
  if (s.iostat != 0) {
    error_head(C);
    (void)rt::write_list(msg_unit, "Not able to open:");
    (void)rt::write_list(msg_unit, name);
    support::error_stop();
  }
  unit = s.unit;
  SwdReader r(unit);
  const auto need = [&]() {
    if (!r.ok()) stop_read_failure(C);
  };
  prog = r.chars(20);
  date = r.chars(20);
  const int32_t fmt_read = r.i32();
  need();
  if (fmt_read != 1) {
    error_head(C);
    (void)rt::write_list(msg_unit, "Input file:", name);
    (void)rt::write_list(msg_unit, "fmt = ", fmt_read);
    support::error_stop();
  }
  fmt = fmt_read;
  const int32_t nid = r.i32();
  need();
  // The identification text must lie inside the file before it is read.
  const int64_t size = swd_file_size(name);
  if (nid < 0 || (size >= 0 && 88 + static_cast<int64_t>(nid) > size))
    stop_read_failure(C, {"The header ends early: nid = " + swd_int(nid)});
  const std::string text = r.chars(static_cast<size_t>(nid));
  cid = text.substr(0, static_cast<size_t>(std::max(nid - 1, 0)));
  grav = r.f32();
  lscale = r.f32();
  rho = options.rho.value_or(1025.0f);
  nx = r.i32();
  need();
  const auto requested = [](const std::optional<int32_t>& v, int32_t have) {
    return v && *v >= 0 ? *v : have;
  };
  const auto too_many = [&](const char* have_text, int32_t have, const char* want_text,
                            int32_t want) {
    error_head(C);
    (void)rt::write_list(msg_unit, "Input file:", name);
    (void)rt::write_list(msg_unit, have_text, have);
    (void)rt::write_list(msg_unit, want_text, want);
    support::error_stop();
  };
  const int32_t ny_read = r.i32();
  need();
  if (long_crested) {
    nsumx = requested(options.nsumx, nx);
    if (nsumx > nx)
      too_many("Number of spectral components in SWD file =", nx,
               "Number of requested spectral components   =", nsumx);
    if (ny_read != 0) {
      error_head(C);
      (void)rt::write_list(msg_unit, "Input file:", name);
      (void)rt::write_list(msg_unit, "Number of spectral components in y-dir SWD file =", ny_read);
      (void)rt::write_list(msg_unit, "This class can only handle long crested seas!");
      support::error_stop();
    }
    ny = 0;
  } else {
    ny = ny_read;
    nsumx = requested(options.nsumx, nx);
    if (nsumx > nx)
      too_many("Number of spectral components in SWD file (x-dir) =", nx,
               "Number of requested spectral components (x-dir)   =", nsumx);
    nsumy = requested(options.nsumy, ny);
    if (nsumy > ny)
      too_many("Number of spectral components in SWD file (y-dir) =", ny,
               "Number of requested spectral components (y-dir)   =", nsumy);
  }
  order = r.i32();
  depth = r.f32();
  dkx = r.f32();
  dky = r.f32();
  dt = r.f32();
  nsteps = r.i32();
  need();
  constexpr double pi = 3.141592653589793;
  cbeta = std::cos(static_cast<double>(beta) * pi / 180.0);
  sbeta = std::sin(static_cast<double>(beta) * pi / 180.0);
  // Counts and step must give a window that the file can fill.
  const std::string counts = "nx = " + swd_int(nx) + ", ny = " + swd_int(ny);
  if (nx < 0 || ny < 0) stop_read_failure(C, {"Negative number of spectral components: " + counts});
  if (!(dt > 0.0) || !std::isfinite(dt) || !std::isfinite(dkx) || !std::isfinite(dky) ||
      !std::isfinite(depth))
    stop_read_failure(C, {"The header holds a time step dt = " + swd_real(dt, 6) +
                          " or a spacing that is not a positive finite number."});
  const int64_t values = block_values();
  const int64_t start = r.pos();
  if (values > INT32_MAX / 4 || (size >= 0 && start - 1 + 3 * 32 * values > size))
    stop_read_failure(C, {"The first three time steps do not fit in the file: " + counts});
  try {
    window.allocate(static_cast<int32_t>(values));
    window.used.clear();
    if (long_crested) {
      for (int32_t j = 1; j <= nsumx; ++j) window.used.push_back(j);
    } else {
      for (int32_t ix = 0; ix <= nsumx; ++ix)
        for (int32_t iy = -nsumy; iy <= nsumy; ++iy)
          window.used.push_back(ix * (2 * ny + 1) + iy + ny);
    }
  } catch (const std::bad_alloc&) {
    window.release();
    error_head(C);
    (void)rt::write_list(msg_unit, "Input file:", name);
    if (long_crested) {
      (void)rt::write_list(msg_unit, "Not able to allocate space");
      (void)rt::write_list(msg_unit, "Number of spectral components is ", nx);
    } else {
      (void)rt::write_list(msg_unit, "Not able to allocate space for spectral components");
      (void)rt::write_list(msg_unit, "Number of spectral components (nx,ny) are ", nx, ny);
    }
    support::error_stop();
  }
  window.parallel = long_crested;
  int32_t status = 0;
  spectral_interpolation_construct(window.interpolation, 2, dt, status);
  window.interpolation.single_differences = true;
  // The first three steps into slots 2 to 4, the ghost step before them into slot 1.
  for (int32_t col = 2; col <= 4; ++col)
    if (const int got = read_step(col); got == 3)
      stop_non_finite(C, col - 2);
    else if (got != 0)
      stop_read_failure(C);
  const int64_t measured = r.pos() - start;
  size_complex =
      static_cast<int32_t>(measured / ((12 * static_cast<int64_t>(nx) + 12) * (2 * ny + 1)));
  fill_quadratic(1, 4, 2, 3);
  window.ring_start = 1;
  window.newest_step = 3;
  steps_read = 3;
  eof_reached = false;
}

void HOSM_SWD::fill_quadratic(int32_t target, int32_t far, int32_t near, int32_t middle) {
  const auto col = [&](int set, int32_t c) {
    return std::span(window.win[set].data() + static_cast<size_t>(c - 1) * window.nvals,
                     static_cast<size_t>(window.nvals));
  };
  for (int set = 0; set < 4; ++set)
    swd_quadratic_fill(col(set, target), col(set, far), col(set, near), col(set, middle));
}

int HOSM_SWD::read_step(int32_t col) {
  for (int set : {SwdWindow::C, SwdWindow::CT, SwdWindow::H, SwdWindow::HT}) {
    SwdReader r(unit);
    r.complexes(std::span(window.win[set].data() + static_cast<size_t>(col - 1) * window.nvals,
                          static_cast<size_t>(window.nvals)));
    // A value that is no number is no end of the data: it is refused.
    if (r.non_finite()) return 3;
    if (!r.ok()) return set == SwdWindow::C ? 1 : 2;
  }
  return 0;
}

void HOSM_SWD::stop_non_finite(std::string_view operation, int64_t step) const {
  stop_read_failure(operation, {"A spectral amplitude in the time-step record " + swd_int(step) +
                                " is not a finite number."});
}

void HOSM_SWD::update_time(float t) {
  const std::string_view U = "update_time";
  SwdWindow& w = window;
  tswd = static_cast<double>(t) + t0;
  const double r = tswd / dt;
  // The interval [i dt, (i + 1) dt] needs file steps i .. i + 3 in the window.
  const double ri = std::trunc(r - 1.0e-7 * dt);
  const int64_t i = std::fabs(ri) < 1.0e15 ? static_cast<int64_t>(ri)
                                           : (ri > 0 ? 1000000000000000 : -1000000000000000);
  const double tau = r - static_cast<double>(i);
  int64_t istep = w.newest_step;
  if (i + 3 < istep) {
    error_head(U);
    (void)rt::write_list(msg_unit, "Time sequence is decreasing!");
    (void)rt::write_list(msg_unit, "Requested time is before current time window in memory.");
    (void)rt::write_fmt(msg_unit, "(A,F0.3,A,F0.3,A)", std::string(" Time window in memory = ["),
                        (istep - 3) * dt - t0, std::string(","), (istep - 2) * dt - t0,
                        std::string("]"));
    (void)rt::write_list(msg_unit, "User requested time = ", t);
    support::error_stop();
  }
  const auto advance = [&]() { w.ring_start = w.ring_start % 4 + 1; };
  if (!eof_reached) {
    const int64_t k = i - istep - 1;
    if (k > 0) {
      // More than four new steps: position the stream after the skipped ones.
      SwdReader rd(unit);
      const int64_t at = rd.pos();
      const double bytes =
          static_cast<double>(k) * 4.0 * static_cast<double>(block_values()) * size_complex;
      const int64_t size = swd_file_size(trimmed_file());
      const bool inside =
          size < 0 || static_cast<double>(at - 1) + bytes <= static_cast<double>(size);
      if (inside) rd.seek_read_complex(at + static_cast<int64_t>(bytes) - size_complex);
      if (!inside || !rd.ok())
        stop_read_failure(U, {"The time steps to skip run past the end of the file.",
                              "Requested swd-time = " + swd_real(tswd, 5)});
      steps_read = static_cast<int32_t>(steps_read + k);
      istep += k;
      for (int64_t s = 0; s < k % 4; ++s) advance();
    }
    const int64_t n = i + 3 - istep;
    for (int64_t s = 0; s < n; ++s) {
      const int got = read_step(w.ring_start);
      if (got == 3) stop_non_finite(U, steps_read);
      if (got == 2) stop_read_failure(U);
      if (got == 1) {
        // The end of the data: the quadratic through the three newest steps.
        advance();
        eof_reached = true;
        const int32_t* o = w.window_order[w.ring_start - 1];
        fill_quadratic(o[3], o[0], o[2], o[1]);
        break;
      }
      ++steps_read;
      advance();
    }
    if (n > 0) w.newest_step = static_cast<int32_t>(i + 3);
  }
  if (eof_reached && tswd > (steps_read - 1) * dt) {
    error_head(U);
    (void)rt::write_list(msg_unit, "Not enough time steps in swd-file:");
    (void)rt::write_list(msg_unit, trimmed_file());
    (void)rt::write_list(
        msg_unit, long_crested() ? "Extrapolation of spectral data is not performed."
                                 : "Further extrapolation of spectral data is not performed.");
    (void)rt::write_list(msg_unit, "Max time on swd-file = ", (steps_read - 1) * dt);
    (void)rt::write_list(msg_unit, "Requested swd-time   = ", tswd);
    support::error_stop();
  }
  w.interpolate_to(tau);
}

HosmInfo HOSM_SWD::get_info(size_t text_length) const {
  HosmInfo info;
  info.cid = cid;
  info.prog = rt::fixed(rt::trim_right(prog), text_length);
  info.date = rt::fixed(rt::trim_right(date), text_length);
  info.tmax = static_cast<float>((nsteps - 1) * dt - t0 - dt / 1.0e6);
  info.dt = static_cast<float>(dt);
  info.nx = nx;
  info.ny = ny;
  info.nsumx = nsumx;
  info.nsumy = nsumy;
  info.nsteps = nsteps;
  info.depth = static_cast<float>(depth);
  if (long_crested()) {
    info.lmin = swd_wave_length((nsumx + 1) * dkx);
    info.lmax = swd_wave_length(dkx);
  } else {
    info.lmin = swd_wave_length(std::hypot(nsumx * dkx, nsumy * dky));
    info.lmax = swd_wave_length(nsumy < 1 ? dkx : std::min(dkx, dky));
  }
  info.order = order;
  return info;
}

void HOSM_SWD::state2init(std::string_view name) const {
  const std::string S = "state2init";
  const std::string target(rt::trim_right(name));
  const auto refuse = [&](const char* what) {
    if (long_crested()) error_head(S);
    (void)rt::write_list(msg_unit, what);
    (void)rt::write_list(msg_unit, target);
    support::error_stop();
  };
  // Written beside the name and renamed into place when complete.
  const std::string partial = target + ".part";
  rt::OpenSpec spec;
  spec.file = partial;
  spec.status = rt::FileStatus::Replace;
  spec.form = rt::Form::Formatted;
  spec.action = rt::Action::Write;
  const int32_t u = input::get_free_unit();
  if (!rt::open_unit(u, spec).ok()) refuse("Not able to open output file:");
  bool ok = rt::write_list(u, nx, long_crested() ? 0 : ny, dkx, dky, tswd).ok();
  for (int set = 0; set < 4 && ok; ++set) state_group(u, set, ok);
  const bool closed = rt::close_unit(u, !ok).ok();
  std::error_code ec;
  if (ok && closed) std::filesystem::rename(partial, target, ec);
  if (!ok || !closed || ec) {
    std::filesystem::remove(partial, ec);
    refuse("Not able to write output file:");
  }
}

void HOSM_SWD::close() {
  if (unit != 0) swd_close_stream(unit);
  cid.clear();
  window.release();
  file = rt::fixed("0", 200);
  unit = 0;
  msg_unit = 0;
  nx = 0;
  nsumx = 0;
  if (!long_crested()) {
    ny = 0;
    nsumy = 0;
  }
}

}  // namespace tavik::waves::swd
