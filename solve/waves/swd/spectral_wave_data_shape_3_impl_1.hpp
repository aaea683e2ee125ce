#pragma once
// Long-crested waves over a bottom profile repeated with the period 2 pi / dk
// (file shape 3): the shape-1 sums over c and h plus a second potential set
// ch, components 0..nh, whose vertical factor is exp(-j dk z). A flat bottom
// (one profile point) derives ch from c, a profile stores it with every step,
// infinite depth (no point) has none.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "solve/waves/swd/spectral_wave_data_shape_1_impl_1.hpp"

namespace tavik::waves::swd {

class SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1 : public SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1 {
 public:
  int32_t nh = 0;
  int32_t nsumxh = -1;
  int32_t isf = 0;
  int32_t nsf = 0;
  double d = -1.0;
  std::vector<double> xsf;
  std::vector<double> zsf;
  // The second potential set ch (set C) and its time derivative cht (set CT).
  SwdWindow second;

  // The second time update: as update_time, but it never extrapolates past
  // the stored data. Once a record cannot be read (other than at the end of
  // the file) the newest column is filled by the quadratic through the last
  // three steps and later times are refused.
  void UPDATE_TIME2(float t);

  float potential(float x, float y, float z) const override;
  float stream_function(float x, float y, float z) const override;
  float potential_dt(float x, float y, float z) const override;
  Vec3 velocity(float x, float y, float z) const override;
  Vec6 velocity_gradient(float x, float y, float z) const override;
  Vec3 local_acceleration(float x, float y, float z) const override;
  float pressure(float x, float y, float z) const override;
  float depth(float x, float y) const override;
  Vec3 bottom_normal(float x, float y) const override;

  int32_t get_int(std::string_view key) override;
  std::string class_name() const override { return "spectral_wave_data_shape_3_impl_1"; }
  void convergence(float x, float y, float z, std::string_view csv_file) override;

 protected:
  bool read_shape_part(SwdReader& reader) override;
  double depth_value() const override { return d; }
  int64_t complexes_per_record() const override;
  void allocate_extra() override;
  void read_step_extra(SwdReader& reader, int32_t col) override;
  void extrapolate_extra(int32_t target, int32_t a, int32_t b, int32_t c, bool before) override;
  void interpolate_extra(double x) override;
  void release_shape() override;

 private:
  bool stored_second() const { return nsf >= 2; }
  // The highest second-set component held (nsumxh, or fewer when derived).
  int32_t second_top() const { return std::min(nsumxh, second.nvals - 1); }
  // Column target of every set (both windows, all components) := far +
  // 3 (near - middle).
  void fill_quadratic(int32_t target, int32_t far, int32_t near, int32_t middle);
  // The newest step read from the file before an exhaustion.
  int32_t last_stored_step = 0;
  // Segment i (1-based, 2..nsf) of the profile under X reduced into one
  // period, and the reduced coordinate.
  int32_t segment(float x, float y, double& xr) const;
  // body(j, E^j, k_j, G) for j = 0..nsumxh over the second set's terms.
  template <class Body>
  void sum_second(float x, float y, float z, Body&& body) const;
};

}  // namespace tavik::waves::swd
