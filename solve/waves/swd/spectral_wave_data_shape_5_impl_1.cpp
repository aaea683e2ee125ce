#include "solve/waves/swd/spectral_wave_data_shape_5_impl_1.hpp"

#include <cfloat>
#include <climits>
#include <array>
#include <cmath>
#include <vector>

#include "solve/waves/swd/swd_sums.hpp"

namespace tavik::waves::swd {
namespace {
constexpr double deep_water_margin = 2.220446049250313e-14;  // 100 * 2^-52
}  // namespace

bool SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::read_shape_part(SwdReader& r) {
  const std::string R = routine("constructor");
  const std::string name = trimmed_file();
  order = r.i32();
  nx = r.i32();
  ny = r.i32();
  dkx = r.f32();
  dky = r.f32();
  d = r.f32();
  if (!r.ok()) {
    swd_read_failed(*this, r, R, name);
    return false;
  }
  if (nx < 0 || ny < 0) {
    error.swd_error_set(R, 1003, {"SWD file: " + name,
                                  "Negative number of spectral components: nx = " + swd_int(nx) +
                                      ", ny = " + swd_int(ny)});
    return false;
  }
  return swd_finite_header_real(*this, dkx, "dkx", R, name) &&
         swd_finite_header_real(*this, dky, "dky", R, name) &&
         swd_finite_header_real(*this, d, "d", R, name);
}

bool SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::apply_counts(const SwdOptions& o) {
  const auto one = [&](const std::optional<int32_t>& req, int32_t have, int32_t& out,
                       const char* dir) {
    if (req && *req >= 0) {
      if (*req > have) {
        error.swd_error_set(
            routine("constructor"), 1004,
            {"Input file: " + trimmed_file(),
             std::string("Number of spectral components in SWD file (") + dir + ") = " + swd_int(have),
             std::string("Number of requested spectral components (") + dir + ") = " + swd_int(*req)});
        return false;
      }
      out = *req;
    } else {
      out = have;
    }
    return true;
  };
  return one(o.nsumx, nx, nsumx, "x-dir") && one(o.nsumy, ny, nsumy, "y-dir");
}

bool SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::check_before_allocate() {
  pair_mix.clear();
  for (int32_t jx = 0; jx <= nsumx; ++jx)
    for (int32_t m = 0; m <= nsumy; ++m) {
      const double kx = jx * dkx, ky = m * dky, k = std::sqrt(kx * kx + ky * ky);
      const double t = std::tanh(k * d);
      pair_mix.push_back(1.0 - t < deep_water_margin ? -1.0 : (1.0 + t) * 0.5);
    }
  return true;
}

std::vector<int32_t> SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::used_values() const {
  std::vector<int32_t> v;
  for (int32_t jx = 0; jx <= nsumx; ++jx)
    for (int32_t jy = -nsumy; jy <= nsumy; ++jy) v.push_back(index(jx, jy));
  return v;
}

template <class Body>
void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::each_pair(float x, float y, float z, bool depth_factors,
                                                  Body&& body) const {
  const double xf = x0 + cbeta * x + sbeta * y;
  const double yf = y0 - sbeta * x + cbeta * y;
  const cplx X(std::cos(-dkx * xf), std::sin(-dkx * xf));
  const cplx Y(std::cos(-dky * yf), std::sin(-dky * yf));
  const double zd = z;
  const bool taylor = zd > 0.0 && norder > 0;
  cplx ex = std::conj(X);
  for (int32_t jx = 0; jx <= nsumx; ++jx) {
    ex *= X;
    cplx ey = std::conj(Y);
    for (int32_t m = 0; m <= nsumy; ++m) {
      ey *= Y;
      const double kx = jx * dkx, ky = m * dky, k = std::sqrt(kx * kx + ky * ky);
      double f = 1.0, g = 0.0;
      if (depth_factors) {
        double e, dd;
        if (taylor) {
          double tp = 1.0, tm = 1.0;
          e = dd = 1.0;
          for (int32_t i = 1; i < norder; ++i) {
            tp *= k * zd / i;
            tm *= -k * zd / i;
            e += tp;
            dd += tm;
          }
        } else {
          e = std::exp(k * zd);
          dd = 1.0 / e;
        }
        const double t = std::tanh(k * d);
        if (1.0 - t < deep_water_margin) {
          f = g = e;
        } else {
          const double aa = (1.0 + t) * 0.5, bb = 1.0 - aa;
          f = aa * e + bb * dd;
          g = aa * e - bb * dd;
        }
      }
      body(jx, m, ex, ey, kx, ky, k, f, g);
    }
  }
}

// Pairs (jx, +m) and (jx, -m): P = (a+ Ey + a- conj(Ey)) Ex, Q = (a+ Ey - a- conj(Ey)) Ex.
template <class Body>
void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::sum_pairs(int set, float x, float y, float z,
                                                  bool depth_factors, Body&& body) const {
  const auto& a = window.cur[set];
  each_pair(x, y, z, depth_factors,
            [&](int32_t jx, int32_t m, cplx ex, cplx ey, double kx, double ky, double k, double f,
                double g) {
              const cplx ap = a[index(jx, m)];
              const cplx am = m > 0 ? a[index(jx, -m)] : cplx(0.0);
              body((ap * ey + am * std::conj(ey)) * ex, (ap * ey - am * std::conj(ey)) * ex, kx,
                   ky, k, f, g);
            });
}

void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::convergence(float x, float y, float z,
                                                    std::string_view csv_file) {
  const auto& c = window.cur[SwdWindow::C];
  const auto& ct = window.cur[SwdWindow::CT];
  const auto& h = window.cur[SwdWindow::H];
  const auto pair = [&](const std::vector<cplx>& a, int32_t jx, int32_t m, cplx ex, cplx ey,
                        bool minus) {
    const cplx ap = a[index(jx, m)];
    const cplx am = m > 0 ? a[index(jx, -m)] : cplx(0.0);
    return (minus ? ap * ey - am * std::conj(ey) : ap * ey + am * std::conj(ey)) * ex;
  };
  double u = 0, v = 0, w = 0, eta = 0, phit = 0;
  std::vector<std::array<double, 6>> rows;
  each_pair(x, y, z, true,
            [&](int32_t jx, int32_t m, cplx ex, cplx ey, double kx, double ky, double k, double f,
                double g) {
              const cplx p = pair(c, jx, m, ex, ey, false), q = pair(c, jx, m, ex, ey, true);
              u += kx * p.imag() * f;
              v += ky * q.imag() * f;
              w += k * p.real() * g;
              eta += pair(h, jx, m, ex, ey, false).real();
              phit += pair(ct, jx, m, ex, ey, false).real() * f;
              if (m == nsumy) {
                const double vx = cbeta * u - sbeta * v, vy = sbeta * u + cbeta * v;
                rows.push_back({static_cast<double>(jx), vx, vy, w, eta,
                                rho * (-phit - grav * z - 0.5 * (vx * vx + vy * vy + w * w))});
              }
            });
  write_convergence_table(csv_file, true, x, y, z, rows);
}

ShortCrestedView SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::view() const {
  ShortCrestedView v;
  v.x0 = x0, v.y0 = y0, v.cbeta = cbeta, v.sbeta = sbeta, v.dkx = dkx, v.dky = dky, v.d = d;
  v.grav = grav, v.rho = rho;
  v.ny = ny, v.nsumx = nsumx, v.nsumy = nsumy, v.norder = norder;
  v.pair_mix = pair_mix.data();
  v.c = window.cur[SwdWindow::C].data();
  v.ct = window.cur[SwdWindow::CT].data();
  v.h = window.cur[SwdWindow::H].data();
  v.ht = window.cur[SwdWindow::HT].data();
  return v;
}

void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::evaluate_points(int32_t count, const float* x,
                                                        const float* y, const float* z,
                                                        const SwdBatch& out) const {
  short_crested_points(view(), count, x, y, z, out);
}

float SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::potential(float x, float y, float z) const {
  return swd_one_value(*this, &SwdBatch::potential, x, y, z);
}

float SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::potential_dt(float x, float y, float z) const {
  return swd_one_value(*this, &SwdBatch::potential_dt, x, y, z);
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::velocity(float x, float y, float z) const {
  return swd_one_value(*this, &SwdBatch::velocity, x, y, z);
}

Vec6 SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::velocity_gradient(float x, float y, float z) const {
  return swd_one_value(*this, &SwdBatch::velocity_gradient, x, y, z);
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::local_acceleration(float x, float y, float z) const {
  return swd_one_value(*this, &SwdBatch::local_acceleration, x, y, z);
}

float SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::pressure(float x, float y, float z) const {
  return swd_one_value(*this, &SwdBatch::pressure, x, y, z);
}

float SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::elevation(float x, float y) const {
  return swd_one_value(*this, &SwdBatch::elevation, x, y, 0.0f);
}

float SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::elevation_dt(float x, float y) const {
  return swd_one_value(*this, &SwdBatch::elevation_dt, x, y, 0.0f);
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::elevation_gradient(float x, float y) const {
  return swd_one_value(*this, &SwdBatch::elevation_gradient, x, y, 0.0f);
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::elevation_hessian(float x, float y) const {
  return swd_one_value(*this, &SwdBatch::elevation_hessian, x, y, 0.0f);
}

int32_t SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::get_int(std::string_view key) {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  int32_t v = 0;
  if (common_int_key(key, v)) return v;
  if (is("nx")) return nx;
  if (is("ny")) return ny;
  if (is("ipol")) return ipol;
  if (is("nsumx")) return nsumx;
  if (is("nsumy")) return nsumy;
  swd_unknown_key(*this, "get_int", key);
  return INT32_MAX;
}

float SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::get_real(std::string_view key) {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  float v = 0.0f;
  if (common_real_key(key, v)) return v;
  if (is("dt")) return static_cast<float>(dt);
  if (is("dkx")) return static_cast<float>(dkx);
  if (is("dky")) return static_cast<float>(dky);
  if (is("d")) return static_cast<float>(d);
  if (is("lmin")) return swd_wave_length(std::hypot(nsumx * dkx, nsumy * dky));
  if (is("lmax")) return swd_wave_length(std::min(dkx, dky));
  if (is("sizex")) return swd_wave_length(dkx);
  if (is("sizey")) return swd_wave_length(dky);
  swd_unknown_key(*this, "get_real", key);
  return FLT_MAX;
}

}  // namespace tavik::waves::swd
