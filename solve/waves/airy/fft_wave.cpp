#include "solve/waves/airy/fft_wave.hpp"

#include <sleef.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "solve/waves/airy/fft_wave_grid.hpp"
#include "solve/waves/airy/fft_work.hpp"
#include "solve/waves/airy/fftw3_plans.hpp"
#include "solve/waves/wave_information.hpp"
#include "solve/waves/wave_number.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {
namespace {

constexpr float pi = 3.1415927f;
constexpr float two_pi = 6.2831855f;

[[noreturn]] void stop_allocation(int32_t unit) {
  (void)rt::write_list(unit, "ERROR: Can't Allocate required memory");
  (void)rt::write_list(unit, "       use iwave_model=3");
  support::error_stop();
}

size_t at(const FftWaveState& s, int32_t j, int32_t h) {
  return static_cast<size_t>(h - 1) * static_cast<size_t>(s.fft_nfreq) + static_cast<size_t>(j - 1);
}

// Runs the plan on the half spectrum and keeps the N + 1 samples, the last
// repeating the first.
void transform_into(FftWork& work, int32_t N, float* out) {
  execute_fft_work_into(work, out);
  out[N] = out[0];
}

// Bins 1..n of one quantity (cos p, sin p) into the half spectrum, the
// zero-frequency and Nyquist bins real; executes the run's plan.
void synthesize(FftWork& work, int32_t N, int32_t n, const float* c, const float* cosp,
                const float* sinp, float* out) {
  std::complex<float>* X = work.SOUt_fftw.data();
  const int32_t h = N / 2;
  X[0] = {2.0f * c[0], 0.0f};
  for (int32_t q = 1; q <= h - 1; ++q) X[q] = {c[q] * cosp[q], -c[q] * sinp[q]};
  if (h >= 1) X[h] = {c[n - 1], 0.0f};
  transform_into(work, N, out);
}

void set_point(FftWaveField& f, float x, float y, float z) {
  FftWaveState& s = f.state;
  FftWaveData& d = f.data;
  s.pt_x = x, s.pt_y = y, s.pt_z = z;
  const int32_t nf = s.fft_nfreq, nh = s.fft_nhead;
  for (int32_t h = 1; h <= nh; ++h) {
    const std::vector<int32_t>& bins = d.point.active[static_cast<size_t>(h - 1)];
    const size_t n = bins.size();
    for (size_t q = 0; q < n; ++q) {
      const int32_t j = bins[q];
      d.grid_proj(j, h) = x * d.grid_cosb(j, h) + y * d.grid_sinb(j, h);
      d.grid_psi(j, h) = d.grid_k(j) * d.grid_proj(j, h) + d.grid_delta(j, h);
      d.point.psi[q] = d.grid_psi(j, h);
    }
    // One sine-cosine pair per component, four at a time.
    for (size_t q = 0; q < n; q += 4) {
      float in[4] = {0, 0, 0, 0}, c[4], sn[4];
      const size_t m = std::min<size_t>(4, n - q);
      std::copy(d.point.psi.begin() + static_cast<std::ptrdiff_t>(q),
                d.point.psi.begin() + static_cast<std::ptrdiff_t>(q + m), in);
      const Sleef___m128_2 r = Sleef_sincosf4_u10(_mm_loadu_ps(in));
      _mm_storeu_ps(sn, r.x);
      _mm_storeu_ps(c, r.y);
      for (size_t l = 0; l < m; ++l) {
        d.point.cos_psi[at(s, bins[q + l], h)] = c[l];
        d.point.sin_psi[at(s, bins[q + l], h)] = sn[l];
      }
    }
  }
  // Depth functions only where a component is (bin 1 has no wave number).
  const float depth = input::solver_input_scalars.SEA_DEPTH;
  for (int32_t j = 1; j <= nf; ++j) {
    if (!d.point.used[static_cast<size_t>(j - 1)]) continue;
    d.point.Fc[j - 1] = d.point.Fs[j - 1] = 0.0f, d.point.Fp[j - 1] = 1.0f;
    const float k = d.grid_k(j);
    if (k <= 0) continue;
    const float e = std::exp(k * z);
    if (depth <= 0) {
      d.point.Fc[j - 1] = d.point.Fs[j - 1] = d.point.Fp[j - 1] = e;
    } else {
      const float b = std::exp(-k * (z + 2.0f * depth));
      const float e2 = std::exp(-2.0f * k * depth);
      d.point.Fc[j - 1] = (e + b) / (1.0f - e2);
      d.point.Fs[j - 1] = (e - b) / (1.0f - e2);
      d.point.Fp[j - 1] = (e + b) / (1.0f + e2);
    }
  }
}

float wave_z(float z) {
  return input::solver_input_scalars.WAVE_Z ? std::min(0.0f, z) : z;
}

// Phase shifts of the quantities, by exact quarter turns.
enum class Shift { none, minus_quarter, minus_half, plus_quarter };

// The amplitude of bin j, heading h for a quantity.
using AmplitudeOf = float (*)(const FftWaveData& d, int32_t j, int32_t h);

// One column's history into dst (N + 1 samples): the sum over heading
// columns of its synthesis. Nothing without a destination.
void build_column(FftWaveField& f, float* dst, AmplitudeOf amplitude, Shift shift,
                  bool from_bin_2) {
  if (dst == nullptr) return;
  const FftWaveState& s = f.state;
  FftWaveData& d = f.data;
  const int32_t N = s.fft_n;
  const int32_t half = N / 2;
  for (int32_t h = 1; h <= s.fft_nhead; ++h) {
    // Only the bins that carry a component enter the half spectrum.
    std::complex<float>* X = f.work.SOUt_fftw.data();
    std::fill(X, X + half + 1, std::complex<float>{0.0f, 0.0f});
    for (const int32_t j : d.point.active[static_cast<size_t>(h - 1)]) {
      if (from_bin_2 && j == 1) continue;
      const float a = amplitude(d, j, h);
      const float c = d.point.cos_psi[at(s, j, h)], sn = d.point.sin_psi[at(s, j, h)];
      float cp = c, sp = sn;
      switch (shift) {
        case Shift::none:
          break;
        case Shift::minus_quarter:
          cp = sn, sp = -c;
          break;
        case Shift::minus_half:
          cp = -c, sp = -sn;
          break;
        case Shift::plus_quarter:
          cp = -sn, sp = c;
          break;
      }
      // The zero-frequency and Nyquist bins are real: their phase is dropped.
      if (j == 1)
        X[0] = {2.0f * a, 0.0f};
      else if (j - 1 == half)
        X[half] = {a, 0.0f};
      else
        X[j - 1] = {a * cp, -a * sp};
    }
    if (h == 1) {
      transform_into(f.work, N, dst);
    } else {
      transform_into(f.work, N, d.point.series.data());
      for (int32_t i = 0; i <= N; ++i) dst[i] += d.point.series[static_cast<size_t>(i)];
    }
  }
}

float amp_eta(const FftWaveData& d, int32_t j, int32_t h) {
  return d.grid_amp(j, h);
}
float amp_u(const FftWaveData& d, int32_t j, int32_t h) {
  return d.grid_amp(j, h) * d.grid_omega(j) * d.point.Fc[j - 1] * d.grid_cosb(j, h);
}
float amp_v(const FftWaveData& d, int32_t j, int32_t h) {
  return d.grid_amp(j, h) * d.grid_omega(j) * d.point.Fc[j - 1] * d.grid_sinb(j, h);
}
float amp_w(const FftWaveData& d, int32_t j, int32_t h) {
  return d.grid_amp(j, h) * d.grid_omega(j) * d.point.Fs[j - 1];
}
float amp_ut(const FftWaveData& d, int32_t j, int32_t h) {
  const float w = d.grid_omega(j);
  return d.grid_amp(j, h) * (w * w) * d.point.Fc[j - 1] * d.grid_cosb(j, h);
}
float amp_vt(const FftWaveData& d, int32_t j, int32_t h) {
  const float w = d.grid_omega(j);
  return d.grid_amp(j, h) * (w * w) * d.point.Fc[j - 1] * d.grid_sinb(j, h);
}
float amp_wt(const FftWaveData& d, int32_t j, int32_t h) {
  const float w = d.grid_omega(j);
  return d.grid_amp(j, h) * (w * w) * d.point.Fs[j - 1];
}
float amp_phi(const FftWaveData& d, int32_t j, int32_t h) {
  return d.grid_amp(j, h) * d.point.Fp[j - 1] / d.grid_omega(j);
}
float amp_dphidt(const FftWaveData& d, int32_t j, int32_t h) {
  return d.grid_amp(j, h) * d.point.Fp[j - 1];
}
float amp_etax(const FftWaveData& d, int32_t j, int32_t h) {
  return d.grid_amp(j, h) * d.grid_k(j) * d.grid_cosb(j, h);
}
float amp_etay(const FftWaveData& d, int32_t j, int32_t h) {
  return d.grid_amp(j, h) * d.grid_k(j) * d.grid_sinb(j, h);
}

void elevation_column(FftWaveField& f, const FftColumns& to) {
  build_column(f, to[col_eta], amp_eta, Shift::none, false);
}
void velocity_columns(FftWaveField& f, const FftColumns& to) {
  build_column(f, to[col_u], amp_u, Shift::none, true);
  build_column(f, to[col_v], amp_v, Shift::none, true);
  build_column(f, to[col_w], amp_w, Shift::minus_quarter, true);
}
void accel_columns(FftWaveField& f, const FftColumns& to) {
  build_column(f, to[col_ut], amp_ut, Shift::minus_quarter, true);
  build_column(f, to[col_vt], amp_vt, Shift::minus_quarter, true);
  build_column(f, to[col_wt], amp_wt, Shift::minus_half, true);
}
void dphidt_column(FftWaveField& f, const FftColumns& to) {
  build_column(f, to[col_dphidt], amp_dphidt, Shift::minus_half, false);
}
void slope_columns(FftWaveField& f, const FftColumns& to) {
  build_column(f, to[col_etax], amp_etax, Shift::plus_quarter, false);
  build_column(f, to[col_etay], amp_etay, Shift::plus_quarter, false);
}

// The columns of point_series.
FftColumns table(FftWaveField& f) {
  FftColumns to{};
  for (int32_t c = 1; c <= 11; ++c) to[static_cast<size_t>(c)] = &f.data.point_series(1, c);
  return to;
}

// Linear interpolation between samples k-1 and k of a kept series, ramped.
float interpolate(const FftWaveState& s, float lo, float hi) {
  const float v = std::fabs(hi - lo) < 1.0e-6f ? lo : lo + s.step_frac * (hi - lo);
  return v * s.ramp_factor;
}

template <class A>
float at_step(const FftWaveState& s, const A& series, int32_t i) {
  const int32_t k = s.step_k;
  return interpolate(s, series(i, k - 1), series(i, k));
}
template <class A>
float at_step(const FftWaveState& s, const A& series, int32_t c, int32_t i) {
  const int32_t k = s.step_k;
  return interpolate(s, series(c, i, k - 1), series(c, i, k));
}

}  // namespace

void fft_wave_grid_setup(FftWaveField& f, int32_t unit, float GRAV, float ALENGTH, int32_t MODE,
                         int64_t expected_transforms) {
  const MODWAVEFFT& m = f.store;
  FftWaveState& s = f.state;
  FftWaveData& d = f.data;
  int32_t status = 0;
  alloc_fft_work(f.work, m.NUM_SIM, status, expected_transforms);

  s.fft_tcut = 2.0f * m.TIMESTEP;
  s.fft_fnyq = 1.0f / s.fft_tcut;
  s.fft_omega_nyq = two_pi * s.fft_fnyq;
  s.fft_log2n = m.num_sim_log2;
  s.fft_n = m.num_sim_log2 > 31 ? 0 : m.NUM_SIM;
  s.fft_nhalf = s.fft_n / 2;
  s.fft_nfreq = s.fft_nhalf + 1;
  s.fft_nsamp = s.fft_n + 1;
  s.fft_domega = s.fft_omega_nyq / static_cast<float>(s.fft_nhalf);
  s.fft_dt = m.TIMESTEP * std::sqrt(GRAV / ALENGTH);
  const int32_t nf = s.fft_nfreq, nh = s.fft_nhead, ns = s.fft_nsamp;
  try {
    d.grid_time.allocate(ns);
    for (auto* a :
         {&d.grid_delta, &d.grid_psi, &d.grid_amp, &d.grid_beta, &d.grid_cosb, &d.grid_sinb})
      a->allocate(nf, nh);
    d.grid_omega.allocate(nf);
    d.grid_omega_e.allocate(nf, nh);
    d.grid_k.allocate(nf);
    d.grid_proj.allocate(nf, nh);
    d.point_series.allocate(ns, 11);
    const size_t cells = static_cast<size_t>(nf) * static_cast<size_t>(nh);
    d.point.cos_psi.assign(cells, 0.0f);
    d.point.sin_psi.assign(cells, 0.0f);
    for (auto* v :
         {&d.point.Fc, &d.point.Fs, &d.point.Fp, &d.point.amp, &d.point.cosp, &d.point.sinp})
      v->assign(static_cast<size_t>(nf), 0.0f);
    d.point.series.assign(static_cast<size_t>(ns), 0.0f);
    d.point.psi.assign(static_cast<size_t>(nf), 0.0f);
  } catch (const std::bad_alloc&) {
    stop_allocation(unit);
  }
  d.grid_k.fill(0.0f);
  d.grid_amp.fill(0.0f);
  d.point_series.fill(0.0f);
  // The readers deliver the forced rotation angles in radians already.
  const bool angles = MODE >= 4 && MODE <= 6;
  for (int32_t h = 1; h <= nh; ++h)
    for (int32_t j = 1; j <= nf; ++j) {
      d.grid_amp(j, h) = angles ? m.amp_grid(j, h) : m.amp_grid(j, h) / ALENGTH;
      d.grid_delta(j, h) = m.delta_grid(j, h);
      d.grid_beta(j, h) = m.beta_grid(j, h);
      d.grid_cosb(j, h) = std::cos(d.grid_beta(j, h));
      d.grid_sinb(j, h) = std::sin(d.grid_beta(j, h));
    }
  d.point.active.assign(static_cast<size_t>(std::max(nh, 0)), {});
  d.point.used.assign(static_cast<size_t>(nf), 0);
  for (int32_t h = 1; h <= nh; ++h)
    for (int32_t j = 1; j <= nf; ++j)
      if (d.grid_amp(j, h) != 0) {
        d.point.active[static_cast<size_t>(h - 1)].push_back(j);
        d.point.used[static_cast<size_t>(j - 1)] = 1;
      }
  const float depth = input::solver_input_scalars.SEA_DEPTH;
  d.grid_omega(1) = 0.0f;
  for (int32_t j = 2; j <= nf; ++j) {
    d.grid_omega(j) = d.grid_omega(j - 1) + s.fft_domega;
    float k = 0;
    if (depth > 0) {
      int32_t iterations = 0;
      wave_number_sp(d.grid_omega(j), k, GRAV, depth * ALENGTH, 1.0e-5f, iterations);
    } else {
      k = d.grid_omega(j) * d.grid_omega(j) / GRAV;
    }
    d.grid_k(j) = k * ALENGTH;
  }
  const float to_solver = std::sqrt(ALENGTH / GRAV);
  for (int32_t j = 1; j <= nf; ++j) d.grid_omega(j) *= to_solver;
  for (int32_t h = 1; h <= nh; ++h)
    for (int32_t j = 1; j <= nf; ++j)
      d.grid_omega_e(j, h) =
          d.grid_omega(j) - s.fft_speed * d.grid_k(j) * std::cos(m.beta_grid(j, h));
  for (int32_t i = 1; i <= ns; ++i) d.grid_time(i) = static_cast<float>(i - 1) * s.fft_dt;

  write_wave_information_header(unit);
  int32_t row = 0;
  for (int32_t j = 2; j <= nf; ++j)
    for (int32_t h = 1; h <= nh; ++h) {
      if (!(d.grid_amp(j, h) > 0)) continue;
      WaveInformationRow r;
      r.number = ++row;
      r.period = two_pi / d.grid_omega(j) * to_solver;
      r.height = 4.0f * d.grid_amp(j, h) * ALENGTH;
      r.length = two_pi / d.grid_k(j) * ALENGTH;
      r.speed = std::sqrt(GRAV * ALENGTH) * s.fft_speed;
      r.encounter = std::sqrt(GRAV / ALENGTH) * d.grid_omega_e(j, h);
      r.heading = d.grid_beta(j, h) * 180.0f / pi;
      r.phase = d.grid_delta(j, h) * 180.0f / pi;
      r.depth = depth * ALENGTH;
      write_wave_information_row(unit, r);
    }
}

void fft_wave_point_phases(FftWaveField& f, const float point[3]) {
  set_point(f, point[0], point[1], wave_z(point[2]));
}

void fft_wave_point_series(FftWaveField& f) {
  elevation_column(f, table(f));
}

void fft_wave_fs_series(FftWaveField& f, float x, float y) {
  set_point(f, x, y, 0.0f);
  const FftColumns to = table(f);
  elevation_column(f, to);
  velocity_columns(f, to);
  slope_columns(f, to);
}

void fft_wave_body_series(FftWaveField& f, const float point[3]) {
  fft_wave_point_phases(f, point);
  const FftColumns to = table(f);
  dphidt_column(f, to);
  velocity_columns(f, to);
}

void fft_wave_pt_series(FftWaveField& f, const float point[3]) {
  fft_wave_point_phases(f, point);
  const FftColumns to = table(f);
  dphidt_column(f, to);
  velocity_columns(f, to);
  elevation_column(f, to);
}

void fft_wave_entry_series(FftWaveField& f, int32_t kind_of_sheet, const float point[3],
                           const FftColumns& to) {
  if (kind_of_sheet == 3) {
    set_point(f, point[0], point[1], 0.0f);
    elevation_column(f, to);
    velocity_columns(f, to);
    slope_columns(f, to);
    return;
  }
  fft_wave_point_phases(f, point);
  dphidt_column(f, to);
  velocity_columns(f, to);
  if (kind_of_sheet != 2) elevation_column(f, to);
}

void fft_wave_check_fs_series(FftWaveField& f, float x, float y) {
  fft_wave_fs_series(f, x, y);
  const FftColumns to = table(f);
  accel_columns(f, to);
  dphidt_column(f, to);
}

void fft_wave_check_pt_series(FftWaveField& f, float x, float y, float z) {
  const float p[3] = {x, y, z};
  fft_wave_point_phases(f, p);
  const FftColumns to = table(f);
  elevation_column(f, to);
  velocity_columns(f, to);
  accel_columns(f, to);
  dphidt_column(f, to);
}

void fft_wave_potential_series(FftWaveField& f) {
  build_column(f, table(f)[col_phi], amp_phi, Shift::minus_quarter, true);
}

void fft_wave_synthesis(FftWork& work, int32_t N, int32_t n, const float* c, const float* p,
                        float* out) {
  std::vector<float> cosp(static_cast<size_t>(n)), sinp(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    const bool real_bin = j == 0 || j == n - 1;
    cosp[static_cast<size_t>(j)] = real_bin ? 1.0f : std::cos(p[j]);
    sinp[static_cast<size_t>(j)] = real_bin ? 0.0f : std::sin(p[j]);
  }
  synthesize(work, N, n, c, cosp.data(), sinp.data(), out);
}

namespace {

// The sample pair (k - 1, k) around t and the fraction between them; the
// series repeats with the grid period N dt. k = 0 without a grid.
void sample_interval(const FftWaveField& field, float t, int32_t& k, float& frac) {
  const FftWaveState& s = field.state;
  const FftWaveData& d = field.data;
  const int32_t N = s.fft_n;
  if (N < 1 || !d.grid_time.allocated()) {
    k = 0, frac = 0;
    return;
  }
  if (!std::isfinite(t)) {
    // No sample pair for a time that is not a number: the values become NaN.
    k = 2, frac = std::nanf("");
    return;
  }
  const float period = d.grid_time(N + 1);
  float tm = std::fmod(t, period);
  if (tm < 0) tm += period;
  if (!(tm < period)) tm = 0;
  int32_t i = static_cast<int32_t>(std::floor(tm / s.fft_dt)) + 1;
  i = std::clamp(i, 1, N);
  while (i > 1 && tm < d.grid_time(i)) --i;
  while (i < N && tm >= d.grid_time(i + 1)) ++i;
  k = i + 1;
  frac = (tm - d.grid_time(i)) / s.fft_dt;
}

// Sample i (1-based) of the elevation history at (x, y), summed directly over
// the grid's components exactly as the inverse transform sums them: bin 1
// gives 2a, the Nyquist bin a (-1)^(i-1), every other bin 2a cos(w t_i - psi).
double elevation_sample(const FftWaveField& f, double x, double y, int32_t i) {
  const FftWaveState& s = f.state;
  const FftWaveData& d = f.data;
  const int64_t N = s.fft_n, half = N / 2;
  double sum = 0;
  for (int32_t h = 1; h <= s.fft_nhead; ++h)
    for (const int32_t j : d.point.active[static_cast<size_t>(h - 1)]) {
      const double a = d.grid_amp(j, h);
      if (j == 1) {
        sum += 2 * a;
      } else if (j - 1 == half) {
        sum += (i - 1) % 2 == 0 ? a : -a;
      } else {
        const float proj =
            static_cast<float>(x) * d.grid_cosb(j, h) + static_cast<float>(y) * d.grid_sinb(j, h);
        const float psi = d.grid_k(j) * proj + d.grid_delta(j, h);
        const double wt = 6.283185307179586 *
                          static_cast<double>((static_cast<int64_t>(j - 1) * (i - 1)) % N) /
                          static_cast<double>(N);
        sum += 2 * a * std::cos(wt - static_cast<double>(psi));
      }
    }
  return sum;
}

}  // namespace

void inc_update_fft(FftWaveField& f, float t) {
  FftWaveState& s = f.state;
  s.t_now = t;
  sample_interval(f, t, s.step_k, s.step_frac);
}

float inc_elevation_fft(const FftWaveField& f, const float point[3], float t) {
  int32_t k = 0;
  float frac = 0;
  sample_interval(f, t, k, frac);
  if (k < 2) return 0.0f;
  const float lo = static_cast<float>(elevation_sample(f, point[0], point[1], k - 1));
  const float hi = static_cast<float>(elevation_sample(f, point[0], point[1], k));
  const float v = std::fabs(hi - lo) < 1.0e-6f ? lo : lo + frac * (hi - lo);
  return v * f.state.ramp_factor;
}

void inc_ramp_fft(FftWaveField& f, int32_t ramp_switch, float t, float ramp_duration) {
  FftWaveState& s = f.state;
  s.ramp_factor = ramp_switch == 1 && t < ramp_duration
                      ? (1.0f - std::cos(pi * t / ramp_duration)) * 0.5f
                      : 1.0f;
}

void inc_ramp_off_fft(FftWaveField& f) {
  f.state.ramp_factor = 1.0f;
}

int32_t inc_prelim_fft() {
  return 0;
}

bool inc_present_fft(const FftWaveField& f) {
  return f.state.fft_nfreq > 0;
}

float inc_elevation_pan_fft(const FftWaveField& f, int32_t i) {
  return at_step(f.state, f.series.elev_series, i);
}

void inc_elev_grad_pan_fft(const FftWaveField& f, int32_t i, float& eta, float grad[2],
                           float vel[3]) {
  const FftWaveSeries& w = f.series;
  eta = at_step(f.state, w.elev_series, i);
  for (int32_t c = 1; c <= 2; ++c) grad[c - 1] = at_step(f.state, w.grad_series, c, i);
  for (int32_t c = 1; c <= 3; ++c) vel[c - 1] = at_step(f.state, w.vel_series, c, i);
}

void inc_dphidt_velocity_pan_fft(const FftWaveField& f, int32_t i, float& dphidt, float vel[3]) {
  const FftWaveSeries& w = f.series;
  dphidt = at_step(f.state, w.dphidt_series, i);
  for (int32_t c = 1; c <= 3; ++c) vel[c - 1] = at_step(f.state, w.vel_series, c, i);
}

float inc_elevation_ref_fft(const FftWaveField& f) {
  const int32_t k = f.state.step_k;
  const auto& s = f.series.ref_elev_series;
  return interpolate(f.state, s(k - 1), s(k));
}

float inc_elevation_outpt_fft(const FftWaveField& f, int32_t i) {
  return at_step(f.state, f.series.outpt_elev_series, i);
}

float inc_elevation_outpt2_fft(const FftWaveField& f, int32_t i) {
  return inc_elevation_outpt_fft(f, i);
}

void inc_elev_kin_pan_fft(const FftWaveField& f, int32_t i, float& eta, float acc[3], float vel[3],
                          float& dphidt) {
  const FftWaveSeries& w = f.series;
  eta = at_step(f.state, w.elev_series, i);
  for (int32_t c = 1; c <= 3; ++c) acc[c - 1] = at_step(f.state, w.acc_series, c, i);
  for (int32_t c = 1; c <= 3; ++c) vel[c - 1] = at_step(f.state, w.vel_series, c, i);
  dphidt = at_step(f.state, w.dphidt_series, i);
}

void inc_elev_kin_grad_pan_fft(const FftWaveField& f, int32_t i, float& eta, float acc[3],
                               float vel[3], float& dphidt, float grad[2]) {
  inc_elev_kin_pan_fft(f, i, eta, acc, vel, dphidt);
  for (int32_t c = 1; c <= 2; ++c) grad[c - 1] = at_step(f.state, f.series.grad_series, c, i);
}

float inc_dphidt_pan_fft(const FftWaveField& f, int32_t i) {
  return at_step(f.state, f.series.dphidt_series, i);
}

void inc_velocity_pan_fft(const FftWaveField& f, int32_t i, float vel[3]) {
  for (int32_t c = 1; c <= 3; ++c) vel[c - 1] = at_step(f.state, f.series.vel_series, c, i);
}

void inc_acceleration_pan_fft(const FftWaveField& f, int32_t i, float acc[3]) {
  for (int32_t c = 1; c <= 3; ++c) acc[c - 1] = at_step(f.state, f.series.acc_series, c, i);
}

void alloc_fft_wave_series(FftWaveField& f, int32_t unit, int32_t nrow_pan, int32_t n_outrow,
                           int32_t n_outpt) {
  FftWaveSeries& w = f.series;
  const int32_t ns = f.state.fft_nsamp;
  const int32_t np = std::max(nrow_pan, 0), nall = std::max(nrow_pan + n_outrow, 0),
                no = std::max(n_outpt, 0);
  const double floats = static_cast<double>(ns) * (3.0 * np + 4.0 * nall + 1.0 + no);
  (void)rt::write_list(unit, "FFT wave: the plan was made by " +
                                 std::string(f.work.measured ? "measuring" : "estimating") +
                                 " in " + rt::format("(F0.3)", f.work.planning_seconds) + " s");
  (void)rt::write_list(
      unit, "FFT wave: kept series of " + std::to_string(ns) + " samples for " +
                std::to_string(nall) + " entries and " + std::to_string(no) +
                " output points: " + rt::format("(F0.1)", floats * 4.0 / 1048576.0) + " MB (" +
                std::to_string(static_cast<int64_t>(nall > 0 ? floats * 4.0 / nall : 0.0)) +
                " bytes per entry)");
  try {
    w.elev_series.allocate(np, ns);
    w.grad_series.allocate(2, np, ns);
    w.dphidt_series.allocate(nall, ns);
    w.vel_series.allocate(3, nall, ns);
    w.ref_elev_series.allocate(ns);
    w.outpt_elev_series.allocate(no, ns);
  } catch (const std::bad_alloc&) {
    (void)rt::write_list(unit, "ERROR: Error detected in GET_WAVES:");
    (void)rt::write_list(unit, "Can't Allocate required memory for the kept FFT wave series of " +
                                   rt::format("(F0.1)", floats * 4.0 / 1048576.0) + " MB");
    (void)rt::write_list(unit, "       use iwave_model=3");
    support::error_stop();
  }
  for (auto* a : {&w.elev_series, &w.dphidt_series}) prefer_huge_pages(a->data(), a->size());
  for (auto* a : {&w.grad_series, &w.vel_series}) prefer_huge_pages(a->data(), a->size());
  w.elev_series.fill(0.0f), w.grad_series.fill(0.0f), w.dphidt_series.fill(0.0f);
  w.vel_series.fill(0.0f), w.ref_elev_series.fill(0.0f), w.outpt_elev_series.fill(0.0f);
}

}  // namespace tavik::waves
