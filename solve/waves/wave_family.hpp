#pragma once
// The common part of the wave families' model classes: the panel and point
// batches over the family's own evaluations, and the combined evaluations of
// the families that form them from the separate ones. Family is the final
// model class (its evaluations are called without a virtual call).

#include "solve/waves/incident_wave.hpp"
#include "solve/waves/panel_loops.hpp"
#include "solve/waves/wave_model.hpp"
#include "solve/waves/waves_at_panels.hpp"

namespace tavik::waves {

template <class Family>
class WaveFamily : public WaveModel {
 public:
  // Advanced and ramped, every entry on its own, turned into the heading's
  // axes in a body-exact run.
  void at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) const override {
    panel_loops::waves_at_panels(self(), in, rec);
    turn_to_heading(in, rec);
  }
  void at_points(const PointWaveInputs& in, solve::IWAVE_REC& rec) const override {
    kinematics_at_points(self(), in, rec, true, true);
  }

 protected:
  const Family& self() const { return static_cast<const Family&>(*this); }

  // The velocity and acceleration as the separate evaluations give them.
  void separate_vel_acc(const float point[3], float t, float vel[3], float acc[3]) const {
    zero3(vel);
    self().velocity(vel, point, t);
    zero3(acc);
    self().acceleration(acc, point, t);
  }
  void separate_elev_vel_acc(const float point[3], float t, float& eta, float vel[3],
                             float acc[3]) const {
    eta = self().elevation(point, t);
    separate_vel_acc(point, t, vel, acc);
  }
};

// The model objects of the families (one constant object each).
const WaveModel& component_wave_model();           // kind 1
const WaveModel& constant_frequency_wave_model();  // kind 2
const WaveModel& airy_wave_model();                // kind 3
const WaveModel& stokes3_wave_model();             // kind 4
const WaveModel& stokes5_wave_model();             // kind 5
const WaveModel& extreme_wave_model();             // kind 6
const WaveModel& stream_wave_model();              // kind 7
const WaveModel& hosm_field_model();               // kind 8
const WaveModel& swd_field_model();                // kind 9
const WaveModel& fft_sea_model();                  // kind 10

}  // namespace tavik::waves
