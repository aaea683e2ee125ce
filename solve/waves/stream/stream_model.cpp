// The model object of the stream-function wave (kind 7).

#include "solve/waves/stream/stream_wave.hpp"
#include "solve/waves/surface_bernoulli.hpp"
#include "solve/waves/wave_family.hpp"

namespace tavik::waves {
namespace {

// The stream function gives no potential (the family marks it missing).
struct StreamKernels {
  using Data = IWAVE_STREAM;
  static constexpr auto present = inc_present_stream;
  static constexpr auto prelim = inc_prelim_stream;
  static constexpr auto ramp = inc_ramp_stream;
  static constexpr auto elevation = inc_elevation_stream;
  static constexpr auto elev_grad = inc_elev_grad_stream;
  static constexpr auto velocity = inc_velocity_stream;
  static constexpr auto acceleration = inc_acceleration_stream;
  static constexpr auto dphidt_velocity = inc_dphidt_velocity_stream;
  static constexpr auto dynfs_term = inc_dynfs_term_stream;
};

class StreamWave final : public KernelFamily<StreamWave, StreamKernels> {
 public:
  bool velocity_off_level() const override { return true; }
  bool gives_velocity_dz() const override { return true; }
  bool surface_residual() const override { return true; }
  // The ramp finds the steady wave's Bernoulli constant anew.
  void ramp(int32_t ramp_switch, float t, float ramp_duration) override {
    KernelFamily::ramp(ramp_switch, t, ramp_duration);
    data.bernoulli = 0.0f;
    data.bernoulli =
        steady_wave_bernoulli(*this, data.wave_number, data.cos_heading, data.sin_heading, t);
  }
  float bernoulli_constant() const override { return data.bernoulli; }
  float potential(const float[3], float) const override { return 1.0e30f; }
  void velocity_dz(const float point[3], float t, float dvel_dz[3]) const override {
    inc_velocity_dz_stream(data, point, t, dvel_dz);
    dvel_dz[2] = inc_dwdz_stream(data, point, t);
  }
};

}  // namespace

IWAVE_STREAM& iwave_stream(const solve::IWAVE_REC& rec) {
  return wave_family_model<StreamWave>(rec, 7).data;
}

std::unique_ptr<WaveModel> make_stream_wave_model() {
  return std::make_unique<StreamWave>();
}

}  // namespace tavik::waves
