#include "solve/waves/swd/spectral_wave_data_shape_6_impl_1.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "runtime/text.hpp"
#include "solve/waves/swd/swd_file.hpp"
#include "solve/waves/swd/swd_window.hpp"

namespace tavik::waves::swd {

void SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::constructor(std::string_view file_name, float x0_in,
                                                    float y0_in, float t0_in, float beta,
                                                    const SwdOptions& options) {
  const std::string R = class_name() + "::constructor";
  error.swd_error_clear();
  rho = options.rho.value_or(1025.0f);
  if (t0_in < 0.0f) {
    error.swd_error_set(R, 1004, {"The temporal seed t0 should be zero or positive.",
                                  "t0 = " + swd_real(t0_in, 8)});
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
  tmax = 1.7976931348623156e306;
  const std::string probe = swd_check_magic(name);
  if (!rt::trim_right(probe).empty()) {
    error.swd_error_set(R, 1002, {"SWD file: " + name, probe});
    return;
  }
  const SwdStream s = swd_open_stream(name, "old", true);
  if (s.iostat != 0) {
    error.swd_error_set(R, 1001, {"Not able to open SWD file:", name});
    return;
  }
  unit = s.unit;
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
      error.swd_error_set(R, 1004, {"Input file: " + name, "For shp=6, norder should be less than 3.",
                                    "norder = " + swd_int(*options.norder)});
      return;
    }
    norder = *options.norder;
  } else {
    norder = 0;
  }
  n = r.i32();
  d = r.f32();
  if (!r.ok()) {
    swd_read_failed(*this, r, R, name);
    return;
  }
  if (!swd_finite_header_real(*this, d, "d", R, name)) return;
  // The component records must be in the file before they are allocated.
  const int64_t size = swd_file_size(name);
  if (n > 0 && size >= 0 && r.pos() - 1 + 16 * static_cast<int64_t>(n) > size) {
    error.swd_error_set(R, 1003, {"End of file when reading data from file:", name});
    return;
  }
  try {
    waves.assign(static_cast<size_t>(std::max(n, 0)), WAVE{});
  } catch (const std::bad_alloc&) {
    error.swd_error_set(R, 1005, {"Input file: " + name, "Not able to allocate space",
                                  "Number of spectral components (n) is " + swd_int(n)});
    return;
  }
  same_direction = true;
  float previous = 0.0f;
  for (int32_t j = 0; j < n; ++j) {
    const float amplitude = r.f32(), k = r.f32(), theta = r.f32(), phase = r.f32();
    if (!r.ok()) {
      swd_read_failed(*this, r, R, name);
      return;
    }
    if (!std::isfinite(amplitude) || !std::isfinite(k) || !std::isfinite(theta) ||
        !std::isfinite(phase)) {
      error.swd_error_set(R, 1003, {"SWD file: " + name, "The wave component " + swd_int(j + 1) +
                                                             " holds a value that is not a finite number."});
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

void SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::update_time(float t) {
  tswd = static_cast<double>(t) + t0;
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

template <class Body>
void SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::sum_components(float x, float y, const float* z,
                                                       Body&& body) const {
  const double X = x0 + x * cbeta + y * sbeta;
  const double Y = y0 - x * sbeta + y * cbeta;
  double zp = 0.0;
  bool taylor = false;
  if (z != nullptr) {
    const double zc = *z;
    if (norder == 0) {
      zp = std::min(zc, 0.0);
    } else if (norder == 1 || norder < 0) {
      zp = zc;
    } else {
      const double eta = elevation(x, y);
      zp = zc - eta;
      if (d > 0) zp = (zc - eta) / (1 + eta / d);
    }
    taylor = zp > 0 && norder == 1;
  }
  for (const WAVE& w : waves) {
    const double psi = -(w.kx * X + w.ky * Y);
    const cplx p(std::cos(psi), std::sin(psi));
    double fc = 1.0, fs = 1.0;
    if (z != nullptr) {
      const double k = w.k;
      if (d < 0) {
        fc = fs = taylor ? 1 + k * zp : std::exp(k * zp);
      } else if (taylor) {
        fc = 1 + k * zp * w.tanh_kd;
        fs = w.tanh_kd + k * zp;
      } else {
        const double e = std::exp(k * zp), q = w.exp_m2kd / (e * e);
        fc = e * (1 + q) * w.cosh_norm;
        fs = e * (1 - q) * w.cosh_norm;
      }
    }
    body(w, p, fc, fs);
  }
}

float SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::potential(float x, float y, float z) const {
  double s = 0;
  sum_components(x, y, &z, [&](const WAVE& w, cplx p, double fc, double) { s += fc * (w.pot * p).real(); });
  return static_cast<float>(s);
}

float SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::stream_function(float x, float y, float z) const {
  if (!same_direction) return 0.0f;
  double s = 0;
  sum_components(x, y, &z, [&](const WAVE& w, cplx p, double, double fs) { s += fs * (w.pot * p).imag(); });
  return static_cast<float>(s);
}

float SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::potential_dt(float x, float y, float z) const {
  double s = 0;
  sum_components(x, y, &z, [&](const WAVE& w, cplx p, double fc, double) { s += fc * (w.pot_t * p).real(); });
  return static_cast<float>(s);
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::velocity_of(bool dt_form, float x, float y, float z) const {
  double u = 0, v = 0, wz = 0;
  sum_components(x, y, &z, [&](const WAVE& w, cplx p, double fc, double fs) {
    const cplx a = (dt_form ? w.pot_t : w.pot) * p;
    u += w.kx * fc * a.imag();
    v += w.ky * fc * a.imag();
    wz += w.k * fs * a.real();
  });
  return {static_cast<float>(cbeta * u - sbeta * v), static_cast<float>(sbeta * u + cbeta * v),
          static_cast<float>(wz)};
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::velocity(float x, float y, float z) const {
  return velocity_of(false, x, y, z);
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::local_acceleration(float x, float y, float z) const {
  return velocity_of(true, x, y, z);
}

Vec6 SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::velocity_gradient(float x, float y, float z) const {
  double xx = 0, xy = 0, yy = 0, xz = 0, yz = 0, zz = 0;
  sum_components(x, y, &z, [&](const WAVE& w, cplx p, double fc, double fs) {
    const cplx a = w.pot * p;
    xx -= w.kx * w.kx * fc * a.real();
    xy -= w.kx * w.ky * fc * a.real();
    yy -= w.ky * w.ky * fc * a.real();
    xz += w.kx * w.k * fs * a.imag();
    yz += w.ky * w.k * fs * a.imag();
    zz += w.k * w.k * fc * a.real();
  });
  const double c = cbeta, s = sbeta;
  return {static_cast<float>(c * c * xx - 2 * c * s * xy + s * s * yy),
          static_cast<float>(c * s * (xx - yy) + (c * c - s * s) * xy),
          static_cast<float>(c * xz - s * yz),
          static_cast<float>(s * s * xx + 2 * c * s * xy + c * c * yy),
          static_cast<float>(s * xz + c * yz),
          static_cast<float>(zz)};
}

float SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::elevation(float x, float y) const {
  double s = 0;
  sum_components(x, y, nullptr, [&](const WAVE& w, cplx p, double, double) { s += (w.elev * p).real(); });
  return static_cast<float>(s);
}

float SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::elevation_dt(float x, float y) const {
  double s = 0;
  sum_components(x, y, nullptr, [&](const WAVE& w, cplx p, double, double) { s += (w.elev_t * p).real(); });
  return static_cast<float>(s);
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::elevation_gradient(float x, float y) const {
  double gx = 0, gy = 0;
  sum_components(x, y, nullptr, [&](const WAVE& w, cplx p, double, double) {
    const double im = (w.elev * p).imag();
    gx += w.kx * im;
    gy += w.ky * im;
  });
  return {static_cast<float>(cbeta * gx - sbeta * gy), static_cast<float>(sbeta * gx + cbeta * gy),
          0.0f};
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::elevation_hessian(float x, float y) const {
  double xx = 0, xy = 0, yy = 0;
  sum_components(x, y, nullptr, [&](const WAVE& w, cplx p, double, double) {
    const double re = (w.elev * p).real();
    xx -= w.kx * w.kx * re;
    xy -= w.kx * w.ky * re;
    yy -= w.ky * w.ky * re;
  });
  const double c = cbeta, s = sbeta;
  return {static_cast<float>(c * c * xx - 2 * c * s * xy + s * s * yy),
          static_cast<float>(c * s * (xx - yy) + (c * c - s * s) * xy),
          static_cast<float>(s * s * xx + 2 * c * s * xy + c * c * yy)};
}

float SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1::pressure(float x, float y, float z) const {
  double u = 0, v = 0, wz = 0, phit = 0;
  sum_components(x, y, &z, [&](const WAVE& w, cplx p, double fc, double fs) {
    const cplx a = w.pot * p;
    u += w.kx * fc * a.imag();
    v += w.ky * fc * a.imag();
    wz += w.k * fs * a.real();
    phit += fc * (w.pot_t * p).real();
  });
  return static_cast<float>(rho * (-phit - grav * z - 0.5 * (u * u + v * v + wz * wz)));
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
  std::vector<WAVE>().swap(waves);
  file = rt::fixed("0", 200);
  unit = 0;
  n = 0;
}

}  // namespace tavik::waves::swd
