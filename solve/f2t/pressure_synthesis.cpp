// Diffraction and radiation pressure histories of the frequency-to-time run:
// the transfer functions PD and PR interpolated at the frequencies of the
// sea (and its headings) or of the prescribed motions, multiplied into their
// amplitudes and turned into histories by inverse FFT; the component drivers
// that put them on the motion steps, add them into the total pressure and
// write their force files.

#include <atomic>
#include <cmath>
#include <new>
#include <span>
#include <vector>

#include "input/numerical_utils.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/list_directed.hpp"
#include "solve/f2t/f2t_motions.hpp"
#include "solve/f2t/f2t_pressure_import.hpp"
#include "solve/f2t/f2t_pressures.hpp"
#include "solve/f2t/f2t_state.hpp"
#include "solve/f2t/f2t_waves.hpp"
#include "solve/waves/fftw3_plans.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::f2t {

namespace {

[[noreturn]] void memory_stop(int32_t out, const char* routine) {
  (void)rt::write_list(out, "");
  (void)rt::write_list(out, std::string("ERROR: Detected in ") + routine + ".");
  (void)rt::write_list(out, "       Can't Allocate required memory");
  (void)rt::write_list(out, "");
  support::error_stop();
}

template <class F>
void allocate_or_stop(int32_t out, const char* line, F&& allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    stop_lines(out, {line});
  }
}

}  // namespace

void add_and_write(const rt::FArray<float, 2>& component, int32_t which, int32_t unit) {
  MODF2T& m = modf2t;
  if (input::f2t_options.F2T_PRES(which) == 1 && m.ptot.allocated() &&
      m.ptot.size() == component.size())
    for (size_t i = 0; i < component.size(); ++i) m.ptot.data()[i] += component.data()[i];
  if (unit == 0) return;
  for (int32_t s = 1; s <= m.nmot; ++s) {
    const std::array<double, 6> f = panel_force_sum(component, s);
    write_hs_force(unit, m.tmot(s), f.data());
  }
}

void match_f2t_headings(int32_t out) {
  IWAVE_F2T& w = f2t_wave_set;
  const PressureRaoData& d = pressure_rao_data;
  const int32_t nf = w.f2t_nfreq, nh = w.f2t_nheading;
  w.f2t_rao_heading.allocate(nf, nh);
  for (int32_t h = 1; h <= nh; ++h)
    for (int32_t j = 1; j <= nf; ++j) {
      float f = w.f2t_heading(j, h) * 180.0f / 3.1415927f;
      if (f < 0) f += 360.0f;
      if (f > 360.0f) f -= 360.0f;
      float v = f;
      for (int32_t o = 1; o <= d.rao_nhead; ++o)
        if (std::fabs(f - d.rao_headings(o)) <= 0.01f) {
          v = d.rao_headings(o);
          break;
        }
      if (std::fabs(v - 360.0f) < 0.01f) {
        bool found = false;
        for (int32_t o = 1; o <= d.rao_nhead; ++o) {
          const float t = d.rao_headings(o);
          if (std::fabs(t - 360.0f) <= 0.01f) {
            v = t, found = true;
            break;
          }
          if (std::fabs(t) <= 0.01f && !found) v = t, found = true;
        }
        if (!found)
          stop_lines(out, {"360 deg from coupled analysis is not able to be matched to 0 or 360 "
                           "from ulvor input"});
      }
      w.f2t_rao_heading(j, h) = v;
    }
}

void panel_DiffPres_F2T_compute(int32_t out, int32_t npanel, const rt::FArray<cfloat, 3>& PD) {
  IWAVE_F2T& w = f2t_wave_set;
  const PressureRaoData& d = pressure_rao_data;
  (void)rt::write_list(out, "The diffraction pressure computation is started.");
  (void)rt::write_list(out, "A large 2D array needs to be allocated. ");
  const int32_t nf = w.f2t_nfreq, ns = w.f2t_nsample, nh = w.f2t_nheading;
  try {
    w.f2t_diff_pressure.resize_fill(0.0f, ns, npanel);
  } catch (const std::bad_alloc&) {
    memory_stop(out, "panel_DiffPres_F2T_compute");
  }
  w.f2t_local_phase = w.f2t_phase;
  match_f2t_headings(out);
  if (d.rao_nfreq < 1 || d.rao_nhead < 1 || nh < 1) return;
  const std::span<const float> freqs(d.rao_frequencies.data(), static_cast<size_t>(d.rao_nfreq));
  const std::span<const float> heads(d.rao_headings.data(), static_cast<size_t>(d.rao_nhead));
  const float fmin = freqs.front(), fmax = freqs.back(), bmin = heads.front(), bmax = heads.back();
  rt::FArray<cfloat, 2> section(d.rao_nfreq, d.rao_nhead);
  int32_t hint[2] = {0, 0};
  for (int32_t p = 1; p <= npanel; ++p) {
    for (int32_t h = 1; h <= d.rao_nhead; ++h)
      for (int32_t f = 1; f <= d.rao_nfreq; ++f) section(f, h) = PD(p, f, h);
    for (int32_t i = 1; i <= ns; ++i) w.f2t_sum_table(i, 12) = 0;
    for (int32_t h = 1; h <= nh; ++h) {
      for (int32_t j = 1; j <= nf; ++j) {
        w.f2t_phase_work(j, h) = w.f2t_local_phase(j, h);
        w.f2t_phase_col(j) = w.f2t_phase_work(j, h);
        w.f2t_amp_col(j) = 0;
      }
      for (int32_t j = 1; j <= nf; ++j) {
        const float beta = w.f2t_rao_heading(j, h), omega = w.f2t_omega(j);
        if (!(beta >= bmin && beta <= bmax && omega >= fmin && omega <= fmax)) continue;
        if (w.f2t_amplitude(j, h) == 0) continue;  // no wave in this bin
        const float point[2] = {omega, beta};
        cfloat P(0, 0);
        input::interpolate_dataset_2d(out, point, section, freqs, heads, hint, P);
        const double re = P.real(), im = P.imag();
        const double mod = std::sqrt(re * re + im * im);
        const float arg = mod < 1.0e-10 ? 0.0f : std::atan2(P.imag(), P.real());
        w.f2t_phase_col(j) = arg + w.f2t_phase_work(j, h);
        w.f2t_amp_col(j) = static_cast<float>(mod) * w.f2t_amplitude(j, h);
      }
      synthesize_f2t_series(w.f2t_log2n, w.f2t_nfft, w.f2t_domega, nf, w.f2t_amp_col.data(),
                            w.f2t_phase_col.data());
      for (int32_t i = 1; i <= ns; ++i)
        w.f2t_sum_table(i, 12) = h == 1 ? w.f2t_series(i) : w.f2t_sum_table(i, 12) + w.f2t_series(i);
    }
    for (int32_t i = 1; i <= ns; ++i) w.f2t_diff_pressure(i, p) = w.f2t_sum_table(i, 12);
  }
}

void resample_diff_pressure(int32_t, int32_t npanel, int32_t ntime, const rt::FArray<float, 1>& t,
                            rt::FArray<float, 2>& result) {
  IWAVE_F2T& w = f2t_wave_set;
  // Without a sea on its grid there is no diffraction pressure.
  if (w.f2t_nfft < 1 || w.f2t_diff_pressure.extent(1) < w.f2t_nfft + 1) ntime = 0;
  for (int32_t i = 1; i <= ntime; ++i) {
    // The sea repeats with the grid's period: a step time outside its span
    // is taken at its place within the period.
    const float frac = set_f2t_time(t(i));
    const int32_t m = std::max(w.f2t_t_index, 2);
    for (int32_t k = 1; k <= npanel; ++k) {
      const float a = w.f2t_diff_pressure(m - 1, k), b = w.f2t_diff_pressure(m, k);
      result(k, i) = std::fabs(b - a) < 1e-6f ? a : a + (b - a) * frac;
    }
  }
  w.f2t_diff_pressure.deallocate();
}

void diff_pressure_f2t(int32_t out) {
  MODF2T& m = modf2t;
  rt::FArray<float, 2> diffraction;
  allocate_or_stop(out, "ERROR: Allocation of diffracted pressure failed",
                   [&] { diffraction.resize_fill(0.0f, m.npantot, m.nmot); });
  panel_DiffPres_F2T_compute(out, m.npantot, m.PD);
  resample_diff_pressure(out, m.npantot, m.nmot, m.tmot, diffraction);
  add_and_write(diffraction, 2, m.iu_diff_frc);
  m.PD.deallocate();
}

void panel_RadiPres_F2T_compute(int32_t out, int32_t npanel, int32_t nfreq_mot, int32_t ntime,
                                const rt::FArray<float, 1>& freq_mot,
                                const rt::FArray<cfloat, 2>& motion_rao,
                                const rt::FArray<cfloat, 3>& PR, rt::FArray<float, 2>& result) {
  const PressureRaoData& d = pressure_rao_data;
  const int32_t nt = d.rao_nfreq, nbins = ntime / 2 + 1;
  const std::span<const float> grid(d.rao_frequencies.data(), static_cast<size_t>(std::max(nt, 0)));
  // The motions' plan of length ntime executes on each thread's own arrays.
  const bool shared_plan = waves::fftw3_plans.nx == ntime && waves::fftw3_plans.plan_bwd != nullptr;
  std::atomic<bool> no_memory{false};
#pragma omp parallel if (shared_plan && npanel > 1)
  {
    // Per thread: the transfer table (zero where no panel writes it), the
    // spectrum, the signal and one panel's PR values of one mode.
    std::vector<waves::cdouble> transfer;
    waves::WorkArray<waves::cdouble> spectrum;
    waves::WorkArray<double> signal;
    std::vector<cfloat> gathered;
    bool ready = true;
    try {
      transfer.assign(static_cast<size_t>(nfreq_mot) * 6, waves::cdouble(0, 0));
      spectrum.assign(static_cast<size_t>(nbins), waves::cdouble(0, 0));
      signal.assign(static_cast<size_t>(ntime), 0.0);
      gathered.assign(grid.size(), cfloat(0, 0));
    } catch (const std::bad_alloc&) {
      no_memory = true;
      ready = false;
    }
    auto T = [&](int32_t i, int32_t mode) -> waves::cdouble& {
      return transfer[static_cast<size_t>((mode - 1) * nfreq_mot + (i - 1))];
    };
#pragma omp for schedule(static)
    for (int32_t p = 1; p <= npanel; ++p) {
      if (!ready || no_memory) continue;
      if (nt >= 1) {
        // A mode's table values gathered once; the ascending sweep keeps its
        // interval hint from one frequency to the next.
        const float fmin = grid.front(), fmax = grid.back() + 0.01f;
        for (int32_t mode = 1; mode <= 6; ++mode) {
          for (int32_t f = 1; f <= nt; ++f) gathered[static_cast<size_t>(f - 1)] = PR(p, mode, f);
          int32_t hint = 1;
          for (int32_t i = 1; i <= nfreq_mot; ++i) {
            const float w = freq_mot(i);
            if (w < fmin) continue;
            if (w > fmax) break;
            cfloat v(0, 0);
            input::interpolate_complex_1d(v, w, grid, gathered, hint, 1);
            T(i, mode) = waves::cdouble(v);
          }
        }
      }
      for (int32_t k = 1; k <= nbins; ++k) {
        waves::cdouble sum(0, 0);
        if (k <= nfreq_mot)
          for (int32_t mode = 1; mode <= 6; ++mode)
            sum += waves::cdouble(motion_rao(k, mode)) * T(k, mode);
        spectrum[static_cast<size_t>(k - 1)] = sum;
      }
      if (shared_plan)
        waves::fftw3_backward_new_array(spectrum, signal);
      else
        waves::fftw3_backward_once(signal, ntime, spectrum);
      for (int32_t s = 1; s <= ntime; ++s)
        result(p, s) = static_cast<float>(signal[static_cast<size_t>(s - 1)]);
    }
  }
  if (no_memory) memory_stop(out, "panel_RadiPres_F2T_compute");
}

void radi_pressure_f2t(int32_t out) {
  MODF2T& m = modf2t;
  rt::FArray<float, 2> radiation;
  allocate_or_stop(out, "ERROR: Allocation of radiated pressure failed",
                   [&] { radiation.resize_fill(0.0f, m.npantot, m.nmot); });
  if (m.nmot >= 2)
    panel_RadiPres_F2T_compute(out, m.npantot, m.nfreq_mot, m.nmot, m.freq_mot, m.xmot_rao, m.PR,
                               radiation);
  add_and_write(radiation, 3, m.iu_radi_frc);
  m.PR.deallocate();
}

}  // namespace tavik::f2t
