/*
 * Turns a wave kind into its model object and keeps the run's component amplitudes.
 * select_wave_model stores kind and object together in the record, and wrong_wave_family reports
 * that stored kind when a caller asks for another family.
 */
#include "solve/waves/wave_model.hpp"

#include <cmath>
#include <iostream>
#include <string>

#include "solve/waves/iwave_rec.hpp"
#include "solve/waves/wave_family.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {
namespace {

// Calm water: no wave model; every operation keeps its default.
class CalmWater final : public WaveModel {
 public:
  bool calm() const override { return true; }
};

// A kind without operations (the check kinds, which end the run at its
// set-up): the panel loops leave zero elevations and keep the rest.
class NoOperations final : public WaveFamily<NoOperations> {
 public:
  // Replaces the base version to leave out its turn into the heading's axes.
  void at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) override {
    panel_loops::waves_at_panels(*this, in, rec);
  }
  void at_points(const PointWaveInputs&, solve::IWAVE_REC&) override {}
};

}  // namespace

// May reallocate, so a span taken earlier from component_amplitudes() must be fetched again; full
// must not view this same storage.
void WaveModel::set_component_amplitudes(std::span<const float> full) {
  component_amplitudes_.assign(full.begin(), full.end());
}

void WaveModel::ramp_component_amplitudes(std::span<const float> full, int32_t ramp_switch, float t,
                                          float ramp_duration) {
  component_amplitudes_.resize(full.size());
  const bool ramped = ramp_switch == 1 && t < ramp_duration;
  // At t = 0 the factor is 0, at half the duration (1 - 0) / 2 = 0.5, and it nears 1 at the end.
  // With t >= 0 a zero duration never reaches the division.
  const float r = ramped ? (1.0f - std::cos(3.1415925f * t / ramp_duration)) / 2.0f : 1.0f;
  for (size_t i = 0; i < full.size(); ++i)
    component_amplitudes_[i] = ramped ? r * full[i] : full[i];
}

void wrong_wave_family(int32_t held, int32_t wanted) {
  const std::string text =
      "ERROR: Error detected in 'select_wave_model': the wave record holds kind " +
      std::to_string(held) + ", not a model of kind " + std::to_string(wanted);
  std::cerr << ' ' << text << std::endl;
  support::error_stop();
}

std::unique_ptr<WaveModel> make_wave_model(int32_t kind) {
  switch (kind) {
    case 0:
      return std::make_unique<CalmWater>();
    case 1:
      return make_component_wave_model();
    case 2:
      return make_constant_frequency_wave_model();
    case 3:
      return make_airy_wave_model();
    case 4:
      return make_stokes3_wave_model();
    case 5:
      return make_stokes5_wave_model();
    case 6:
      return make_extreme_wave_model();
    case 7:
      return make_stream_wave_model();
    case 8:
      return make_hosm_field_model();
    case 9:
      return make_swd_field_model();
    case 10:
      return make_fft_sea_model();
    default:
      // An unlisted kind still gets an object, so the record's model pointer is not null.
      return std::make_unique<NoOperations>();
  }
}

void select_wave_model(solve::IWAVE_REC& rec, int32_t kind) {
  rec.kind = kind;
  // The assignment destroys the earlier model, so references from wave_family_model must be taken
  // again afterwards.
  rec.model = make_wave_model(kind);
}

}  // namespace tavik::waves
