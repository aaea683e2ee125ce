// The model objects of the linear families: the component waves (kind 1),
// the constant-frequency wave (2), the Airy model (3) and its FFT-synthesised
// form (10).

#include <algorithm>
#include <span>
#include <vector>

#include "solve/waves/airy/airy_wave.hpp"
#include "solve/waves/airy/component_waves.hpp"
#include "solve/waves/airy/constant_frequency_wave.hpp"
#include "solve/waves/airy/fft_wave.hpp"
#include "solve/waves/wave_family.hpp"

namespace tavik::waves {
namespace {

// Kind 1 at entry p, at its own position, into row p.
void evaluate_entry_incpl(const INCPL_WAVE_DATA& d, const PanelWaveInputs& in,
                          int32_t kind_of_sheet, int32_t p, solve::IWAVE_REC& rec) {
  const float* x = &(*in.position)(1, p);
  if (kind_of_sheet == 2)
    inc_dphidt_velocity_incpl(d, x, in.t, rec.row_dphidt(p), &rec.row_vel(1, p));
  else
    inc_fs_velocity_incpl(d, x[0], x[1], in.t, rec.pan_eta(p), &rec.row_vel(1, p));
}

// Kind 1: the sheet loops, the elevation gradient of the modelled half and
// the list loop of the body-nonlinear mode.
void incpl_at_panels(const INCPL_WAVE_DATA& d, const PanelWaveInputs& in, solve::IWAVE_REC& rec) {
  const bool mirror = in.isym == 1;
  const int32_t threads = in.threads;
  int32_t offset = 0;
  for (int32_t s = 1; s <= in.nsheet; ++s) {
    const int32_t kind_of_sheet = (*in.KP)(s);
    const int32_t count = (*in.NP)(s);
    if (!(kind_of_sheet == 2 && in.ILIN > 0)) {
#pragma omp parallel for schedule(static) num_threads(threads) if (threads >= 2)
      for (int32_t j = 1; j <= count; ++j) {
        const int32_t p = offset + j;
        if ((*in.indom)(p) == 0) continue;
        evaluate_entry_incpl(d, in, kind_of_sheet, p, rec);
        if (mirror) evaluate_entry_incpl(d, in, kind_of_sheet, p + in.ntot, rec);
      }
    }
    offset += count;
  }

  if (in.IFSCOND > 0 || in.ILIN_SURF > 0) {
    const int32_t n = in.ntot;
    const size_t m = static_cast<size_t>(std::max(n, 0));
    std::vector<float> G1(m), G2(m), G3(m), G4(m);
    inc_fs_gradeta_incpl(d, in.isym, n, std::span<const float>(in.position->data(), 3 * m), in.t,
                         G1, G2, G3, G4);
    for (int32_t i = 1; i <= n; ++i) {
      const size_t e = static_cast<size_t>(i - 1);
      rec.pan_grad(1, i) = G1[e] + G3[e];
      rec.pan_grad(2, i) = G2[e] + G4[e];
      if (in.isym > 0) {
        rec.pan_grad(1, n + i) = G1[e] - G3[e];
        rec.pan_grad(2, n + i) = G4[e] - G2[e];
      }
    }
  }

  if (in.ILIN > 0) {
    const int32_t listed = static_cast<int32_t>(in.ilin_list.size());
#pragma omp parallel for schedule(static) num_threads(threads) if (threads >= 2)
    for (int32_t j = 0; j < listed; ++j) {
      const int32_t p = in.ilin_list[static_cast<size_t>(j)];
      const float* x = &(*in.position)(1, p);
      const float eta = inc_elevation_incpl(d, x, in.t);
      rec.pan_eta(p) = eta;
      if (eta > x[2] || (*in.xct)(3, p) < 0.0f) {
        inc_dphidt_velocity_incpl(d, x, in.t, rec.row_dphidt(p), &rec.row_vel(1, p));
      } else {
        rec.row_dphidt(p) = 0.0f;
        rec.row_vel(1, p) = rec.row_vel(2, p) = rec.row_vel(3, p) = 0.0f;
      }
    }
  }
}

struct ComponentKernels {
  using Data = INCPL_WAVE_DATA;
  static constexpr auto present = inc_present_incpl;
  static constexpr auto prelim = inc_prelim_incpl;
  static constexpr auto ramp = inc_ramp_incpl;
  static constexpr auto elevation = inc_elevation_incpl;
  static constexpr auto velocity = inc_velocity_incpl;
  static constexpr auto acceleration = inc_acceleration_incpl;
  static constexpr auto dphidt_velocity = inc_dphidt_velocity_incpl;
};

// The components of the run, filled by get_waves_incpl; the ramp writes the
// ramped amplitudes. They give no potential (the family marks it missing).
class ComponentWaves final : public KernelFamily<ComponentWaves, ComponentKernels> {
 public:
  float potential(const float[3], float) const override { return 1.0e30f; }
  float elevation_pans(const float[3], float) const override { return 0.0f; }
  // Ramped by the caller, evaluated by its own kernels.
  void at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) override {
    incpl_at_panels(data, in, rec);
    turn_to_heading(in, rec);
  }
  void at_points(const PointWaveInputs& in, solve::IWAVE_REC& rec) override {
    kinematics_at_points(*this, in, rec, false, true);
  }
};

// The constant-frequency wave's sums of a sheet kind at cw_block points,
// as the Airy point sums hold them.
void cw_at_points(const IWAVE_CONST_OMEGA& d, int32_t kind_of_sheet, const float* x, const float* y,
                  const float* z, AiryPointSums& r) {
  CwPointSums c;
  if (kind_of_sheet == 3) {
    cw_elev_grad_block(d, x, y, c);
  } else {
    cw_dphidt_velocity_block(d, x, y, z, c);
    if (kind_of_sheet != 2) cw_elevation_block(d, x, y, c);
  }
  for (int i = 0; i < cw_block; ++i) {
    r.eta[i] = c.eta[i], r.dphidt[i] = c.dphidt[i];
    r.grad[0][i] = c.grad[0][i], r.grad[1][i] = c.grad[1][i];
    for (int k = 0; k < 3; ++k) r.vel[k][i] = c.vel[k][i];
  }
}

// Evaluated at the time of the last update (PREP_WAVES_TIME_CW).
struct ConstantFrequencyKernels {
  using Data = IWAVE_CONST_OMEGA;
  static constexpr auto present = inc_present_cw;
  static constexpr auto prelim = inc_prelim_cw;
  static constexpr auto ramp = inc_ramp_cw;
  static constexpr auto update = PREP_WAVES_TIME_CW;
  static constexpr auto potential = inc_potential_cw;
  static constexpr auto elevation = inc_elevation_cw;
  static constexpr auto elev_grad = inc_elev_grad_cw;
  static constexpr auto velocity = INC_VELOCITY_CW;
  static constexpr auto acceleration = INC_ACCELERATION_CW;
  static constexpr auto dphidt_velocity = inc_dphidt_velocity_cw;
};

// The headings of the run, filled by get_waves_cw; update and ramp write the
// ramped amplitudes and the factor tables of the step.
class ConstantFrequencyWave final
    : public KernelFamily<ConstantFrequencyWave, ConstantFrequencyKernels> {
 public:
  // Summed over cw_block entries at once; an entry takes about 8 ns.
  void at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) override {
    const IWAVE_CONST_OMEGA& d = data;
    const auto sums_of_sheet = [&d](int32_t kind_of_sheet) {
      return [&d, kind_of_sheet](unsigned, int32_t, const float* x, const float* y, float* z,
                                 AiryPointSums& r) { cw_at_points(d, kind_of_sheet, x, y, z, r); };
    };
    const panel_loops::BlockSums<decltype(sums_of_sheet)> blocks{cw_block, true, sums_of_sheet};
    panel_loops::waves_at_panels(*this, in, rec, true, blocks);
    turn_to_heading(in, rec);
  }
};

struct AiryKernels {
  using Data = AIRY_WAVE_DATA;
  static constexpr auto present = inc_present_airy;
  static constexpr auto prelim = inc_prelim_airy;
  static constexpr auto ramp = inc_ramp_airy;
  static constexpr auto update = iwave_update_airy;
  static constexpr auto potential = inc_potential_airy;  // at the time of the last update
  static constexpr auto elevation = inc_elevation_airy;
  static constexpr auto elev_grad = inc_elev_grad_airy;
  static constexpr auto velocity = inc_velocity_airy;
  static constexpr auto acceleration = inc_acceleration_airy;
  static constexpr auto dphidt_velocity = inc_dphidt_velocity_airy;
  static constexpr auto vel_acc = inc_vel_acc_airy;
};

// The components of the run, filled by get_waves_airy; update and ramp write
// the ramped amplitudes and the time factors.
class AiryWave final : public KernelFamily<AiryWave, AiryKernels> {
 public:
  bool airy_point_sums() const override { return airy_short_list(data); }
  // A short component list is summed over several entries at once (an
  // entry takes about 8 ns); a long one entry by entry.
  void at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) override {
    const float t = in.t;
    const AIRY_WAVE_DATA& d = data;
    const auto sums_of_sheet = [t, &d](int32_t) {
      return [t, &d](unsigned what, int32_t, const float* x, const float* y, float* z,
                     AiryPointSums& r) { airy_at_points(d, what, t, x, y, z, r); };
    };
    const panel_loops::BlockSums<decltype(sums_of_sheet)> blocks{airy_point_block(), true,
                                                                 sums_of_sheet};
    panel_loops::waves_at_panels(*this, in, rec, airy_short_list(data), blocks);
    turn_to_heading(in, rec);
  }
};

struct FftSeaKernels {
  using Data = FftWaveField;
  static constexpr auto present = inc_present_fft;
  static constexpr auto prelim = inc_prelim_fft;
  static constexpr auto ramp = inc_ramp_fft;
  static constexpr auto update = inc_update_fft;
  static constexpr auto elevation = inc_elevation_fft;
};

// The FFT sea: its panel values come from the grid series
// (fft_waves_at_panels.hpp), its output-point elevations from the series
// kept before the run. The data: the grid, the current point's work and the
// kept histories of the run, filled by get_waves_fft and the panel set-up;
// update and ramp write the step's sample pair and ramp factor.
class FftSea final : public KernelFamily<FftSea, FftSeaKernels> {
 public:
  bool synthesised_sea() const override { return true; }
  float elevation_pans(const float[3], float) const override { return 0.0f; }
  // It gives no velocity at a point: the combined evaluations leave their
  // outputs as the caller set them.
  void vel_acc(const float[3], float, float[3], float[3]) const override {}
  void elev_vel_acc(const float[3], float, float&, float[3], float[3]) const override {}
  void at_points(const PointWaveInputs& in, solve::IWAVE_REC& rec) override {
    kinematics_at_points(*this, in, rec, true, false);
  }
};

}  // namespace

INCPL_WAVE_DATA& incpl_wave_data(const solve::IWAVE_REC& rec) {
  return wave_family_model<ComponentWaves>(rec, 1).data;
}

std::unique_ptr<WaveModel> make_component_wave_model() {
  return std::make_unique<ComponentWaves>();
}
IWAVE_CONST_OMEGA& const_omega_wave_data(const solve::IWAVE_REC& rec) {
  return wave_family_model<ConstantFrequencyWave>(rec, 2).data;
}
std::unique_ptr<WaveModel> make_constant_frequency_wave_model() {
  return std::make_unique<ConstantFrequencyWave>();
}
AIRY_WAVE_DATA& airy_wave_data(const solve::IWAVE_REC& rec) {
  return wave_family_model<AiryWave>(rec, 3).data;
}

std::unique_ptr<WaveModel> make_airy_wave_model() {
  return std::make_unique<AiryWave>();
}
FftWaveField& fft_wave_field(const solve::IWAVE_REC& rec) {
  return wave_family_model<FftSea>(rec, 10).data;
}
std::unique_ptr<WaveModel> make_fft_sea_model() {
  return std::make_unique<FftSea>();
}

}  // namespace tavik::waves
