#pragma once
// Long-crested HOSM wave fields: components j = 1..nx along the file's x
// axis, wave numbers j dkx, over a constant or infinite depth.

#include <string>
#include <string_view>
#include <vector>

#include "solve/waves/swd/hosm_swd.hpp"

namespace tavik::waves::swd {

class HOSM_SWD_1D : public HOSM_SWD {
 public:
  // The nsumy option is not used.
  void constructor(std::string_view file_name, float x0_in, float y0_in, float t0_in, float beta,
                   const HosmOptions& options = {});

  double tanh_dkd = 0;  // tanh(depth dkx); 1 for infinite depth
  // tanh(j dkx depth), j = 0..nx, by the addition rule from tanh_dkd (the
  // depth ratio of each component does not depend on the point).
  std::vector<double> tanh_j;

  float potential(float x, float y, float z) const override;
  float potential_dt(float x, float y, float z) const override;
  HosmVec3 velocity(float x, float y, float z) const override;
  HosmVec3 acceleration(float x, float y, float z) const override;
  float elevation(float x, float y) const override;
  float elevation_dt(float x, float y) const override;
  HosmVec3 elevation_gradient(float x, float y) const override;
  float pressure(float x, float y, float z) const override;
  void convergence(float x, float y, float z, std::string_view name) override;
  std::string class_name() const override { return "HOSM_swd_1d"; }
  void close() override;
  // 13, 14: the current amplitudes (all, or of component j) as one record
  // of format (19F13.8) on an open formatted unit.
  virtual void dump_state(int32_t out) const;
  virtual void dump_component(int32_t j, int32_t out) const;

 protected:
  bool long_crested() const override { return true; }
  void state_group(int32_t u, int set, bool& ok) const override;

 private:
  // body(j, k, Ej, Ch, Sh) for j = 1..nsumx: phase factor Ej = exp(-i j dkx x')
  // and the horizontal and vertical depth factors at z (vertical: false
  // gives Ch = Sh = 1).
  template <class Body>
  void each_component(float x, float y, float z, bool vertical, Body&& body) const;
  // Sum of Ch Re(a_j Ej) (or Re(a_j Ej) at the surface) in a float32 running sum.
  float scalar_sum(int set, float x, float y, float z, bool vertical) const;
  HosmVec3 velocity_sum(int set, float x, float y, float z) const;
  void write_dump(const char* operation, int32_t out, const std::vector<double>& values) const;
};

}  // namespace tavik::waves::swd
