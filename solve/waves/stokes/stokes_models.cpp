// The model objects of the Stokes waves: third order (kind 4) and fifth
// order (kind 5).

#include "solve/waves/stokes/stokes3_wave.hpp"
#include "solve/waves/stokes/stokes5_wave.hpp"
#include "solve/waves/surface_bernoulli.hpp"
#include "solve/waves/wave_family.hpp"

namespace tavik::waves {
namespace {

struct Stokes3Kernels {
  using Data = STOKES3_WAVE_DATA;
  static constexpr auto present = inc_present_stokes3;
  static constexpr auto prelim = inc_prelim_stokes3;
  static constexpr auto ramp = inc_ramp_stokes3;
  static constexpr auto potential = inc_potential_stokes3;
  static constexpr auto elevation = inc_elevation_stokes3;
  static constexpr auto elev_grad = inc_elev_grad_stokes3;
  static constexpr auto velocity = inc_velocity_stokes3;
  static constexpr auto acceleration = inc_acceleration_stokes3;
  static constexpr auto dphidt_velocity = inc_dphidt_velocity_stokes3;
};

class Stokes3Wave final : public KernelFamily<Stokes3Wave, Stokes3Kernels> {};

struct Stokes5Kernels {
  using Data = STOKES5_WAVE_DATA;
  static constexpr auto present = inc_present_stokes5;
  static constexpr auto prelim = inc_prelim_stokes5;
  static constexpr auto ramp = inc_ramp_stokes5;
  static constexpr auto potential = inc_potential_stokes5;
  static constexpr auto elevation = inc_elevation_stokes5;
  static constexpr auto elev_grad = inc_elev_grad_stokes5;
  static constexpr auto velocity = inc_velocity_stokes5;
  static constexpr auto acceleration = inc_acceleration_stokes5;
  static constexpr auto dphidt_velocity = inc_dphidt_velocity_stokes5;
  static constexpr auto dynfs_term = inc_dynfs_term_stokes5;
};

class Stokes5Wave final : public KernelFamily<Stokes5Wave, Stokes5Kernels> {
 public:
  bool surface_residual() const override { return true; }
  // The ramp finds the steady wave's Bernoulli constant anew.
  void ramp(int32_t ramp_switch, float t, float ramp_duration) override {
    KernelFamily::ramp(ramp_switch, t, ramp_duration);
    data.bernoulli = 0.0f;
    data.bernoulli = steady_wave_bernoulli(*this, data.k, data.cos_beta, data.sin_beta, t);
  }
  float bernoulli_constant() const override { return data.bernoulli; }
  // Its five harmonics summed over eight entries at once.
  void at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) override {
    const float t = in.t;
    const STOKES5_WAVE_DATA& wave = data;
    const auto sums_of_sheet = [t, &wave](int32_t) {
      return [t, &wave](unsigned what, int32_t n, const float* x, const float* y, float* z,
                        AiryPointSums& r) { stokes5_at_points(wave, what, t, n, x, y, z, r); };
    };
    const panel_loops::BlockSums<decltype(sums_of_sheet)> blocks{8, false, sums_of_sheet};
    panel_loops::waves_at_panels(*this, in, rec, true, blocks);
    turn_to_heading(in, rec);
  }
};

}  // namespace

STOKES3_WAVE_DATA& stokes3_wave_data(const solve::IWAVE_REC& rec) {
  return wave_family_model<Stokes3Wave>(rec, 4).data;
}

STOKES5_WAVE_DATA& stokes5_wave_data(const solve::IWAVE_REC& rec) {
  return wave_family_model<Stokes5Wave>(rec, 5).data;
}

std::unique_ptr<WaveModel> make_stokes3_wave_model() {
  return std::make_unique<Stokes3Wave>();
}
std::unique_ptr<WaveModel> make_stokes5_wave_model() {
  return std::make_unique<Stokes5Wave>();
}

}  // namespace tavik::waves
