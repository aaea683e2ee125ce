#pragma once
// The incident-wave model of a run: one object per wave family behind one
// interface of its operations, chosen once at the start from IWAVE_MODEL
// (select_wave_model). Each object holds its family's model data, which the
// family's set-up fills, and is owned by the run's wave record, so that two
// records (two runs, two tests) never share a wave field.
//
// Points are (x, y, z) earth-fixed and non-dimensional, z up from the
// still-water level; t is the non-dimensional time. Every operation takes
// its inputs first (the point, or x and y; then t) and its outputs last. The
// point operations only read model data (safe in parallel loops); ramp,
// update and the batches, which advance the model first, write it. An
// operation a family does not have keeps the interface's default: 0.0 (the
// potential 1.0e30 where a family marks it missing), outputs left as the
// caller set them.
//
// The panel and point batches run a family's own loops, in which every
// evaluation calls the family's kernels directly (the classes are final):
// the one virtual call is that of the batch.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tavik::solve {
struct IWAVE_REC;
}

namespace tavik::waves {

struct PanelWaveInputs;
struct PointWaveInputs;

class WaveModel {
 public:
  virtual ~WaveModel() = default;

  // What a family gives beyond the common operations, for the callers that
  // choose their route by it.
  // No wave model: the run's namelist components, if any, are summed by the caller.
  virtual bool calm() const { return false; }
  // The sea is synthesised on a grid by FFT: its panel values come from
  // the grid series (at_panels_of_grid), its elevations at the frame origin
  // and the output points from point series kept before the run, and it
  // gives no velocity on the displaced free surface.
  virtual bool synthesised_sea() const { return false; }
  // The velocity is evaluated by the model off the still-water level (at the
  // incident surface) rather than taken from the panel rows.
  virtual bool velocity_off_level() const { return false; }
  // The model gives the vertical derivative of its velocity (velocity_dz)
  // and a vertical acceleration for the incident-velocity form of the
  // free-surface conditions.
  virtual bool gives_velocity_dz() const { return false; }
  // d(phi)/dt + eta of the dynamic condition differs from zero on the
  // displaced free surface (the nonlinear families).
  virtual bool surface_residual() const { return false; }
  // The model sums its components over several points at once through
  // airy_at_points (a short Airy component list).
  virtual bool airy_point_sums() const { return false; }

  // Set-up and time.
  virtual bool present() const { return false; }
  virtual int32_t prelim() const { return 0; }
  virtual void ramp(int32_t /*ramp_switch*/, float /*t*/, float /*ramp_duration*/) {}
  virtual void update(float /*t*/) {}
  // The wave's Bernoulli constant C (per unit density, g = 1).
  virtual float bernoulli_constant() const { return 0.0f; }

  // At one point.
  virtual float potential(const float /*point*/[3], float /*t*/) const { return 0.0f; }
  virtual float elevation(const float /*point*/[3], float /*t*/) const { return 0.0f; }
  // The elevation of the panel loops (0 where the family's panel values come
  // from its own panel kernels).
  virtual float elevation_pans(const float point[3], float t) const { return elevation(point, t); }
  virtual void elev_grad(float /*x*/, float /*y*/, float /*t*/, float& /*eta*/, float /*grad*/[2],
                         float /*vel*/[3]) const {}
  // vel and acc come zeroed.
  virtual void velocity(const float /*point*/[3], float /*t*/, float /*vel*/[3]) const {}
  virtual void acceleration(const float /*point*/[3], float /*t*/, float /*acc*/[3]) const {}
  virtual void dphidt_velocity(const float /*point*/[3], float /*t*/, float& /*dphidt*/,
                               float /*vel*/[3]) const {}
  virtual float dynfs_term(const float /*point*/[3], float /*t*/) const { return 0.0f; }
  virtual void vel_acc(const float /*point*/[3], float /*t*/, float /*vel*/[3],
                       float /*acc*/[3]) const {}
  // eta, vel and acc come zeroed.
  virtual void elev_vel_acc(const float /*point*/[3], float /*t*/, float& /*eta*/, float /*vel*/[3],
                            float /*acc*/[3]) const {}
  // d(u, v, w)/dz where gives_velocity_dz().
  virtual void velocity_dz(const float /*point*/[3], float /*t*/, float /*dvel_dz*/[3]) const {}

  // Batches: every panel-model entry (waves_at_panels.hpp) and the output points.
  virtual void at_panels(const PanelWaveInputs& /*in*/, solve::IWAVE_REC& /*rec*/) {}
  virtual void at_points(const PointWaveInputs& /*in*/, solve::IWAVE_REC& /*rec*/) {}

  // The run's own wave components (the namelist's or a component file's) at
  // the time of the pass, whatever the family: the forced motion of a
  // prescribed-motion run, the component sums of calm water and the
  // steps' own kernels take their amplitudes from here. Each pass ramps the
  // full amplitudes of the set-up; until the first pass they are the full
  // ones.
  void set_component_amplitudes(std::span<const float> full);
  // Ramp switch 1 and t below the ramp duration: the full amplitudes times
  // (1 - cos(pi t / duration)) / 2; otherwise the full amplitudes.
  void ramp_component_amplitudes(std::span<const float> full, int32_t ramp_switch, float t,
                                 float ramp_duration);
  // Empty until the set-up hands the full amplitudes on.
  std::span<const float> component_amplitudes() const { return component_amplitudes_; }

 private:
  std::vector<float> component_amplitudes_;  // non-dimensional (over ALENGTH; forced angles in rad)
};

// A new model object of a wave kind: 0 calm water, 1 to 10 the families'
// kinds; any other kind (the check kinds, which end the run at its set-up)
// a model without operations. The object holds its family's data, which the
// family's set-up fills through the run's wave record.
std::unique_ptr<WaveModel> make_wave_model(int32_t kind);
// Chooses the run's model: the record's kind and a new model object of it
// (the record's earlier model and its data are freed).
void select_wave_model(solve::IWAVE_REC& rec, int32_t kind);

}  // namespace tavik::waves
