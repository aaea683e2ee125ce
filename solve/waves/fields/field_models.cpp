// The model objects of the wave fields read from files: the HOSM field
// (kind 8) and the SWD field (kind 9), both evaluated in metres and seconds
// by their field objects at the time of their last update.

#include "solve/waves/fields/hosm_wave.hpp"
#include "solve/waves/fields/swd_wave.hpp"
#include "solve/waves/surface_bernoulli.hpp"
#include "solve/waves/wave_family.hpp"

namespace tavik::waves {
namespace {

struct HosmKernels {
  using Data = HosmWaveModel;
  static constexpr auto present = inc_present_hosm;
  static constexpr auto prelim = inc_prelim_hosm;
  static constexpr auto ramp = inc_ramp_hosm;
  static constexpr auto update = iwave_update_hosm;
  static constexpr auto potential = inc_potential_hosm;
  static constexpr auto elevation = inc_elevation_hosm;
  static constexpr auto elev_grad = inc_elev_grad_hosm;
  static constexpr auto velocity = inc_velocity_hosm;
  static constexpr auto acceleration = inc_acceleration_hosm;
  static constexpr auto dphidt_velocity = inc_dphidt_velocity_hosm;
  static constexpr auto dynfs_term = inc_dynfs_term_hosm;
  static constexpr auto vel_acc = inc_vel_acc_hosm;
  static constexpr auto elev_vel_acc = inc_elev_vel_acc_hosm;
};

class HosmField final : public KernelFamily<HosmField, HosmKernels> {
 public:
  bool velocity_off_level() const override { return true; }
  bool surface_residual() const override { return true; }
};

// A wave-data file gives its potential only up to a function of time, so
// its constant C(t) is found at every ramp, as the mean over one length of
// the field's periodic domain along the file's axes (a field of free
// components, which has none, at the earth origin).
float wave_field_bernoulli(const WaveModel& field, const SwdWaveModel& m, float t) {
  const SurfaceSpan along{
      {m.surface_axis[0], m.surface_axis[1]}, m.surface_length[0], m.surface_points[0]};
  return surface_bernoulli_mean(field, along, m.surface_points[1], m.surface_length[1], t);
}

struct SwdKernels {
  using Data = SwdWaveModel;
  static constexpr auto present = inc_present_swd;
  static constexpr auto prelim = inc_prelim_swd;
  static constexpr auto ramp = inc_ramp_swd;
  static constexpr auto update = iwave_update_swd;
  static constexpr auto potential = inc_potential_swd;
  static constexpr auto elevation = inc_elevation_swd;
  static constexpr auto elev_grad = inc_elev_grad_swd;
  static constexpr auto velocity = inc_velocity_swd;
  static constexpr auto acceleration = inc_acceleration_swd;
  static constexpr auto dphidt_velocity = inc_dphidt_velocity_swd;
  static constexpr auto dynfs_term = inc_dynfs_term_swd;
  static constexpr auto vel_acc = inc_vel_acc_swd;
  static constexpr auto elev_vel_acc = inc_elev_vel_acc_swd;
  static constexpr auto velocity_dz = inc_velocity_dz_swd;
};

class SwdField final : public KernelFamily<SwdField, SwdKernels> {
 public:
  bool velocity_off_level() const override { return true; }
  bool gives_velocity_dz() const override { return true; }
  bool surface_residual() const override { return true; }
  void ramp(int32_t ramp_switch, float t, float ramp_duration) override {
    KernelFamily::ramp(ramp_switch, t, ramp_duration);
    data.bernoulli = 0.0f;
    data.bernoulli = wave_field_bernoulli(*this, data, t);
  }
  float bernoulli_constant() const override { return data.bernoulli; }
  // The field's sums over eight entries at once.
  void at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) override {
    const SwdWaveModel& field = data;
    const auto sums_of_sheet = [&field](int32_t) {
      return [&field](unsigned what, int32_t n, const float* x, const float* y, float* z,
                      AiryPointSums& r) { swd_at_points(field, what, n, x, y, z, r); };
    };
    const panel_loops::BlockSums<decltype(sums_of_sheet)> blocks{8, false, sums_of_sheet};
    panel_loops::waves_at_panels(*this, in, rec, true, blocks);
    turn_to_heading(in, rec);
  }
};

}  // namespace

HosmWaveModel& hosm_wave_model(const solve::IWAVE_REC& rec) {
  return wave_family_model<HosmField>(rec, 8).data;
}
SwdWaveModel& swd_wave_model(const solve::IWAVE_REC& rec) {
  return wave_family_model<SwdField>(rec, 9).data;
}

std::unique_ptr<WaveModel> make_hosm_field_model() {
  return std::make_unique<HosmField>();
}
std::unique_ptr<WaveModel> make_swd_field_model() {
  return std::make_unique<SwdField>();
}

}  // namespace tavik::waves
