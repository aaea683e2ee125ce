#include "solve/bvp/free_surface_smoothing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "geometry/sheet_filters.hpp"
#include "platform/threads.hpp"
#include "solve/bvp/bvp_arrays.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/panel_model.hpp"

namespace tavik::solve {

double selective_filter_strength(double TSTEP) { return std::min(1.0, TSTEP / selective_filter_time); }

double selective_filter_gain(double theta, double strength) {
  return 1.0 - strength * std::pow(std::sin(theta / 2), 2 * selective_filter_half_order);
}

namespace {

// v <- v - strength (-1)^p (delta^2)^p v / 4^p along one grid line of n
// values at stride apart, the ends reflecting.
void filter_line(float* v, int32_t n, int64_t stride, double strength, std::vector<double>& w,
                 std::vector<double>& t) {
  if (n < 2) return;
  w.resize(static_cast<size_t>(n));
  t.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) w[static_cast<size_t>(i)] = v[i * stride];
  for (int k = 0; k < selective_filter_half_order; ++k) {
    for (int32_t i = 0; i < n; ++i) {
      const double left = w[static_cast<size_t>(i > 0 ? i - 1 : 0)];
      const double right = w[static_cast<size_t>(i + 1 < n ? i + 1 : n - 1)];
      // -delta^2 / 4: symbol sin^2(theta / 2)
      t[static_cast<size_t>(i)] = (2 * w[static_cast<size_t>(i)] - left - right) / 4;
    }
    w.swap(t);
  }
  for (int32_t i = 0; i < n; ++i) v[i * stride] = static_cast<float>(v[i * stride] - strength * w[static_cast<size_t>(i)]);
}

using Matrix = std::array<std::array<std::complex<double>, 3>, 3>;

Matrix product(const Matrix& a, const Matrix& b, int n) {
  Matrix c{};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// Spectral radius as the limit of |M^N|^(1/N), N = 2^60, by squaring with
// the norm taken out at every squaring.
double spectral_radius(Matrix m, int n) {
  double log_norm = 0;  // log of the norm taken out so far, per unit power
  double power = 1;
  for (int s = 0; s < 60; ++s) {
    double norm = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) norm = std::max(norm, std::abs(m[i][j]));
    if (norm == 0) return 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) m[i][j] /= norm;
    log_norm += std::log(norm) / power;
    m = product(m, m, n);
    power *= 2;
  }
  double norm = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) norm = std::max(norm, std::abs(m[i][j]));
  return std::exp(log_norm + (norm > 0 ? std::log(norm) / power : 0));
}

}  // namespace

void selective_sheet_filter(int64_t e, int32_t NP1, int32_t NP2, std::span<float> c, double strength) {
  if (NP1 < 1 || NP2 < 1) return;
  // Each grid line is filtered by itself: the lines of a direction are
  // shared over the threads of an enclosing parallel region.
  static thread_local std::vector<double> w, t;
  float* base = c.data() + e;
#pragma omp for schedule(static)
  for (int32_t r = 0; r < NP2; ++r) filter_line(base + static_cast<int64_t>(r) * NP1, NP1, 1, strength, w, t);
#pragma omp for schedule(static)
  for (int32_t col = 0; col < NP1; ++col) filter_line(base + col, NP2, NP1, strength, w, t);
}

void filter_free_surface(const input::TavikInp& inp, RunState& run, FreeSurfaceField field) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  const int32_t parts = solver_dims.isym != 0 && run.ntot_asym == run.ntot ? 2 : 1;
  const double strength = selective_filter_strength(inp.TSTEP);
  const bool elevation = field == FreeSurfaceField::elevation;
  // Buffers kept from call to call (this thread's; the region's threads share them).
  static thread_local std::vector<float> c_kept, v_kept;
  c_kept.resize(static_cast<size_t>(run.ntot));
  v_kept.resize(c_kept.size());
  const std::span<float> c(c_kept), v(v_kept);
  // One region for both parts: the copies, the lines of each direction and
  // the panel values are shared over the loop threads, in this order.
  // Per part five loops, each ending at a barrier; together about 20 ns an
  // entry and part on one thread.
  constexpr double filter_entry_ns = 20.0;
#pragma omp parallel num_threads(platform::loop_team(parts * run.ntot, filter_entry_ns, 5 * parts))
  for (int32_t part = 0; part < parts; ++part) {
    rt::FArray<float, 2>& coef = elevation ? bvp::ZETA_COEF(part) : bvp::PHI_COEF(part);
    rt::FArray<float, 2>& value = elevation ? bvp::ZETA_HIST(part) : bvp::PHI_HIST(part);
    const int64_t lc = bvp::lev3(4), lv = elevation ? bvp::lev3(4) : 4;
#pragma omp for schedule(static)
    for (int64_t i = 1; i <= run.ntot; ++i) c[static_cast<size_t>(i - 1)] = coef(lc, i);
    int64_t o = 0;
    for (int32_t s = 1; s <= run.nsheet; ++s) {
      if (pa.KP(s) == 3) selective_sheet_filter(o, pa.NP1(s), pa.NP2(s), c, strength);
      o += pa.NP(s);
    }
    geometry::spline_panel_values_team(run.nsheet, pa.NP1, pa.NP2, pa.neighbour_stencil, pa.indom, c, v);
    o = 0;
    for (int32_t s = 1; s <= run.nsheet; ++s) {
      if (pa.KP(s) == 3) {
#pragma omp for schedule(static)
        for (int64_t i = o + 1; i <= o + pa.NP(s); ++i) {
          coef(lc, i) = c[static_cast<size_t>(i - 1)];
          value(lv, i) = v[static_cast<size_t>(i - 1)];
        }
      }
      o += pa.NP(s);
    }
  }
}

double patch_step_growth(const PatchStep& p, double theta_u, double theta_v) {
  using C = std::complex<double>;
  const C I(0, 1);
  // Values over coefficients, and the u-derivative, of the splines (per h).
  const double value = (0.75 + 0.25 * std::cos(theta_u)) * (0.75 + 0.25 * std::cos(theta_v));
  const C du = I * std::sin(theta_u) * (0.75 + 0.25 * std::cos(theta_v)) / p.h;
  const C a = p.dt * p.U * du / value;  // convection over one step
  const double k = std::hypot(theta_u, theta_v) / p.h;
  const double sigma = selective_filter_strength(p.dt);
  const double F = p.filtered ? selective_filter_gain(theta_u, sigma) * selective_filter_gain(theta_v, sigma) : 1.0;
  const double dt = p.dt;
  Matrix m{};
  if (p.ISCHEME == 1) {
    // zeta' = F ((1 + a) zeta + dt k phi); (1 - a) phi' = phi - dt zeta'; phi' filtered.
    const C z_z = F * (1.0 + a), z_p = F * dt * k;
    m[0][0] = z_z;
    m[0][1] = z_p;
    m[1][0] = F * (-dt * z_z) / (1.0 - a);
    m[1][1] = F * (1.0 - dt * z_p) / (1.0 - a);
    return spectral_radius(m, 2);
  }
  // State (zeta^n, zeta^(n-1), phi^n): zeta' = F (zeta^(n-1) + 2 dt (U d zeta^n
  // + k phi^n)); (1 - a/2) phi' = (1 + a/2) phi - dt (zeta^n + zeta') / 2.
  const C z_zn = F * 2.0 * a, z_zo = F, z_p = F * 2.0 * dt * k;
  m[0][0] = z_zn;
  m[0][1] = z_zo;
  m[0][2] = z_p;
  m[1][0] = 1.0;
  const C den = 1.0 - a / 2.0;
  m[2][0] = F * (-dt / 2 * (1.0 + z_zn)) / den;
  m[2][1] = F * (-dt / 2 * z_zo) / den;
  m[2][2] = F * ((1.0 + a / 2.0) - dt / 2 * z_p) / den;
  return spectral_radius(m, 3);
}

}  // namespace tavik::solve
