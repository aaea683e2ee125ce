// The batch evaluation of many points against the one-point evaluations:
// the same bits for every quantity, whatever the block a point falls in,
// its neighbours (points above and below z = 0 in one block) and the other
// quantities asked for in the same call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "solve/waves/swd/spectral_wave_data_allocate.hpp"
#include "solve/waves/swd/spectral_wave_data_shape_1_impl_1.hpp"
#include "solve/waves/swd/spectral_wave_data_shape_5_impl_1.hpp"
#include "solve/waves/swd/spectral_wave_data_shape_6_impl_1.hpp"
#include "solve/waves/swd/swd_sums.hpp"
#include "solve/waves/swd/tests/swd_test_files.hpp"

namespace tavik::waves::swd {
namespace {

using testing::SwdFiles;

template <class T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

struct Results {
  explicit Results(size_t n)
      : phi(n), psi(n), phit(n), eta(n), etat(n), p(n), u(n), acc(n), deta(n), hess(n), grad(n) {}
  std::vector<float> phi, psi, phit, eta, etat, p;
  std::vector<Vec3> u, acc, deta, hess;
  std::vector<Vec6> grad;
  // Every value, quantity after quantity.
  std::vector<float> flat() const {
    std::vector<float> v;
    for (const auto* a : {&phi, &psi, &phit, &eta, &etat, &p})
      v.insert(v.end(), a->begin(), a->end());
    for (const auto* a : {&u, &acc, &deta, &hess})
      for (const Vec3& e : *a) v.insert(v.end(), e.begin(), e.end());
    for (const Vec6& e : grad) v.insert(v.end(), e.begin(), e.end());
    return v;
  }
  SwdBatch all() {
    SwdBatch b;
    b.potential = phi.data(), b.stream_function = psi.data(), b.potential_dt = phit.data();
    b.velocity = u.data(), b.velocity_gradient = grad.data(), b.local_acceleration = acc.data();
    b.elevation = eta.data(), b.elevation_dt = etat.data(), b.elevation_gradient = deta.data();
    b.elevation_hessian = hess.data(), b.pressure = p.data();
    return b;
  }
};

// 37 points: blocks of any width and a partial last block; z above and
// below the still-water level side by side.
struct Points {
  std::vector<float> x, y, z;
  Points() {
    for (int i = 0; i < 37; ++i) {
      x.push_back(-40.0f + 2.3f * i);
      y.push_back(1.7f * (i % 5) - 3.0f);
      z.push_back(i % 3 == 0 ? 0.4f * (i % 7) : -0.9f * i);
    }
  }
};

// The two-lane variant (processors without AVX2) against the one that runs
// here: the same sums to float rounding, relative to each quantity's size.
void expect_variants_agree(const SPECTRAL_WAVE_DATA& f, const std::string& what) {
  if (!swd_sums_use_4wide()) return;
  const Points q;
  const auto n = static_cast<int32_t>(q.x.size());
  Results a(q.x.size()), b(q.x.size());
  f.evaluate_points(n, q.x.data(), q.y.data(), q.z.data(), a.all());
  if (const auto* s1 = dynamic_cast<const SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1*>(&f))
    long_crested_points_2wide(s1->view(), n, q.x.data(), q.y.data(), q.z.data(), b.all());
  else if (const auto* s5 = dynamic_cast<const SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1*>(&f))
    short_crested_points_2wide(s5->view(), n, q.x.data(), q.y.data(), q.z.data(), b.all());
  else if (const auto* s6 = dynamic_cast<const SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1*>(&f))
    components_points_2wide(s6->view(), n, q.x.data(), q.y.data(), q.z.data(), b.all());
  const std::vector<float> va = a.flat(), vb = b.flat();
  for (size_t block = 0; block < va.size(); block += q.x.size()) {
    double scale = 0;
    for (size_t i = block; i < block + q.x.size(); ++i)
      scale = std::max(scale, std::fabs(double(va[i])));
    for (size_t i = block; i < block + q.x.size(); ++i)
      ASSERT_NEAR(va[i], vb[i], 2e-6 * scale + 1e-30) << what << ": value " << i;
  }
}

// Every quantity of the batch equals its slot at every point; then the
// same with a few quantities asked for alone.
void expect_batch_equals_slots(const SPECTRAL_WAVE_DATA& f, const std::string& what) {
  const Points q;
  const std::vector<float>&x = q.x, &y = q.y, &z = q.z;
  const size_t n = x.size();
  Results r(n);
  f.evaluate_points(static_cast<int32_t>(n), x.data(), y.data(), z.data(), r.all());
  int bad = 0;
  for (size_t i = 0; i < n && bad < 5; ++i) {
    const float a = x[i], b = y[i], c = z[i];
    const bool ok =
        same_bits(r.phi[i], f.potential(a, b, c)) &&
        same_bits(r.psi[i], f.stream_function(a, b, c)) &&
        same_bits(r.phit[i], f.potential_dt(a, b, c)) && same_bits(r.u[i], f.velocity(a, b, c)) &&
        same_bits(r.grad[i], f.velocity_gradient(a, b, c)) &&
        same_bits(r.acc[i], f.local_acceleration(a, b, c)) &&
        same_bits(r.eta[i], f.elevation(a, b)) && same_bits(r.etat[i], f.elevation_dt(a, b)) &&
        same_bits(r.deta[i], f.elevation_gradient(a, b)) &&
        same_bits(r.hess[i], f.elevation_hessian(a, b)) && same_bits(r.p[i], f.pressure(a, b, c));
    if (!ok) {
      ++bad;
      ADD_FAILURE() << what << ": point " << i << " (" << a << ", " << b << ", " << c << ")";
    }
  }
  // The solver's panel combinations, elevation without z among them.
  Results s(n);
  SwdBatch hull;
  hull.potential_dt = s.phit.data(), hull.velocity = s.u.data();
  f.evaluate_points(static_cast<int32_t>(n), x.data(), y.data(), z.data(), hull);
  SwdBatch surface;
  surface.elevation = s.eta.data(), surface.elevation_gradient = s.deta.data();
  f.evaluate_points(static_cast<int32_t>(n), x.data(), y.data(), nullptr, surface);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_TRUE(same_bits(s.phit[i], r.phit[i]) && same_bits(s.u[i], r.u[i]) &&
                same_bits(s.eta[i], r.eta[i]) && same_bits(s.deta[i], r.deta[i]))
        << what << ": point " << i;
  }
  // No points: nothing written, nothing read.
  f.evaluate_points(0, nullptr, nullptr, nullptr, r.all());
}

TEST(SwdBatch, EqualsTheOnePointSlotsForEveryShape) {
  if (!testing::have_python()) GTEST_SKIP() << "python3 is not available";
  SwdFiles files;
  const std::string waves = " --wave 2:0.3:0.4 --wave 5:0.1:2.0 --wave 9:0.02:1.0";
  struct Case {
    const char* name;
    std::string args;
    SwdAllocateOptions options;
  };
  SwdAllocateOptions taylor;
  taylor.norder = 3;
  SwdAllocateOptions surface;  // shape 6: depth factors at the distance below the surface
  surface.norder = 2;
  SwdAllocateOptions linear;  // shape 6: linear factors above z = 0
  linear.norder = 1;
  SwdAllocateOptions few;
  few.nsumx = 4;
  few.dc_bias = true;
  SwdAllocateOptions grouped;  // shape 4 on a square grid, in groups of four components
  grouped.impl = 2;
  SwdAllocateOptions grouped_taylor = grouped;
  grouped_taylor.norder = 3;
  const std::string square =
      "--shp 4 --nx 4 --ny 4 --dk 0.08 --dky 0.08 --wave 3:2:0.2:0.1 --wave 2:-3:0.1:1.1 "
      "--wave 0:4:0.1:0.3";
  const Case cases[] = {
      {"shape 1", "--shp 1 --n 12 --order 3 --mean 0.2" + waves, {}},
      {"shape 1 norder 3", "--shp 1 --n 12" + waves, taylor},
      {"shape 1 nsumx 4 dc_bias", "--shp 1 --n 12 --mean 0.2" + waves, few},
      {"shape 2", "--shp 2 --depth 12 --n 12" + waves, {}},
      {"shape 2 norder 3", "--shp 2 --depth 12 --n 12" + waves, taylor},
      {"shape 2 deep", "--shp 2 --depth 800 --n 12" + waves, {}},
      {"shape 5", "--shp 5 --depth 12 --nx 4 --ny 2 --wave 2:1:0.3:0.4 --wave 3:-2:0.1:1.0", {}},
      {"shape 5 norder 3", "--shp 5 --depth 12 --nx 4 --ny 2 --wave 2:1:0.3:0.4", taylor},
      {"shape 4 impl 2", square, grouped},
      {"shape 4 impl 2 norder 3", square, grouped_taylor},
      {"shape 6 deep", "--shp 6 --depth -1 --wave 0.3:0.2:0.5:0.4 --wave 0.1:0.5:-0.3:2.0", {}},
      {"shape 6 deep norder 1", "--shp 6 --depth -1 --wave 0.3:0.2:0.5:0.4", linear},
      {"shape 6 norder 1", "--shp 6 --depth 12 --wave 0.3:0.2:0.5:0.4 --wave 0.1:0.5:-0.3:2.0",
       linear},
      {"shape 6 norder 2", "--shp 6 --depth 12 --wave 0.3:0.2:0.5:0.4 --wave 0.1:0.5:-0.3:2.0",
       surface},
  };
  for (const Case& c : cases) {
    const std::string path = files.write("b.swd", c.args);
    auto f = spectral_wave_data_allocate(path, 3.0f, -2.0f, 1.0f, 30.0f, c.options);
    ASSERT_FALSE(f->error_raised()) << c.name << ": " << f->error_message();
    for (const float t : {0.0f, 1.3f, 4.0f}) {
      f->update_time(t);
      ASSERT_FALSE(f->error_raised()) << c.name;
      expect_batch_equals_slots(*f, std::string(c.name) + " t = " + std::to_string(t));
      expect_variants_agree(*f, std::string(c.name) + " t = " + std::to_string(t));
    }
  }
}

}  // namespace
}  // namespace tavik::waves::swd
