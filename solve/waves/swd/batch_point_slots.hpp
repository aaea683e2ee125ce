#pragma once
// The one-point slots of the shapes whose every slot is one quantity of
// their batch sums at a single point (Shape::evaluate_point): shapes 1, 5
// and 6 and the shapes derived from them. Each value equals its entry of
// the batch evaluation bit for bit.

#include "solve/waves/swd/spectral_wave_data.hpp"
#include "solve/waves/swd/swd_sums.hpp"

namespace tavik::waves::swd {

template <class Shape, class Base>
class BatchPointSlots : public Base {
 public:
  float potential(float x, float y, float z) const override {
    return one(&SwdBatch::potential, x, y, z);
  }
  float stream_function(float x, float y, float z) const override {
    return one(&SwdBatch::stream_function, x, y, z);
  }
  float potential_dt(float x, float y, float z) const override {
    return one(&SwdBatch::potential_dt, x, y, z);
  }
  Vec3 velocity(float x, float y, float z) const override {
    return one(&SwdBatch::velocity, x, y, z);
  }
  Vec6 velocity_gradient(float x, float y, float z) const override {
    return one(&SwdBatch::velocity_gradient, x, y, z);
  }
  Vec3 local_acceleration(float x, float y, float z) const override {
    return one(&SwdBatch::local_acceleration, x, y, z);
  }
  float pressure(float x, float y, float z) const override {
    return one(&SwdBatch::pressure, x, y, z);
  }
  float elevation(float x, float y) const override { return one(&SwdBatch::elevation, x, y, 0.0f); }
  float elevation_dt(float x, float y) const override {
    return one(&SwdBatch::elevation_dt, x, y, 0.0f);
  }
  Vec3 elevation_gradient(float x, float y) const override {
    return one(&SwdBatch::elevation_gradient, x, y, 0.0f);
  }
  Vec3 elevation_hessian(float x, float y) const override {
    return one(&SwdBatch::elevation_hessian, x, y, 0.0f);
  }

 private:
  template <class R>
  R one(R* SwdBatch::*slot, float x, float y, float z) const {
    return swd_one_value(static_cast<const Shape&>(*this), slot, x, y, z);
  }
};

}  // namespace tavik::waves::swd
