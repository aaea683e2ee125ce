/*
 * Reads a set of harmonic wave components from an SWD file and turns them, for a given time, into
 * the complex amplitudes that the component sums use. constructor loads the components into waves
 * and derives their time-independent terms. update_time then fills the elevation and potential
 * amplitudes of the same entries, and evaluate_points hands them on through view, so its results
 * belong to the latest update_time. Failures while constructing are stored in error, which the
 * caller has to look at.
 */
#include "solve/waves/swd/spectral_wave_data_shape_6_impl_1.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "runtime/text.hpp"
#include "solve/waves/swd/swd_file.hpp"
#include "solve/waves/swd/swd_sums.hpp"
#include "solve/waves/swd/swd_window.hpp"

namespace tavik::waves::swd {

void SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::constructor(std::string_view file_name, float x0_in,
                                                    float y0_in, float t0_in, float beta,
                                                    const SwdOptions& options) {
  const std::string R = class_name() + "::constructor";
  error.swd_error_clear();
  rho = options.rho.value_or(1025.0f);
  if (t0_in < 0.0f) {
    error.swd_error_set(
        R, 1004,
        {"The temporal seed t0 should be zero or positive.", "t0 = " + swd_real(t0_in, 8)});
    return;
  }
  t0 = t0_in;
  x0 = x0_in;
  y0 = y0_in;
  file = rt::fixed(file_name, 200);
  const std::string name(rt::trim_right(file));
  dc_bias = options.dc_bias.value_or(false);
  constexpr double pi = 3.141592653589793;
  sbeta = std::sin(static_cast<double>(beta) * pi / 180.0);
  cbeta = std::cos(static_cast<double>(beta) * pi / 180.0);
  // The components are harmonic in time, so no stored step limits the time. tmax and dt are huge
  // but finite, and get_real answers with other values for both.
  tmax = 1.7976931348623156e306;
  const int32_t opened = swd_open_checked(*this, R, name);
  if (opened == 0) return;
  unit = opened;
  SwdReader r(unit);
  if (!swd_read_common_header(*this, r, R, name)) return;
  nstrip = 0;
  nsteps = 0;
  dt = 1.7976931348623158e307;
  (void)r.i32();  // order
  order = 0;
  if (options.norder) {
    if (*options.norder >= 3) {
      norder = 0;
      error.swd_error_set(R, 1004,
                          {"Input file: " + name, "For shp=6, norder should be less than 3.",
                           "norder = " + swd_int(*options.norder)});
      return;
    }
    norder = *options.norder;
  } else {
    norder = 0;
  }
  n = r.i32();
  d = r.f32();
  // The reader returns zeros after a failed read, so n and d mean nothing until this check has
  // passed.
  if (!r.ok()) {
    swd_read_failed(*this, r, R, name);
    return;
  }
  if (!swd_finite_header_real(*this, d, "d", R, name)) return;
  // The component records must be in the file before they are allocated.
  const int64_t size = swd_file_size(name);
  // A component takes four 4-byte reals and pos() counts from 1: with n = 3 at position 101 the
  // file needs 100 + 48 = 148 bytes. A size of -1 means unknown, and the reads below then find the
  // end of the file.
  if (n > 0 && size >= 0 && r.pos() - 1 + 16 * static_cast<int64_t>(n) > size) {
    error.swd_error_set(R, 1003, {"End of file when reading data from file:", name});
    return;
  }
  try {
    waves.assign(static_cast<size_t>(std::max(n, 0)), WAVE{});
  } catch (const std::bad_alloc&) {
    error.swd_error_set(R, 1005,
                        {"Input file: " + name, "Not able to allocate space",
                         "Number of spectral components (n) is " + swd_int(n)});
    return;
  }
  // Stays true for zero or one component. Each direction, in radians, is compared with the one
  // before it, not with the first.
  same_direction = true;
  float previous = 0.0f;
  for (int32_t j = 0; j < n; ++j) {
    // The declarators are evaluated from left to right, so their order here is the order of the
    // values in the file.
    const float amplitude = r.f32(), k = r.f32(), theta = r.f32(), phase = r.f32();
    if (!r.ok()) {
      swd_read_failed(*this, r, R, name);
      return;
    }
    // f32 lets infinities and NaN through, unlike complexes, so they are stopped here.
    if (!std::isfinite(amplitude) || !std::isfinite(k) || !std::isfinite(theta) ||
        !std::isfinite(phase)) {
      error.swd_error_set(R, 1003,
                          {"SWD file: " + name, "The wave component " + swd_int(j + 1) +
                                                    " holds a value that is not a finite number."});
      return;
    }
    // A component without wave number has no frequency and no direction.
    if (!(k > 0.0f)) {
      error.swd_error_set(
          R, 1003,
          {"SWD file: " + name, "The wave component " + swd_int(j + 1) + " has the wave number " +
                                    swd_real(k, 8) + ": it must be positive."});
      return;
    }
    if (j > 0 && std::fabs(theta - previous) > 1.0e-5f) same_direction = false;
    previous = theta;
    WAVE& w = waves[j];
    w.amplitude = amplitude;
    w.phase = phase;
    w.k = k;
    w.kx = w.k * std::cos(static_cast<double>(theta));
    w.ky = w.k * std::sin(static_cast<double>(theta));
    // Infinite depth is the limit of the other branch: tanh(kd) tends to 1 and exp(-2kd) to 0. For
    // kd = 1 the terms are tanh_kd = 0.7616, exp_m2kd = 0.1353 and cosh_norm = 1 / 1.1353 =
    // 0.8808. A depth of zero gives omega = 0, which update_time handles.
    if (d < 0) {
      w.omega = std::sqrt(w.k * grav);
      w.exp_m2kd = 0;
      w.cosh_norm = 1;
      w.tanh_kd = 1;
    } else {
      w.tanh_kd = std::tanh(d * w.k);
      w.omega = std::sqrt(w.k * w.tanh_kd * grav);
      w.exp_m2kd = std::exp(-2 * d * w.k);
      w.cosh_norm = 1 / (1 + w.exp_m2kd);
    }
  }
  swd_close_stream(unit);
}

// With E = a * exp(i * th) and om not zero, elev = E, elev_t = i * om * E, pot = i * (g / om) * E
// and pot_t = -g * E, so each _t is the time derivative of its partner. The constructor leaves all
// four at zero, so this has to run before an evaluation.
void SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::update_time(float t) {
  tswd = static_cast<double>(t) + t0;
  // Each pass of the loop touches only waves[j], so the threads need no locking.
  const auto count = static_cast<std::ptrdiff_t>(waves.size());
#pragma omp parallel for schedule(static) if (count > 2048)
  for (std::ptrdiff_t j = 0; j < count; ++j) {
    WAVE& w = waves[j];
    const double th = w.omega * tswd + w.phase, c = std::cos(th), s = std::sin(th);
    const double a = w.amplitude, om = w.omega, g = grav;
    w.elev = {a * c, a * s};
    w.elev_t = {-om * a * s, om * a * c};
    // A component without frequency (k = 0 or d = 0) carries no potential.
    w.pot = om != 0.0 ? std::complex<double>(-(g / om) * a * s, (g / om) * a * c) : 0.0;
    w.pot_t = {-g * a * c, -g * a * s};
  }
}

// The view borrows waves.data() and goes stale once constructor or close replaces the vector.
ComponentsView SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::view() const {
  ComponentsView v;
  v.x0 = x0, v.y0 = y0, v.cbeta = cbeta, v.sbeta = sbeta, v.d = d, v.grav = grav, v.rho = rho;
  v.n = static_cast<int32_t>(waves.size()), v.norder = norder;
  v.same_direction = same_direction;
  v.waves = waves.data();
  return v;
}

void SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::evaluate_points(int32_t count, const float* x,
                                                        const float* y, const float* z,
                                                        const SwdBatch& out) const {
  components_points(view(), count, x, y, z, out);
}

void SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::convergence(float, float, float, std::string_view) {
  std::printf(" spectral_wave_data::CONVERGENCE method is not relevant for shp=6.\n");
  std::fflush(stdout);
}

void SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::strip(float, float, std::string_view) {
  std::printf(" spectral_wave_data::STRIP method is not relevant for shp=6.\n");
  std::fflush(stdout);
}

int32_t SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::get_int(std::string_view key) {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  int32_t v = 0;
  if (common_int_key(key, v)) return v;
  if (is("n")) return n;
  if (is("nx") || is("ny")) {
    int32_t count = 0;
    // A component along the x axis has no ky and counts for nx, one along y has no kx and counts
    // for ny. The limit applies to the wave number component, not to the angle.
    for (const WAVE& w : waves)
      if (std::fabs(is("nx") ? w.ky : w.kx) < 1.0e-6) ++count;
    return count;
  }
  if (is("ipol") || is("nsumx") || is("nsumy")) return -1;
  swd_unknown_key(*this, "get_int", key);
  return INT32_MAX;
}

float SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::get_real(std::string_view key) {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  // tmax lies beyond single precision: the largest float stands for it.
  if (is("tmax")) return FLT_MAX;
  float v = 0.0f;
  if (common_real_key(key, v)) return v;
  if (is("dt") || is("dkx") || is("dky") || is("sizex") || is("sizey")) return -1.0f;
  if (is("d")) return static_cast<float>(d);
  if (is("lmin") || is("lmax")) {
    // Without components both lengths are infinite.
    double kmax = 0.0, kmin = INFINITY;
    for (const WAVE& w : waves) {
      kmax = std::max(kmax, w.k);
      kmin = std::min(kmin, w.k);
    }
    if (waves.empty()) return std::numeric_limits<float>::infinity();
    // Length falls as the wave number grows, so the shortest wave comes from kmax.
    return swd_wave_length(is("lmin") ? kmax : kmin);
  }
  swd_unknown_key(*this, "get_real", key);
  return FLT_MAX;
}

SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::~SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1() {
  if (unit != 0) swd_close_stream(unit);
}

void SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::close() {
  if (unit != 0) swd_close_stream(unit);
  // The swap gives the memory back, which clear() would not do.
  std::vector<WAVE>().swap(waves);
  file = rt::fixed("0", 200);
  unit = 0;
  n = 0;
}

}  // namespace tavik::waves::swd
