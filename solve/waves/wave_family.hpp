#pragma once
// The common part of the wave families' model classes: the panel and point
// batches over the family's own evaluations, the operations that forward to
// a family's kernels, and the combined evaluations of the families that form
// them from the separate ones. Family is the final model class (its
// evaluations are called without a virtual call).

#include <memory>
#include <type_traits>
#include <utility>

#include "solve/waves/incident_wave.hpp"
#include "solve/waves/iwave_rec.hpp"
#include "solve/waves/panel_loops.hpp"
#include "solve/waves/wave_model.hpp"
#include "solve/waves/waves_at_panels.hpp"

namespace tavik::waves {

template <class Family>
class WaveFamily : public WaveModel {
 public:
  // Advanced and ramped, every entry on its own, turned into the heading's
  // axes in a body-exact run.
  void at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) override {
    panel_loops::waves_at_panels(self(), in, rec);
    turn_to_heading(in, rec);
  }
  void at_points(const PointWaveInputs& in, solve::IWAVE_REC& rec) override {
    kinematics_at_points(self(), in, rec, true, true);
  }

 protected:
  Family& self() { return static_cast<Family&>(*this); }
  const Family& self() const { return static_cast<const Family&>(*this); }

  // The velocity and acceleration as the separate evaluations give them.
  void separate_vel_acc(const float point[3], float t, float vel[3], float acc[3]) const {
    zero3(vel);
    self().velocity(point, t, vel);
    zero3(acc);
    self().acceleration(point, t, acc);
  }
  void separate_elev_vel_acc(const float point[3], float t, float& eta, float vel[3],
                             float acc[3]) const {
    eta = self().elevation(point, t);
    separate_vel_acc(point, t, vel, acc);
  }
};

// A family's operations as its kernels give them. Kernels is the family's
// table: its data type (Data) and its kernels as static members named after
// the operations (present, prelim, ramp, update, potential, elevation,
// elev_grad, velocity, acceleration, dphidt_velocity, dynfs_term, vel_acc,
// elev_vel_acc, velocity_dz). Every kernel takes the family's data first,
// then the point (x and y for the elevation gradient), the time where the
// kernel reads it (a family that evaluates at the time of its last update
// takes none), and its outputs last. An operation the table leaves out keeps
// the interface's default; the combined ones a table leaves out are formed
// from the separate ones. The data is the family's model data, which its
// set-up fills and its ramp and update advance.
template <class Family, class Kernels>
class KernelFamily : public WaveFamily<Family> {
 public:
  using Data = typename Kernels::Data;

  bool present() const override {
    if constexpr (std::is_invocable_v<decltype(Kernels::present), const Data&>)
      return Kernels::present(data);
    else
      return Kernels::present();
  }
  int32_t prelim() const override { return Kernels::prelim(); }
  void ramp(int32_t ramp_switch, float t, float ramp_duration) override {
    Kernels::ramp(data, ramp_switch, t, ramp_duration);
  }
  void update(float t) override {
    if constexpr (requires { Kernels::update; }) Kernels::update(data, t);
  }

  float potential(const float point[3], float t) const override {
    if constexpr (requires { Kernels::potential; })
      return at_point(Kernels::potential, point, t);
    else
      return WaveModel::potential(point, t);
  }
  float elevation(const float point[3], float t) const override {
    if constexpr (requires { Kernels::elevation; })
      return at_point(Kernels::elevation, point, t);
    else
      return WaveModel::elevation(point, t);
  }
  void elev_grad(float x, float y, float t, float& eta, float grad[2],
                 float vel[3]) const override {
    if constexpr (requires { Kernels::elev_grad; }) {
      using Kernel = decltype(Kernels::elev_grad);
      if constexpr (std::is_invocable_v<Kernel, const Data&, float, float, float, float&, float*,
                                        float*>)
        Kernels::elev_grad(data, x, y, t, eta, grad, vel);
      else
        Kernels::elev_grad(data, x, y, eta, grad, vel);
    }
  }
  void velocity(const float point[3], float t, float vel[3]) const override {
    if constexpr (requires { Kernels::velocity; }) at_point(Kernels::velocity, point, t, vel);
  }
  void acceleration(const float point[3], float t, float acc[3]) const override {
    if constexpr (requires { Kernels::acceleration; })
      at_point(Kernels::acceleration, point, t, acc);
  }
  void dphidt_velocity(const float point[3], float t, float& dphidt, float vel[3]) const override {
    if constexpr (requires { Kernels::dphidt_velocity; })
      at_point(Kernels::dphidt_velocity, point, t, dphidt, vel);
  }
  float dynfs_term(const float point[3], float t) const override {
    if constexpr (requires { Kernels::dynfs_term; })
      return at_point(Kernels::dynfs_term, point, t);
    else
      return WaveModel::dynfs_term(point, t);
  }
  void vel_acc(const float point[3], float t, float vel[3], float acc[3]) const override {
    if constexpr (requires { Kernels::vel_acc; })
      at_point(Kernels::vel_acc, point, t, vel, acc);
    else
      this->separate_vel_acc(point, t, vel, acc);
  }
  void elev_vel_acc(const float point[3], float t, float& eta, float vel[3],
                    float acc[3]) const override {
    if constexpr (requires { Kernels::elev_vel_acc; })
      at_point(Kernels::elev_vel_acc, point, t, eta, vel, acc);
    else
      this->separate_elev_vel_acc(point, t, eta, vel, acc);
  }
  void velocity_dz(const float point[3], float t, float dvel_dz[3]) const override {
    if constexpr (requires { Kernels::velocity_dz; })
      at_point(Kernels::velocity_dz, point, t, dvel_dz);
  }

  Data data;

 private:
  // A point kernel with the time where it takes one.
  template <class Kernel, class... Out>
  decltype(auto) at_point(Kernel kernel, const float point[3], float t, Out&&... out) const {
    if constexpr (std::is_invocable_v<Kernel, const Data&, const float*, float, Out...>)
      return kernel(data, point, t, std::forward<Out>(out)...);
    else
      return kernel(data, point, std::forward<Out>(out)...);
  }
};

// Stops the run: the record holds the model of kind `held`, not one of the
// family of kind `wanted`.
[[noreturn]] void wrong_wave_family(int32_t held, int32_t wanted);

// The record's model object as the class of its family, for the family's
// set-up and data; the record must hold a model of that family.
template <class Family>
Family& wave_family_model(const solve::IWAVE_REC& rec, int32_t kind) {
  auto* m = dynamic_cast<Family*>(rec.model.get());
  if (!m) wrong_wave_family(rec.kind, kind);
  return *m;
}

// A new model object of each family.
std::unique_ptr<WaveModel> make_component_wave_model();           // kind 1
std::unique_ptr<WaveModel> make_constant_frequency_wave_model();  // kind 2
std::unique_ptr<WaveModel> make_airy_wave_model();                // kind 3
std::unique_ptr<WaveModel> make_stokes3_wave_model();             // kind 4
std::unique_ptr<WaveModel> make_stokes5_wave_model();             // kind 5
std::unique_ptr<WaveModel> make_extreme_wave_model();             // kind 6
std::unique_ptr<WaveModel> make_stream_wave_model();              // kind 7
std::unique_ptr<WaveModel> make_hosm_field_model();               // kind 8
std::unique_ptr<WaveModel> make_swd_field_model();                // kind 9
std::unique_ptr<WaveModel> make_fft_sea_model();                  // kind 10

}  // namespace tavik::waves
