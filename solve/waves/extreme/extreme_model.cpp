// The model object of the extreme wave of a coefficient file (kind 6).

#include "solve/waves/extreme/extreme_wave.hpp"
#include "solve/waves/wave_family.hpp"

namespace tavik::waves {
namespace {

// Evaluated at the time of the last update.
struct ExtremeKernels {
  using Data = EXTREME_WAVE_DATA;
  static constexpr auto present = inc_present_xtr;
  static constexpr auto prelim = inc_prelim_xtr;
  static constexpr auto ramp = inc_ramp_xtr;
  static constexpr auto update = iwave_update_xtr;
  static constexpr auto potential = inc_potential_xtr;
  static constexpr auto elevation = inc_elevation_xtr;
  static constexpr auto elev_grad = inc_elev_grad_xtr;
  static constexpr auto velocity = inc_velocity_xtr;
  static constexpr auto acceleration = inc_acceleration_xtr;
  static constexpr auto dphidt_velocity = inc_dphidt_velocity_xtr;
  static constexpr auto dynfs_term = inc_dynfs_term_xtr;
};

class ExtremeWave final : public KernelFamily<ExtremeWave, ExtremeKernels> {
 public:
  bool velocity_off_level() const override { return true; }
  bool surface_residual() const override { return true; }
};

}  // namespace

EXTREME_WAVE_DATA& extreme_wave_data(const solve::IWAVE_REC& rec) {
  return wave_family_model<ExtremeWave>(rec, 6).data;
}

std::unique_ptr<WaveModel> make_extreme_wave_model() {
  return std::make_unique<ExtremeWave>();
}

}  // namespace tavik::waves
