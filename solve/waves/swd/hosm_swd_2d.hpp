#pragma once
// Short-crested HOSM wave fields: components (ix, iy), ix = 0..nx and
// iy = -ny..ny, wave vectors (ix dkx, iy dky), over a constant or infinite
// depth.

#include <string>
#include <string_view>
#include <vector>

#include "solve/waves/swd/hosm_swd.hpp"

namespace tavik::waves::swd {

class HOSM_SWD_2D : public HOSM_SWD {
 public:
  void constructor(std::string_view file_name, float x0_in, float y0_in, float t0_in, float beta,
                   const HosmOptions& options = {});

  float potential(float x, float y, float z) const override;
  float potential_dt(float x, float y, float z) const override;
  HosmVec3 velocity(float x, float y, float z) const override;
  HosmVec3 acceleration(float x, float y, float z) const override;
  float elevation(float x, float y) const override;
  float elevation_dt(float x, float y) const override;
  HosmVec3 elevation_gradient(float x, float y) const override;
  float pressure(float x, float y, float z) const override;
  // Not provided for short-crested fields: the message and the stop.
  void convergence(float x, float y, float z, std::string_view name) override;
  std::string class_name() const override { return "HOSM_swd_2d"; }
  void close() override;
  // Wave number |(ix dkx, iy dky)| and tanh(k depth) per component
  // (ix, iy >= 0), at [ix (ny + 1) + iy]: they do not depend on the point.
  std::vector<double> k_table, tanh_table;
  // The current amplitudes of the pair (ix, +iy), (ix, -iy) as one record
  // of format (19F13.8); not in the operation table.
  void dump_component(int32_t ix, int32_t iy, int32_t out) const;

 protected:
  bool long_crested() const override { return false; }
  void state_group(int32_t u, int set, bool& ok) const override;

 private:
  int32_t index(int32_t ix, int32_t iy) const { return ix * (2 * ny + 1) + iy + ny; }
  // body(ix, iy, X, Y, kx, ky, k, Ch, Sh) per pair (ix, +-iy), iy >= 0, with
  // the phase factors X = exp(-i ix dkx x'), Y = exp(-i iy dky y') and the
  // depth factors at z (vertical: false gives 1).
  template <class Body>
  void each_pair(float x, float y, float z, bool vertical, Body&& body) const;
  // body(Q, R, kx, ky, k, Ch, Sh) per pair of set `set`:
  // Q = X (a+ Y + a- conj(Y)), R = X (a+ Y - a- conj(Y)).
  template <class Body>
  void sum_pairs(int set, float x, float y, float z, bool vertical, Body&& body) const;
  HosmVec3 velocity_sum(int set, float x, float y, float z) const;
};

}  // namespace tavik::waves::swd
