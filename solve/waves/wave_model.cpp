#include "solve/waves/wave_model.hpp"

#include "solve/waves/iwave_rec.hpp"
#include "solve/waves/wave_family.hpp"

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
  void at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) const override {
    panel_loops::waves_at_panels(*this, in, rec);
  }
  void at_points(const PointWaveInputs&, solve::IWAVE_REC&) const override {}
};

const CalmWater calm_water;
const NoOperations no_operations;

}  // namespace

const WaveModel* calm_wave_model() {
  return &calm_water;
}

const WaveModel& wave_model_of_kind(int32_t kind) {
  switch (kind) {
    case 0:
      return calm_water;
    case 1:
      return component_wave_model();
    case 2:
      return constant_frequency_wave_model();
    case 3:
      return airy_wave_model();
    case 4:
      return stokes3_wave_model();
    case 5:
      return stokes5_wave_model();
    case 6:
      return extreme_wave_model();
    case 7:
      return stream_wave_model();
    case 8:
      return hosm_field_model();
    case 9:
      return swd_field_model();
    case 10:
      return fft_sea_model();
    default:
      return no_operations;
  }
}

void select_wave_model(solve::IWAVE_REC& rec, int32_t kind) {
  rec.kind = kind;
  rec.model = &wave_model_of_kind(kind);
}

}  // namespace tavik::waves
